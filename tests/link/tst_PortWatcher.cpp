// The device-folder watch that tells the port list when to be built again:
// which names count, and folders that appear only after the start.

#include "SerialPortSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tarvex::SerialPortWatcher;

// Runs SerialPortWatcher on temporary folders, so no device is needed. A watcher takes a list of
// folders, each with the name prefixes that count; an empty prefix list lets any name count. The
// tests change a folder, then call takeChanges, which tells whether something that counts has
// happened since the last call and clears it. A listed folder may be missing at the start as long
// as another one exists.
class TestPortWatcher : public QObject {
    Q_OBJECT
private slots:
    void onlyNamesOfPortsCount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("counts");
        QTest::newRow("usb adapter") << "ttyUSB0" << true;
        QTest::newRow("acm device") << "ttyACM3" << true;
        QTest::newRow("bluetooth") << "rfcomm0" << true;
        QTest::newRow("by-id folder") << "serial" << true;
        QTest::newRow("disk") << "sdb1" << false;
        QTest::newRow("prefix inside") << "xtty" << false;
    }
    void onlyNamesOfPortsCount() {
        QFETCH(QString, name);
        QFETCH(bool, counts);
        QTemporaryDir dir;
        SerialPortWatcher w({{dir.path().toStdString(), {"tty", "rfcomm", "serial"}}});
        QVERIFY(w.active());
        QVERIFY(w.fd() >= 0);
        QVERIFY(!w.takeChanges());  // nothing yet
        // A plain folder takes the place of the device, since the name decides.
        QVERIFY(QDir(dir.path()).mkdir(name));
        QCOMPARE(w.takeChanges(), counts);
        QVERIFY(!w.takeChanges());  // taken
        QVERIFY(QDir(dir.path()).rmdir(name));
        QCOMPARE(w.takeChanges(), counts);
    }

    // /dev/serial/by-id is made with the first adapter and goes with the last.
    void folderMadeLater_isWatchedFromThen() {
        QTemporaryDir dir;
        const QString serial = dir.filePath("serial"), byId = dir.filePath("serial/by-id");
        SerialPortWatcher w({{dir.path().toStdString(), {"serial"}},
                             {serial.toStdString(), {}},
                             {byId.toStdString(), {}}});
        QVERIFY(w.active());
        QVERIFY(QDir().mkdir(serial));
        QVERIFY(w.takeChanges());
        QVERIFY(QDir().mkdir(byId));
        QVERIFY(w.takeChanges());
        QVERIFY(QFile::link("/dev/null", byId + "/usb-Maker_Adapter_A1-if00-port0"));
        QVERIFY(w.takeChanges());
        // rmdir needs an empty folder, so the link goes first; one takeChanges covers both
        // removals.
        QVERIFY(QFile::remove(byId + "/usb-Maker_Adapter_A1-if00-port0"));
        QVERIFY(QDir().rmdir(byId));
        QVERIFY(w.takeChanges());
        // Made again: watched again.
        QVERIFY(QDir().mkdir(byId));
        QVERIFY(w.takeChanges());
        // The parent's watch can report the new folder but not a link inside it, so this needs a
        // new watch on by-id.
        QVERIFY(QFile::link("/dev/null", byId + "/usb-Maker_Adapter_B2-if00-port0"));
        QVERIFY(w.takeChanges());
    }

    void noFolderToWatch_isNotActive() {
        SerialPortWatcher w(std::vector<SerialPortWatcher::Folder>{{"/nonexistent/tarvex-ports", {}}});
        QVERIFY(!w.active());
        QCOMPARE(w.fd(), -1);
        QVERIFY(!w.takeChanges());
    }
};

// Makes a program of its own with a QCoreApplication, so it runs without a display.
QTEST_GUILESS_MAIN(TestPortWatcher)
#include "tst_PortWatcher.moc"
