// tarvexctl scan, backup, verify-backup and restore against tarvex-sim
// serving three boards on one pseudo-terminal, directly and behind the bus
// interface.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "ProgramRig.h"

namespace {

using Run = tarvex::test::ProgramRun;

// Each call is one complete run of the command line program, so what one step leaves for the next
// lies in the simulator's boards and in the files on disk. The Run returned carries the exit
// status and both output streams.
Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }

// Supplies the simulator's program path, so a test gives just the link and the options of its
// line. Tests check ready before they use the link.
struct Line : tarvex::test::SimBoardProcess {
    Line(const QString& link, const QStringList& extra) : SimBoardProcess(TARVEX_SIM_PROGRAM, link, extra) {}
};

// Pin 1 (as shown), aspect 0, step 1 of a data file becomes another instruction.
QByteArray withChangedStep(QByteArray file) {
    // Each search starts at the previous hit, so the aspect row found is the first one after pin
    // 0's row, and the step row the first one after that. A miss gives -1, and the next search may
    // then start elsewhere, which is why all four positions are checked before the replacement.
    const int pin = file.indexOf("\"Pin\",0,");
    const int aspect = file.indexOf("\"Asp\",0,", pin);
    const int step = file.indexOf("\"Ins\",1,", aspect);
    const int end = file.indexOf("\r\n", step);
    if (pin < 0 || aspect < 0 || step < 0 || end < 0) return {};
    // The range stops before the line ending, so the row keeps its \r\n. The new row sets
    // instruction 9, shown as On, and Par1 5, the two differences kChangedStep lists.
    return file.replace(step, end - step, "\"Ins\",1,9,0,5,0,0");
}

// What verify-backup says of the board at module 4 after withChangedStep.
const QString kChangedStep[] = {
    "Module 4 (Yard east): differs: Pin 1, aspect 0, step 1: Instruction - in the backup, On on the board",
    "Module 4 (Yard east): differs: Pin 1, aspect 0, step 1: Par1 0 in the backup, 5 on the board"};

}  // namespace

// Each test uses its own temporary folder for link, backup and state, so tests don't meet each
// other's files. The exit statuses they rely on are 0 for a finished job, 1 when a board differs
// or could not be backed up, and 2 for wrong arguments or a folder without an index.
class TestTarvexctlLayout : public QObject {
    Q_OBJECT
private slots:
    // No simulator is started for these rows, so the refusal has to come from the arguments alone,
    // without a board answering on the port.
    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("restore without module") << QStringList{"--port", "sim-layout", "restore", "d"}
                                                << "restore needs --module";
        QTest::newRow("scan with module") << QStringList{"--port", "sim-layout", "--module", "4", "scan"}
                                          << "scan asks every module address";
        QTest::newRow("two modules to restore")
            << QStringList{"--port", "sim-layout", "--module", "1", "--module", "4", "restore", "d"}
            << "several --module are for backup and verify-backup";
        QTest::newRow("backup without folder") << QStringList{"--port", "sim-layout", "backup"} << "takes 1 argument";
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Run r = tarvexctl(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }

