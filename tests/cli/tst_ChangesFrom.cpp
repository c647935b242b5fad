// tarvexctl write-all --changes-from: only what differs between the file the
// board holds and the new one travels, and the board ends as Write All of
// the new file would leave it.
#include "ProgramRig.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = tarvex::test::ProgramRun;
Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }

// Starts from the factory memory, not the demo board's, so a match with the demo file can only
// come from what the test wrote.
struct SimBoard : tarvex::test::SimBoardProcess {
    explicit SimBoard(const QString& link) : SimBoardProcess(TARVEX_SIM_PROGRAM, link, QStringList{"--factory"}) {}
};

// The board's requests in the frame log since `from` bytes.
QStringList requestsSince(const QString& log, qsizetype from) {
    // The offset counts bytes, so the cut is made before the text is decoded.
    QStringList out;
    for (const QString& line : QString::fromUtf8(tarvex::test::fileContents(log).mid(from)).split('\n'))
        if (line.startsWith("> ") && line.contains("[request]")) out << line;
    return out;
}

// Pin 5, aspect 2, step 0 and the identification string of a data file, changed.
QByteArray withTwoChanges(QByteArray file) {
    // Each search begins at the hit before it, which makes the aspect one of pin 5 and the step
    // one of that aspect. All four results are tested before anything is replaced.
    const int pin = file.indexOf("\"Pin\",5,");
    const int aspect = file.indexOf("\"Asp\",2,", pin);
    const int step = file.indexOf("\"Ins\",0,", aspect);
    const int end = file.indexOf("\r\n", step);
    if (pin < 0 || aspect < 0 || step < 0 || end < 0) return {};
    // Replaces up to the line end but not the line end itself, so the step may change length and
    // the CRLF stays.
    file.replace(step, end - step, "\"Ins\",0,9,0,5,0,0");
    const int id = file.indexOf("\"Demo layout\"");
    if (id < 0) return {};
    // 13 is the length of "Demo layout" with its two quotes. The position was searched after the
    // step was replaced, so it is right for the changed text.
    return file.replace(id, 13, "\"New layout\"");
}

}  // namespace

class TestChangesFrom : public QObject {
    Q_OBJECT
private slots:
    void writesOnlyTheDifferences_andTheBoardVerifiesAgainstTheNewFile() {
        QTemporaryDir dir;
        auto path = [&](const char* name) { return dir.filePath(name); };
        QCOMPARE(tarvexctl({"--port", "sim", "--quiet", "read-all", path("old.dat")}).status, 0);
        const QByteArray changed = withTwoChanges(tarvex::test::fileContents(path("old.dat")));
        QVERIFY(!changed.isEmpty());
        QVERIFY(tarvex::test::writeFileContents(path("new.dat"), changed));

        SimBoard board(path("board"));
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        // Makes the board hold old.dat, which --changes-from takes as given.
        Run whole = tarvexctl({"--port", path("board"), "--quiet", "write-all", path("old.dat")});
        QVERIFY2(whole.status == 0, qPrintable(whole.err));
        // Taken after the full write, so that only the requests of the second run are counted.
        const qsizetype mark = tarvex::test::fileContents(path("board") + ".log").size();

        Run changes =
            tarvexctl({"--port", path("board"), "--quiet", "write-all", "--changes-from", path("old.dat"), path("new.dat")});
        QVERIFY2(changes.status == 0, qPrintable(changes.err));
        const QStringList sent = requestsSince(path("board") + ".log", mark);
        // Two edits give two requests, the general item ahead of the step.
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent[0].contains("write general item 10"), qPrintable(sent.join('\n')));
        QVERIFY2(sent[1].contains("write step pin 5 aspect 2 step 0"), qPrintable(sent.join('\n')));

        // Reads the whole board against the new file, which shows that the items not sent were
        // indeed the same in both files.
        Run verify = tarvexctl({"--port", path("board"), "--quiet", "verify", path("new.dat")});
        QVERIFY2(verify.status == 0, qPrintable(verify.out + verify.err));
        QVERIFY(verify.out.endsWith("Verify OK\n"));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("other command") << QStringList{"--port", "sim", "verify", "--changes-from", "a.dat", "b.dat"};
        QTest::newRow("no file") << QStringList{"--port", "sim", "write-all", "b.dat", "--changes-from"};
        // A file that cannot be found counts as a usage error here, with exit 2 like the malformed
        // command lines.
        QTest::newRow("old file missing") << QStringList{"--port", "sim", "write-all", "--changes-from", "no-such.dat", "b.dat"};
    }
    void usage() {
        QFETCH(QStringList, args);
        QCOMPARE(tarvexctl(args).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestChangesFrom)
#include "tst_ChangesFrom.moc"
