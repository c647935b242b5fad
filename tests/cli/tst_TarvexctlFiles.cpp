// What tarvexctl does with the files a user names: where a save goes, what
// it refuses, what it says about the form, and what it leaves in a file that
// it only partly fills.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "ProgramRig.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Run = tarvex::test::ProgramRun;

Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }
QByteArray contents(const QString& path) { return tarvex::test::fileContents(path); }
bool writeFile(const QString& path, const QByteArray& data) { return tarvex::test::writeFileContents(path, data); }

// A data file cut into what the partial reads fill: the general records, the
// event records, and the records of each pin.
struct FileParts {
    QByteArray general;
    QByteArray events;
    // Indexed by the number in the "Pin" record, which counts from 0: pin 5 of the command line is
    // pins[4].
    QList<QByteArray> pins;
    QByteArray end;
};

// Walks the lines once and adds each to the part that is current. Records that start no part, such
// as "Asp" and "Ins", stay with the pin above them.
FileParts partsOf(const QByteArray& file) {
    FileParts parts;
    QByteArray* into = &parts.general;
    for (const QByteArray& line : file.split('\n')) {
        // Splitting at \n leaves an empty piece after the final line end; adding it would put a
        // stray newline into the last part.
        if (line.isEmpty()) continue;
        // Trimmed just for recognising the record. The untrimmed line is stored, with its \r, so
        // comparing parts still compares the bytes of the file.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("\"Eon\"") || trimmed.startsWith("\"Eof\"")) into = &parts.events;
        if (trimmed.startsWith("\"Pin\"")) {
            parts.pins.append(QByteArray());
            // Taken anew after each append, because growing the list can move its elements and
            // leave an older pointer dangling.
            into = &parts.pins.last();
        }
        if (trimmed.startsWith("\"End\"")) into = &parts.end;
        *into += line + '\n';
    }
    return parts;
}

// Uses lstat, so a symbolic link gives its own mode and not that of its target. The result 0 means
// the path could not be examined; an existing file has type bits set.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

