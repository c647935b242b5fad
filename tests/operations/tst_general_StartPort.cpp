/*
 * Checks two lookups that turn start values into list positions: a port name into an index of a
 * port list, and a baud rate into an index of the offered rates. Either gives -1 when nothing
 * matches. Each test runs once per row of its _data function, and QTEST compares the result with
 * the row's expected column.
 */
#include "StartPort.h"
#include "tst_general_Runners.h"

#include <QtTest>

using namespace tarvex;

class TestStartPort : public QObject {
    Q_OBJECT
private slots:
    // A port named on the command line: by path, list label or by-id name.
    void portEntryNamed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::newRow("path") << "/dev/ttyUSB1" << 1;
        QTest::newRow("label") << "sim" << 2;
        QTest::newRow("stable name") << "/dev/serial/by-id/usb-A" << 0;
        QTest::newRow("unknown: opened as typed") << "/dev/pts/7" << -1;
        // The entries without a by-id name must not all match an empty name.
        QTest::newRow("empty") << "" << -1;
        // This path belongs to entries 0 and 3, so 3 shows that a later match replaces an earlier
        // one.
        QTest::newRow("two entries match: the last") << "/dev/ttyUSB0" << 3;
    }
    void portEntryNamed() {
        QFETCH(QString, name);
        const std::vector<PortEntry> ports = {
            {"ttyUSB0 (FT232R)", "/dev/ttyUSB0", "FT232R", "/dev/serial/by-id/usb-A", nullptr},
            {"ttyUSB1", "/dev/ttyUSB1", "", "", nullptr},
            {"sim", "sim", "simulated board", "", nullptr},
            {"ttyUSB0", "/dev/ttyUSB0", "", "", nullptr},
        };
        // Inside the class the plain name would find this slot, hence the qualified call.
        QTEST(tarvex::portEntryNamed(ports, name.toStdString()), "entry");
    }

    void bitRateIndexOf_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("index");
        QTest::newRow("9600") << 9600 << 0;
        QTest::newRow("38400") << 38400 << 2;
        QTest::newRow("not offered") << 115200 << -1;
        QTest::newRow("none given") << 0 << -1;
    }
    void bitRateIndexOf() {
        QFETCH(int, baud);
        QTEST(tarvex::bitRateIndexOf(baud), "index");
    }
};

int runStartPortTests(int argc, char** argv) {
    TestStartPort t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_general_StartPort.moc"
