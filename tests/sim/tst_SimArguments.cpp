// tarvex-sim's command line.
#include "SimArguments.h"
#include "SimTests.h"

#include <QtTest>

using namespace tarvex::sim;

class TestSimArguments : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");  // empty = accepted
        QTest::newRow("minimal") << QStringList{"--link", "/tmp/b"} << "";
        QTest::newRow("everything") << QStringList{"--link", "/tmp/b", "--module", "20", "--interface", "kv2",
                                                   "--protocol", "3105", "--pace", "--baud", "38400", "--fault",
                                                   "drop:2", "--fault", "slow:10", "--log", "/tmp/l"} << "";
        QTest::newRow("no link") << QStringList{"--module", "3"} << "--link PATH is required";
        QTest::newRow("module 16 direct") << QStringList{"--link", "x", "--module", "16"} << "--module above 15";
        QTest::newRow("module 32") << QStringList{"--link", "x", "--interface", "kv1", "--module", "32"} << "--module needs";
        QTest::newRow("bad interface") << QStringList{"--link", "x", "--interface", "kv3"} << "--interface takes";
        QTest::newRow("protocol 3.180") << QStringList{"--link", "x", "--protocol", "3180"} << "four octal digits";
        QTest::newRow("bad fault") << QStringList{"--link", "x", "--fault", "drop"} << "needs a number";
        QTest::newRow("missing value") << QStringList{"--link"} << "--link needs a value";
        QTest::newRow("unknown") << QStringList{"--link", "x", "--speed"} << "unknown option";
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        std::vector<std::string> v;
        for (const QString& a : args) v.push_back(a.toStdString());
        std::string why;
        const auto parsed = parseSimArguments(v, why);
        QCOMPARE(parsed.has_value(), error.isEmpty());
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
    }

    void parse_fillsTheLine() {
        const std::vector<std::string> v{"--link", "/tmp/b", "--module", "20", "--interface", "brenn",
                                         "--protocol", "3105", "--interface-version", "1027", "--pace",
                                         "--baud", "9600", "--fault", "drop:2,noise:1", "--fault", "slow:10"};
        std::string why;
        const auto a = parseSimArguments(v, why);
        QVERIFY(a);
        QCOMPARE(a->linkPath, std::string("/tmp/b"));
        QCOMPARE(a->line.moduleAddress, 20);
        QVERIFY(a->line.busInterface);
        QCOMPARE(a->line.busInterface->kind, InterfaceKind::Brenn);
        QCOMPARE(a->line.busInterface->protocolVersion, 3105);
        QCOMPARE(a->line.busInterface->interfaceVersion, 1027);
        QVERIFY(a->line.pace);
        QCOMPARE(a->line.baud, 9600);
        QCOMPARE(a->line.faults.faults.size(), std::size_t(3));
        QCOMPARE(a->line.faults.turnaround(), std::chrono::milliseconds(10));
    }
};

int runSimArgumentsTests(int argc, char** argv) {
    TestSimArguments t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SimArguments.moc"
