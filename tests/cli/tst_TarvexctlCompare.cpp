// tarvexctl diff and compare: every difference with both values, and diff's
// exit statuses (0 the same, 1 different, 2 trouble).
#include "ProgramRig.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = tarvex::test::ProgramRun;
// The exit status, standard output and standard error of the finished run come back together, so a
// test can check all three.
Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }

// Pin record 5, aspect 2, step 0 and the identification string, changed.
QByteArray withTwoChanges(QByteArray file) {
    const int pin = file.indexOf("\"Pin\",5,");
    // Starting from the pin's position matters: the same "Asp" and "Ins" texts can occur under
    // earlier pins, and a search from the top would change one of those. The step search starts
    // from the aspect in the same way.
    const int aspect = file.indexOf("\"Asp\",2,", pin);
    const int step = file.indexOf("\"Ins\",0,", aspect);
    const int end = file.indexOf("\r\n", step);
    if (pin < 0 || aspect < 0 || step < 0 || end < 0) return {};
    // Replaces the record up to its line end but keeps the \r\n. The 9 is the instruction diff
    // shows as On, the 5 is Par1.
    file.replace(step, end - step, "\"Ins\",0,9,0,5,0,0");
    // Searched only after the first replacement, which may change the length of the file and shift
    // later positions. The 13 below is the length of "Demo layout" with its two quotes.
    const int id = file.indexOf("\"Demo layout\"");
    if (id < 0) return {};
    return file.replace(id, 13, "\"New layout\"");
}

// Difference lines are known by ": ", which the closing count lacks. The note that the enable map
// was not compared has it too, so it is dropped by its beginning.
QStringList differenceLines(const QString& out) {
    QStringList lines;
    for (const QString& l : out.split('\n'))
        if (l.contains(": ") && !l.startsWith("Event control: enable map")) lines << l;
    return lines;
}

}  // namespace

