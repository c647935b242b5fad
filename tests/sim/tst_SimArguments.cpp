// tarvex-sim's command line.
#include "BoardMemoryFile.h"
#include "DemoBoard.h"
#include "SimArguments.h"
#include "SimTests.h"

#include <QtTest>

using namespace tarvex::sim;

// Tests only the parser and the text form of a memory. No line or port is opened, so paths such as
// /tmp/b need not exist.
class TestSimArguments : public QObject {
    Q_OBJECT
private slots:
    // The error column is a part of the message, long enough to tell one refusal from another.
    // Addresses are given as shown, so the limits move with --base and with --interface.
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");  // empty = accepted
        QTest::newRow("minimal") << QStringList{"--link", "/tmp/b"} << "";
        QTest::newRow("everything") << QStringList{"--link", "/tmp/b", "--module", "20", "--interface", "kv2",
                                                   "--protocol", "3105", "--pace", "--baud", "38400", "--fault",
                                                   "drop:2", "--fault", "slow:10", "--log", "/tmp/l"} << "";
        QTest::newRow("no link") << QStringList{"--module", "3"} << "--link PATH is required";
        // 16 and 17 sit on either side of the limit for a direct link. Counted from 0 the same
        // sixteen addresses run to 15, so there 16 is refused.
        QTest::newRow("module 16 direct") << QStringList{"--link", "x", "--module", "16"} << "";
        QTest::newRow("module 17 direct") << QStringList{"--link", "x", "--module", "17"}
                                          << "--module must be from 1 to 16 (to 32 with --interface)";
        QTest::newRow("module 0") << QStringList{"--link", "x", "--module", "0"} << "--module must be from 1 to 16";
        QTest::newRow("module 0 from 0") << QStringList{"--link", "x", "--base", "0", "--module", "0"} << "";
        QTest::newRow("module 16 from 0") << QStringList{"--link", "x", "--base", "0", "--module", "16"}
                                          << "--module must be from 0 to 15";
        QTest::newRow("module 33") << QStringList{"--link", "x", "--interface", "kv1", "--module", "33"}
                                   << "--module must be from 1 to 32";
        QTest::newRow("bad interface") << QStringList{"--link", "x", "--interface", "kv3"} << "--interface takes";
        // 8 is not an octal digit, so 3180 is refused while 3105 above passes.
        QTest::newRow("protocol 3.180") << QStringList{"--link", "x", "--protocol", "3180"} << "four octal digits";
        QTest::newRow("bad fault") << QStringList{"--link", "x", "--fault", "drop"} << "needs a number";
        QTest::newRow("missing value") << QStringList{"--link"} << "--link needs a value";
        QTest::newRow("unknown") << QStringList{"--link", "x", "--speed"} << "unknown option";
        // An option takes its value as the next argument or after an equals sign; a flag such as
        // --pace takes none.
        QTest::newRow("option=value") << QStringList{"--link=x", "--module=3", "--fault=drop:2"} << "";
        QTest::newRow("flag=value") << QStringList{"--link", "x", "--pace=1"} << "--pace takes no value";
        // --help and --version lift the need for --link.
        QTest::newRow("help without link") << QStringList{"--help"} << "";
        QTest::newRow("version without link") << QStringList{"--version"} << "";
        QTest::newRow("event") << QStringList{"--link", "x", "--event", "3:off", "--event=0:on"} << "";
        QTest::newRow("event input 4") << QStringList{"--link", "x", "--event", "4:on"} << "--event takes INPUT:on";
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

    // The --state file keeps every byte of the board's memory.
    void boardMemoryFile_roundTrips() {
        BoardMemory m = demoBoardMemory();
        // The changed records sit at the ends of the ranges: pin 31, aspect 12, step 9, and a byte
        // of 255. A range one too short or a signed byte would show here.
        m.pins[31].activeConfig = {2, 5, 127};
        m.pins[0].steps[12][9] = {255, 1, 2, 3, 4};
        std::string error;
        const auto back = parseBoardMemoryText(boardMemoryText(m), error);
        QVERIFY2(back, error.c_str());
        QVERIFY(*back == m);
        QVERIFY(!parseBoardMemoryText("TarvexSimBoardMemory 1\nstep 0 13 0 1 2 3 4 5\n", error));
        QCOMPARE(error, std::string("line 2: a step record has pin, aspect, step and 5 bytes"));
        // The second number is the count of bytes that follow. Both records agree with their own
        // count, yet three bytes are too many for item 4 and no byte is too few for item 2.
        for (const char* general : {"general 4 3 1 2 3", "general 2 0"}) {
            QVERIFY(!parseBoardMemoryText(std::string("TarvexSimBoardMemory 1\n") + general + "\n", error));
            QCOMPARE(error, std::string("line 2: wrong number of bytes"));
        }
    }

    void parse_fillsTheLine() {
        const std::vector<std::string> v{"--link", "/tmp/b", "--module", "21", "--interface", "brenn",
                                         "--protocol", "3105", "--interface-version", "1027", "--pace",
                                         "--baud", "9600", "--fault", "drop:2,noise:1", "--fault", "slow:10"};
        std::string why;
        const auto a = parseSimArguments(v, why);
        QVERIFY(a);
        QCOMPARE(a->linkPath, std::string("/tmp/b"));
        QCOMPARE(a->line.moduleAddress, 20);  // shown from 1
        QVERIFY(a->line.busInterface);
        QCOMPARE(a->line.busInterface->kind, InterfaceKind::Brenn);
        QCOMPARE(a->line.busInterface->protocolVersion, 3105);
        QCOMPARE(a->line.busInterface->interfaceVersion, 1027);
        QVERIFY(a->line.pace);
        QCOMPARE(a->line.baud, 9600);
        // drop:2 and noise:1 from the comma list and slow:10 from the repeated option add up to
        // three. slow:10 gives the turnaround of 10 ms.
        QCOMPARE(a->line.faults.faults.size(), std::size_t(3));
        QCOMPARE(a->line.faults.turnaround(), std::chrono::milliseconds(10));
    }
};

// The arguments are passed through to Qt Test, so a single slot can be run by name.
int runSimArgumentsTests(int argc, char** argv) {
    TestSimArguments t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SimArguments.moc"