    // The whole story on one line: scan, backup, verify, a change on one
    // board, verify naming it and the step, restore, verify again.
    void layout_backupVerifyRestore_data() {
        QTest::addColumn<QStringList>("line");     // tarvex-sim's options
        QTest::addColumn<QStringList>("options");  // tarvexctl's
        QTest::addColumn<QString>("scan");
        // The scan text is compared whole, so the order of the boards and the two spaces between
        // columns count. The test also cuts the third board's address out of it.
        QTest::newRow("direct") << QStringList{"--module", "1,4,9"} << QStringList{}
                                << "1  3.2.0.14  Main station\n4  3.2.0.14  Yard east\n9  3.2.0.14  Junction\n";
        QTest::newRow("bus interface") << QStringList{"--module", "1,4,20", "--interface", "kv2"}
                                       << QStringList{"--tunnel"}
                                       << "1  3.2.0.14  Main station\n4  3.2.0.14  Yard east\n20  3.2.0.14  Junction\n";
    }
    // The order of steps matters: the first backup is the reference for all three verifications
    // and for the restore, so nothing after it may write into that folder.
    void layout_backupVerifyRestore() {
        QFETCH(QStringList, line);
        QFETCH(QStringList, options);
        QFETCH(QString, scan);
        QTemporaryDir dir;
        const QString link = dir.path() + "/tty";
        Line sim(link, line);
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        const QStringList port = QStringList{"--port", link, "--quiet"} + options;
        const QString folder = dir.path() + "/backup";

        Run r = tarvexctl(port + QStringList{"scan"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, scan);

        r = tarvexctl(port + QStringList{"backup", folder});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Three boards give three .dat files, and layout.json is the fourth.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
        QVERIFY(QFile::exists(folder + "/04-Yard-east.dat"));
        QVERIFY(QFile::exists(folder + "/layout.json"));
        r = tarvexctl(port + QStringList{"verify-backup", folder});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QCOMPARE(r.out.count(": Verify OK\n"), 3);

        const QString changed = dir.path() + "/changed.dat";
        const QByteArray edited = withChangedStep(tarvex::test::fileContents(folder + "/04-Yard-east.dat"));
        // An empty result means a row was not found in the backup file. The && then skips the
        // write, and the test stops here instead of sending an empty file to the board.
        QVERIFY(!edited.isEmpty() && tarvex::test::writeFileContents(changed, edited));
        // The changed step goes to the board from a separate file. The backup keeps the old step,
        // which is what makes the next verification differ.
        r = tarvexctl(port + QStringList{"--module", "4", "write-pin", "1", changed});
        QVERIFY2(r.status == 0, qPrintable(r.err));

        r = tarvexctl(port + QStringList{"verify-backup", folder});
        QCOMPARE(r.status, 1);
        // Every difference of the changed step, the file's value against the
        // board's, on a line naming the board; the other boards match.
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Module 1 (Main station): Verify OK", kChangedStep[0], kChangedStep[1],
                              QString("Module %1 (Junction): Verify OK").arg(scan.split('\n')[2].split("  ")[0])}));

        // Here --module follows the command and its folder, while write-pin above has it in front;
        // both orders have to be accepted.
        r = tarvexctl(port + QStringList{"restore", folder, "--module", "4"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString("Module 4 (Yard east): written and verified\n"));
        // The untouched backup is the measure again: status 0 shows that the restore put the old
        // step back.
        r = tarvexctl(port + QStringList{"verify-backup", folder});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    }

    // A board that goes silent during the backup: the other two files are
    // there and the index lists it as missing.
    void backup_boardGoesSilent_othersSaved() {
        QTemporaryDir dir;
        const QString link = dir.path() + "/tty";
        // Its version and ID string answer the scan; its Read All does not get far.
        Line sim(link, {"--module", "1,4,9", "--fault", "silent:20@4"});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        const QString folder = dir.path() + "/backup";
        const Run r = tarvexctl({"--port", link, "--quiet", "backup", folder});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("Module 4 (Yard east): not backed up"), qPrintable(r.err));
        // QDir sorts by name unless told otherwise, so the list can be compared in a fixed order.
        // The silent board must not leave a partial file behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"01-Main-station.dat", "09-Junction.dat", "layout.json"}));
        const QByteArray index = tarvex::test::fileContents(folder + "/layout.json");
        // The index is searched as text. The "missing" mark has to stand after address 4 and
        // before address 9, which ties it to module 4's entry and relies on the boards being
        // listed in address order.
        const int at = index.indexOf("\"address\": 4,");
        QVERIFY(at > 0);
        QVERIFY(index.indexOf("\"missing\": true", at) > at);
        QVERIFY(index.indexOf("\"missing\": true", at) < index.indexOf("\"address\": 9,"));
        // A backup that lacks a board must not verify as complete, even though the files it does
        // hold were saved.
        const Run v = tarvexctl({"--port", link, "--quiet", "verify-backup", folder});
        QCOMPARE(v.status, 1);
    }

    // --state DIR keeps one file per board; a step edited in one board's
    // file is found on that board after the simulator starts again.
    void stateFolder_keepsEachBoard_anEditedFileIsFound() {
        QTemporaryDir dir;
        const QString link = dir.path() + "/tty";
        const QString state = dir.path() + "/state";
        const QString folder = dir.path() + "/backup";
        const QStringList line{"--module", "1,4,9", "--state", state};
        {
            // The inner block destroys this simulator before the state files are read and edited,
            // and before a second one takes over the same link and folder.
            Line sim(link, line);
            QVERIFY2(sim.ready, qPrintable(sim.readyLine));
            const Run r = tarvexctl({"--port", link, "--quiet", "backup", folder});
            QVERIFY2(r.status == 0, qPrintable(r.err));
        }
        QCOMPARE(QDir(state).entryList(QDir::Files),
                 (QStringList{"module-1.state", "module-4.state", "module-9.state"}));
        QByteArray kept = tarvex::test::fileContents(state + "/module-4.state");
        // Makes sure the file was read and has the expected form before a line is appended;
        // otherwise the test would write back a file holding nothing but the new step.
        QVERIFY(kept.startsWith("TarvexSimBoardMemory"));
        // Pin 0, aspect 0, step 1, then the same 9 0 5 0 0 that withChangedStep puts into a data
        // file. That is why the kChangedStep texts fit here as well.
        kept += "step 0 0 1 9 0 5 0 0\n";
        QVERIFY(tarvex::test::writeFileContents(state + "/module-4.state", kept));

        Line sim(link, line);
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        const Run r = tarvexctl({"--port", link, "--quiet", "verify-backup", folder});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Module 1 (Main station): Verify OK", kChangedStep[0], kChangedStep[1],
                              "Module 9 (Junction): Verify OK"}));
    }

    // The folder exists but is empty. That is status 2, not the 1 of a board that differs, and the
    // message has to name the file that was looked for.
    void verifyBackup_ofAFolderWithoutIndex_isTrouble() {
        QTemporaryDir dir;
        const Run r = tarvexctl({"--port", "sim-layout", "--quiet", "verify-backup", dir.path()});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("layout.json"), qPrintable(r.err));
    }
};

// This main creates a QCoreApplication, so the tests need no display. The include below it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTarvexctlLayout)
#include "tst_TarvexctlLayout.moc"