// QtTest runs initTestCase first; it makes a.dat, read from the simulated board, and b.dat, the
// same with two changes. The tests read this pair and don't alter it.
class TestTarvexctlCompare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QCOMPARE(tarvexctl({"--port", "sim", "--quiet", "read-all", path("a.dat")}).status, 0);
        const QByteArray changed = withTwoChanges(tarvex::test::fileContents(path("a.dat")));
        QVERIFY(!changed.isEmpty());
        QVERIFY(tarvex::test::writeFileContents(path("b.dat"), changed));
    }

    void diffListsEveryDifferenceWithBothValues() {
        const Run r = tarvexctl({"diff", path("a.dat"), path("b.dat")});
        QCOMPARE(r.status, 1);
        const QString a = "in " + path("a.dat"), b = "in " + path("b.dat");
        const QStringList lines = differenceLines(r.out);
        // Pin record 5 is the sixth pin; its aspect 2, step 0 was empty.
        QCOMPARE(lines, (QStringList{"General settings: ID string \"Demo layout\" " + a + ", \"New layout\" " + b,
                                     "Pin 6, aspect 2, step 0: Instruction - " + a + ", On " + b,
                                     "Pin 6, aspect 2, step 0: Par1 0 " + a + ", 5 " + b}));
        // Two changed records give three differences because instruction and parameter of one step
        // are listed separately. The leading newline keeps a count such as 13 from passing.
        QVERIFY(r.out.endsWith("\n3 differences\n"));
    }

    void diffOfAFileWithItselfIsTheSame() {
        const Run r = tarvexctl({"diff", path("a.dat"), path("a.dat")});
        QCOMPARE(r.status, 0);
        QVERIFY(differenceLines(r.out).isEmpty());
        QVERIFY(r.out.endsWith("\nNo differences\n"));
    }

    // The built-in simulated board holds what a.dat was read from.
    void compareAgainstTheBoard_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("names");
        QTest::newRow("same") << "a.dat" << 0 << QString();
        // The text stops before the file name. The file's value is named first, so "New layout" is
        // what b.dat holds.
        QTest::newRow("changed") << "b.dat" << 1 << "General settings: ID string \"New layout\" in ";
    }
    void compareAgainstTheBoard() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, names);
        const Run r = tarvexctl({"--port", "sim", "--quiet", "compare", path(file)});
        QVERIFY2(r.status == status, qPrintable(r.out + r.err));
        if (!names.isEmpty()) QVERIFY2(r.out.contains(names), qPrintable(r.out));
        // Expected in both rows, so leaving out the enable map does not by itself turn status 0
        // into 1.
        QVERIFY(r.out.contains("Event control: enable map not compared"));
    }

    // Given on the command line, the enable map is compared: each of the
    // eight boxes differs from the board's in exactly one of "none ticked"
    // and "all ticked".
    void compareWithTheEnableMap() {
        // Summed over both runs. If the board had 3 boxes ticked, "0,0" would differ in 3 and
        // "15,15" in the other 5, giving 8 whatever the board holds.
        int differing = 0;
        for (const char* map : {"0,0", "15,15"}) {
            const Run r = tarvexctl({"--port", "sim", "--quiet", "--enable-map", map, "compare", path("a.dat")});
            const bool none = QString(map) == "0,0";
            const QRegularExpression line(QString("^Event control: Event-O(n|ff) enable of input [0-3] ") +
                                          (none ? "not ticked in .*, ticked on the board$"
                                                : "ticked in .*, not ticked on the board$"));
            const QStringList lines = differenceLines(r.out).filter("Event control: ");
            for (const QString& l : lines) QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
            // a.dat agrees with the board in everything else, so the enable map alone decides the
            // status. A run without differences is allowed, as the board may hold just that map.
            QCOMPARE(r.status, lines.isEmpty() ? 0 : 1);
            QVERIFY(!r.out.contains("enable map not compared"));
            differing += int(lines.size());
        }
        QCOMPARE(differing, 8);
    }

    // Asked for, write-all and erase read the board first and keep what it
    // held; the copy is an ordinary data file, the same as a read of it.
    void safetyCopiesWhenAsked_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("write-all") << QStringList{"write-all", "@b.dat"};
        // Expects the same copy as the row before, although that one wrote b.dat: what is written
        // to the built-in board does not last into the next run.
        QTest::newRow("erase") << QStringList{"--yes", "erase"};
    }
    void safetyCopiesWhenAsked() {
        QFETCH(QStringList, command);
        QTemporaryDir copies;
        // A leading @ marks a file in the test folder: "@b.dat" becomes the full path of b.dat.
        // Other arguments pass unchanged.
        for (QString& a : command)
            if (a.startsWith('@')) a = path(a.mid(1));
        const Run r = tarvexctl(QStringList{"--port", "sim", "--quiet", "--safety-copies", copies.path()} + command);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QStringList boards = QDir(copies.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The folder carries the ID string from before the write, with the space as an underscore;
        // a copy read after writing b.dat would be named for "New layout". The check also guards
        // boards[0] below.
        QCOMPARE(boards, QStringList{"01-Demo_layout"});
        const QStringList kept = QDir(copies.filePath(boards[0])).entryList({"*.dat"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const Run same = tarvexctl({"diff", copies.filePath(boards[0] + "/" + kept[0]), path("a.dat")});
        QVERIFY2(same.status == 0, qPrintable(same.out));
    }

    void troubleIsTwo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("diff, missing file") << QStringList{"diff", "no-such.dat", "no-such-either.dat"};
        QTest::newRow("diff, one file") << QStringList{"diff", "a.dat"};
        QTest::newRow("compare, missing file") << QStringList{"--port", "sim", "compare", "no-such.dat"};
        // The data file exists, so the port is what fails here.
        QTest::newRow("compare, no port") << QStringList{"--port", "/nonexistent/tty", "compare", "@a.dat"};
        QTest::newRow("safety copies, other command")
            << QStringList{"--port", "sim", "--safety-copies", "/tmp", "verify", "@a.dat"};
        QTest::newRow("safety copies with changes-from")
            << QStringList{"--port", "sim", "--safety-copies", "/tmp", "--changes-from", "@a.dat", "write-all", "@b.dat"};
    }
    void troubleIsTwo() {
        QFETCH(QStringList, args);
        for (QString& a : args)
            if (a.startsWith('@')) a = path(a.mid(1));
        const Run r = tarvexctl(args);
        QVERIFY2(r.status == 2, qPrintable(r.err));
        // The status alone does not tell the user what went wrong, so a message on standard error
        // is required as well.
        QVERIFY(!r.err.isEmpty());
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestTarvexctlCompare)
#include "tst_TarvexctlCompare.moc"