// initTestCase runs first and leaves demo.dat and its bytes in m_demo, the reference for the later
// tests. They share one folder, so a test that needs a name to be free removes that file first.
class TestTarvexctlFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        Run r = tarvexctl({"--port", "sim", "--quiet", "read-all", path("demo.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        m_demo = contents(path("demo.dat"));
        QVERIFY(m_demo.startsWith("\"TarvexConfiguration 3100\"\r\n"));
    }

    void save_writesThroughSymbolicLinks() {
        // backup.dat -> link2 -> real/board.dat, the second link relative to its folder.
        QVERIFY(QDir(m_dir.path()).mkpath("real"));
        QVERIFY(writeFile(path("real/board.dat"), "old"));
        // A relative link is resolved from the folder that holds it, not from the working
        // directory of the program, so a save that follows links has to take that into account.
        QVERIFY(QFile::link("real/board.dat", path("link2")));
        QVERIFY(QFile::link(path("link2"), path("backup.dat")));
        Run r = tarvexctl({"convert", path("demo.dat"), path("backup.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Both links must survive. A save that renamed a new file over the given name would
        // replace the link and leave real/board.dat with its old content.
        QVERIFY(QFileInfo(path("backup.dat")).isSymLink());
        QVERIFY(QFileInfo(path("link2")).isSymLink());
        QCOMPARE(contents(path("real/board.dat")), m_demo);
        // Hidden files are listed too, so a temporary file left beside the real target would show
        // up.
        QCOMPARE(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"board.dat"});
    }

    void save_refusesWhatIsNotARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("folder") << "dir";
        QTest::newRow("device node") << "device";
        QTest::newRow("link to a pipe") << "link";
        // As /dev/stdout does: the program's stdout is a pipe here, reached through /proc.
        QTest::newRow("link to /proc/self/fd/1") << "stdout";
    }
    void save_refusesWhatIsNotARegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        // For "link" the pipe gets a name of its own and target points to it; the other kinds are
        // made at target itself.
        const QByteArray name = QFile::encodeName(kind == "link" ? dir.filePath("pipe") : target);
        if (kind == "fifo" || kind == "link") QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        if (kind == "link") QVERIFY(QFile::link(dir.filePath("pipe"), target));
        if (kind == "dir") QVERIFY(QDir().mkdir(target));
        if (kind == "stdout") QVERIFY(QFile::link("/proc/self/fd/1", target));
        // Creating a device node takes privileges that an ordinary user lacks. The skip applies to
        // this row, and the others still run.
        if (kind == "device" && ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("device nodes need root");
        const mode_t before = modeOf(target);

        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("is not a regular file"), qPrintable(r.err));
        // The mode includes the file type, so this also shows that the pipe, folder or link was
        // not replaced by a regular file.
        QCOMPARE(modeOf(target), before);
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Filtered by name because the folder rightly holds one entry or, for "link", two.
        QCOMPARE(left.filter(".tmp-"), QStringList{});
    }

    void save_refusesAReadOnlyFile_inAWritableFolder() {
        QTemporaryDir dir;
        const QString target = dir.filePath("keep.dat");
        QVERIFY(writeFile(target, "precious"));
        // Write permission on the folder is enough to rename another file over this one, whatever
        // its own mode. The refusal therefore has to come from looking at the file, not from a
        // failed rename.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(target + " is read-only"), qPrintable(r.err));
        QCOMPARE(contents(target), QByteArray("precious"));
        QCOMPARE(modeOf(target) & 07777, mode_t(0444));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.dat"});
    }

    void save_keepsTheFilesPermissions() {
        const QString target = path("private.dat");
        QVERIFY(writeFile(target, "old"));
        // With the usual umask of 022 a newly created file would get 0644, so 0640 shows that the
        // mode was carried over from the old file.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        Run r = tarvexctl({"convert", path("demo.dat"), target});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(contents(target), m_demo);
        QCOMPARE(modeOf(target) & 07777, mode_t(0640));
    }

    void dash_isStandardOutput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("convert") << QStringList{"convert", "DEMO", "-"};
        QTest::newRow("read-all") << QStringList{"--port", "sim", "--quiet", "read-all", "-"};
    }
    void dash_isStandardOutput() {
        QFETCH(QStringList, args);
        // DEMO in the first row stands for the full path of demo.dat, which must be absolute
        // because the working directory changes below.
        args.replaceInStrings("DEMO", path("demo.dat"));
        const QString cwd = QDir::currentPath();
        // A program that took "-" for a file name would create it in the working directory, which
        // is now the folder searched at the end.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        Run r = tarvexctl(args);
        // Restored before the first check, since a failing QVERIFY leaves the function at once and
        // later tests would run in the wrong folder.
        QDir::setCurrent(cwd);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Equal to the saved file byte for byte, so no notice or progress text may be mixed into
        // standard output.
        QCOMPARE(r.out.toLatin1(), m_demo);
        QVERIFY(!QFile::exists(path("-")));
    }

    void unsendableValue_refusesTheWrite_boardUnchanged_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("record");       // the record of demo.dat to spoil
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("named");
        QTest::newRow("DCC address, write-all") << "write-all" << QByteArray("\"DCC\",300,")
                                                << QByteArray("\"DCC\",70000,") << "DCC address = 70000";
        // Sent last by Write All: without the check everything else would be on the board.
        QTest::newRow("Pellam address, write-all") << "write-all" << QByteArray("\"XAD\",0,0,")
                                                   << QByteArray("\"XAD\",200,1,") << "Pellam address = 200";
        // The empty replacement selects the other way of spoiling the file: the record then only
        // marks where pin 5 begins, and its last step is changed.
        QTest::newRow("last step of pin 5, write-pin 5")
            << "write-pin 5" << QByteArray("\"Pin\",4,") << QByteArray() << "pin 5, aspect 3, step 8, parameter 1 = 200";
    }
    void unsendableValue_refusesTheWrite_boardUnchanged() {
        QFETCH(QString, command);
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, named);
        QByteArray file = m_demo;
        int line = 0;
        if (replacement.isEmpty()) {
            // The last "Ins" of pin 5 (index 4) gets parameter 1 = 200.
            const int next = file.indexOf("\"Pin\",5,");
            // Searches backwards from the start of the next pin, which finds the last step 8 of
            // pin 5, the one in its final aspect. The check below rejects a hit that belongs to an
            // earlier pin.
            const int ins = file.lastIndexOf("\"Ins\",8,", next);
            QVERIFY(ins > file.indexOf(record));
            const QList<QByteArray> items = file.mid(ins, file.indexOf("\r\n", ins) - ins).split(',');
            QCOMPARE(items.size(), 7);
            // Field 4 is parameter 1, after the record name, the step, the instruction and one
            // more field. The rest is put back as it was.
            QByteArray spoilt = items[0] + "," + items[1] + "," + items[2] + "," + items[3] + ",200," + items[5] + "," + items[6];
            file.replace(ins, file.indexOf("\r\n", ins) - ins, spoilt);
            line = file.left(ins).count("\r\n") + 1;
        } else {
            const int at = file.indexOf(record);
            QVERIFY(at >= 0);
            file.replace(at, record.size(), replacement);
            line = file.left(at).count("\r\n") + 1;
        }
        QVERIFY(writeFile(path("spoilt.dat"), file));

        // A board in a process of its own keeps its state between runs of tarvexctl, which the
        // comparison of before.dat and after.dat relies on.
        tarvex::test::SimBoardProcess board(TARVEX_SIM_PROGRAM, path("board"), {});
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        Run before = tarvexctl({"--port", path("board"), "--quiet", "read-all", path("before.dat")});
        QVERIFY2(before.status == 0, qPrintable(before.err));
        // Measured after the first read, whose traffic is in the log by then, so growth from here
        // on can come only from the write.
        const qint64 logged = QFileInfo(path("board.log")).size();

        Run w = tarvexctl(QStringList{"--port", path("board")} + command.split(' ') + QStringList{path("spoilt.dat")});
        // The file itself loads, as these values are refused for sending and not for their form. A
        // number too large for its field is refused earlier, as the next test shows.
        QCOMPARE(w.status, 2);
        QVERIFY2(w.err.contains("Nothing was sent to the board: " + named + " cannot be sent"), qPrintable(w.err));
        QVERIFY2(w.err.contains(QString("from line %1 of %2").arg(line).arg(path("spoilt.dat"))), qPrintable(w.err));
        QCOMPARE(QFileInfo(path("board.log")).size(), logged);  // not one frame reached the line

        Run after = tarvexctl({"--port", path("board"), "--quiet", "read-all", path("after.dat")});
        QVERIFY2(after.status == 0, qPrintable(after.err));
        // A second proof beside the log: what the board holds reads back the same as before the
        // attempt.
        QCOMPARE(contents(path("after.dat")), contents(path("before.dat")));
    }

    void numberBeyondItsField_refusesTheFile_namingTheLine() {
        QByteArray file = m_demo;
        // Far above the largest 64-bit integer, about 1.8e19, so it cannot be converted first and
        // checked for range afterwards. The message must still show the digits as written.
        file.replace("\"DCC\",300,", "\"DCC\",99999999999999991611392,");
        QVERIFY(writeFile(path("huge.dat"), file));
        // Removed first, so that its absence at the end shows this run wrote nothing.
        QFile::remove(path("huge-out.dat"));
        Run c = tarvexctl({"convert", path("huge.dat"), path("huge-out.dat")});
        QCOMPARE(c.status, 2);
        QVERIFY2(c.err.contains("Line 3: the DCC address 99999999999999991611392 is outside"), qPrintable(c.err));
        QVERIFY(!QFile::exists(path("huge-out.dat")));
    }

    void compactSave_saysOnceWhichPinsItLeavesOut() {
        // A board read has no descriptions: the compact form keeps no pin.
        Run r = tarvexctl({"--port", "sim", "--quiet", "--compact", "read-all", path("compact.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(!contents(path("compact.dat")).contains("\"Pin\""));
        const QString notice = "the compact form keeps only pins with a description, so this file leaves out "
                               "pins 1-32, which hold settings other than the start values. The full form keeps them.";
        // Counted rather than just searched for, since a repeated notice is an error too. Case is
        // ignored because the sentence may begin with a capital.
        QCOMPARE(r.err.count(notice, Qt::CaseInsensitive), 1);
        // What the compact file holds loses nothing more when saved compact again.
        Run again = tarvexctl({"--compact", "convert", path("compact.dat"), path("compact2.dat")});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(again.err, QString());
    }

    void partialRead_updatesTheFileItSavesTo_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("read-pin 5") << "read-pin 5";
        QTest::newRow("read-pins") << "read-pins";
        QTest::newRow("read-events") << "read-events";
    }
    void partialRead_updatesTheFileItSavesTo() {
        QFETCH(QString, command);
        // A file of start values with a general setting and a pin of its own.
        QVERIFY(writeFile(path("empty.dat"), "\"TarvexConfiguration 3100\"\r\n\"End\"\r\n"));
        // Converting the bare file writes out the start values, which gives the replacements below
        // records to change.
        QCOMPARE(tarvexctl({"convert", path("empty.dat"), path("mine.dat")}).status, 0);
        QByteArray mine = contents(path("mine.dat"));
        mine.replace("\"ID$\",\"\"", "\"ID$\",\"Kept\"");
        mine.replace("\"Pin\",9,0,0,\"\"", "\"Pin\",9,0,0,\"my own\"");
        QVERIFY(writeFile(path("mine.dat"), mine));

        Run r = tarvexctl(QStringList{"--port", "sim", "--quiet"} + command.split(' ') + QStringList{path("mine.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The file exists, so the notice about start values for a new file must not appear.
        QCOMPARE(r.err, QString());

        // What was read comes from the board (the demo board of demo.dat); all else stays.
        const FileParts before = partsOf(mine);
        const FileParts board = partsOf(m_demo);
        // Begins as the user's file and takes over from the board just the part the command reads.
        // Anything else the program changed in these parts shows as a difference.
        FileParts expected = before;
        if (command == "read-events") expected.events = board.events;
        if (command == "read-pins") {
            expected.pins = board.pins;
            // Descriptions live in the tool only: a read keeps them.
            expected.pins[9].replace("\"Pin\",9,0,0,\"\"", "\"Pin\",9,0,0,\"my own\"");
        }
        if (command == "read-pin 5") expected.pins[4] = board.pins[4];
        const FileParts got = partsOf(contents(path("mine.dat")));
        QCOMPARE(got.general, expected.general);
        QCOMPARE(got.events, expected.events);
        QCOMPARE(got.pins, expected.pins);
        // Replacing a text that is not found changes nothing and reports nothing; without this
        // check the general parts could agree although "Kept" was never set.
        QVERIFY(got.general.contains("\"Kept\""));
    }

    void partialRead_withoutTheFile_saysItStartsFromStartValues() {
        QFile::remove(path("new.dat"));
        Run r = tarvexctl({"--port", "sim", "--quiet", "read-pin", "5", path("new.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString("tarvexctl: %1 does not exist yet, so it gets the start values for everything "
                                "read-pin does not read\n")
                            .arg(path("new.dat")));
        // Compares the pin that was read; the notice above covers the rest, which holds start
        // values.
        QCOMPARE(partsOf(contents(path("new.dat"))).pins[4], partsOf(m_demo).pins[4]);
    }

    void partialRead_ofABrokenFile_touchesNeitherBoardNorFile() {
        const QByteArray broken = "\"TarvexConfiguration 3100\"\r\n\"Pin\",99,0,0,\"\"\r\n";
        QVERIFY(writeFile(path("broken.dat"), broken));
        Run r = tarvexctl({"--port", path("no-such-port"), "read-events", path("broken.dat")});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("Line 2"), qPrintable(r.err));
        QCOMPARE(contents(path("broken.dat")), broken);
    }

    void partialRead_intoAPipe_isRefusedBeforeReading() {
        const QString pipe = path("pipe.dat");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        // The missing port serves the same purpose here: the complaint must be about the pipe, so
        // the target is checked before the board is approached.
        Run r = tarvexctl({"--port", path("no-such-port"), "read-pins", pipe});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(pipe + " is not a regular file"), qPrintable(r.err));
        // The pipe must still be one afterwards, not a regular file put in its place.
        QVERIFY(S_ISFIFO(modeOf(pipe)));
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // Bytes of demo.dat as read in initTestCase. Tests that alter them work on a copy.
    QByteArray m_demo;
};

QTEST_GUILESS_MAIN(TestTarvexctlFiles)
#include "tst_TarvexctlFiles.moc"
