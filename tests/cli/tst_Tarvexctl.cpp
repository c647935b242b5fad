// The built tarvexctl, run as a user runs it: against the built-in simulated
// board and against tarvex-sim on a pseudo-terminal.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ProgramRig.h"

#include <csignal>
#include <memory>

namespace {

using Run = tarvex::test::ProgramRun;

Run tarvexctl(const QStringList& args) { return tarvex::test::runProgram(TARVEXCTL_PROGRAM, args, 60000); }
QByteArray contents(const QString& path) { return tarvex::test::fileContents(path); }
bool writeFile(const QString& path, const QByteArray& data) { return tarvex::test::writeFileContents(path, data); }

// tarvex-sim serving a fresh board on a pty; stopped when the test ends.
struct SimBoard : tarvex::test::SimBoardProcess {
    // The extra options follow --factory. With --state among them, a kept file still wins, because
    // tarvex-sim chooses the factory memory first and then replaces it with what the file holds.
    explicit SimBoard(const QString& link, QStringList extra = {})
        : SimBoardProcess(TARVEX_SIM_PROGRAM, link, QStringList{"--factory"} + extra) {}
};

// Pin 5, aspect 2, step 0 becomes "On" so that the board no longer matches.
QByteArray withChangedStep(QByteArray file) {
    // Each search starts from the previous hit, so the step found belongs to aspect 2 of pin 5 and
    // not to an earlier pin. An empty result tells the caller that one of the marks was not in the
    // file.
    const int pin = file.indexOf("\"Pin\",5,");
    const int aspect = file.indexOf("\"Asp\",2,", pin);
    const int step = file.indexOf("\"Ins\",0,", aspect);
    const int end = file.indexOf("\r\n", step);
    if (pin < 0 || aspect < 0 || step < 0 || end < 0) return {};
    // The line end stays in place, so only the one step's line differs from the original.
    return file.replace(step, end - step, "\"Ins\",0,9,0,5,0,0");
}

// The reply lines of a monitor transcript, time stamps taken off; empty with
// `problem` set when the transcript is not header, stamped lines, footer.
QStringList monitorLines(const QString& out, QString& problem) {
    // The conditions run from left to right and each takes a line off: first the empty piece after
    // the last newline, then the header, then the footer. The size test comes first because taking
    // from an empty list is not allowed. A transcript of header and footer alone passes and gives
    // an empty list with no problem set, so callers check the number of lines themselves.
    QStringList lines = out.split('\n');
    if (lines.size() < 3 || lines.takeLast() != "" || lines.takeFirst() != "Start Monitoring" ||
        lines.takeLast() != "Monitoring Stopped") {
        problem = "no header and footer in:\n" + out;
        return {};
    }
    // A time with milliseconds, then four numbers in angle brackets, each followed by a space. The
    // outer group keeps the last space too, which is why the expected lines in the tables end in
    // one.
    static const QRegularExpression stamped("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ((<\\d+> ){4})$");
    QStringList data;
    for (const QString& l : lines) {
        const auto m = stamped.match(l);
        if (!m.hasMatch()) {
            problem = "not a stamped monitor line: '" + l + "'";
            return {};
        }
        data << m.captured(1);
    }
    return data;
}

}  // namespace

class TestTarvexctl : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests and skips them if it fails. Many of them read
    // demo.dat, so the file is made here once and must not be changed by a test; changed versions
    // go to files of their own.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A rich configuration: what the demo board holds.
        Run r = tarvexctl({"--port", "sim", "--quiet", "read-all", path("demo.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(contents(path("demo.dat")).startsWith("\"TarvexConfiguration 3100\"\r\n"));
    }

    // 1200 is a number but not one of the accepted rates, so it is refused before the port
    // matters. Asking for help is no error: it exits 0 and prints to standard output.
    void usageErrors_exit2() {
        QCOMPARE(tarvexctl({}).status, 2);
        QCOMPARE(tarvexctl({"--port", "sim", "--baud", "1200", "version"}).status, 2);
        Run help = tarvexctl({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("read-all OUT.dat"));
    }

    void versionFromTheBuiltInBoard() {
        Run r = tarvexctl({"--port", "sim", "version"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("Firmware version: "), qPrintable(r.out));
        QVERIFY(r.out.contains("Identification: "));
    }

    void writeAllThenReadAll_givesTheSameBytes_andVerifies() {
        // The board starts from the factory memory while demo.dat comes from the demo board, so
        // equal bytes at the end show that the content went over the line and came back.
        SimBoard board(path("board"));
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        Run w = tarvexctl({"--port", path("board"), "write-all", path("demo.dat")});
        QVERIFY2(w.status == 0, qPrintable(w.err));
        Run r = tarvexctl({"--port", path("board"), "read-all", path("back.dat")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Compared byte for byte, so the order of records, quoting and line ends count as well as
        // the values.
        QCOMPARE(contents(path("back.dat")), contents(path("demo.dat")));

        Run v = tarvexctl({"--port", path("board"), "verify", path("demo.dat")});
        QVERIFY2(v.status == 0, qPrintable(v.err + v.out));
        // The whole transcript is fixed here, including the note that the enable map was left out,
        // since no --enable-map was given.
        QCOMPARE(v.out, QString("Start General Settings Verification\nStart EC Verification\n"
                                "Enable map: not compared (data files do not hold it; give --enable-map ON,OFF "
                                "to compare it)\n"
                                "Note: Numbering starts at 1\nStart Pin Verification\n"
                                "Note: Numbering starts at 1\nVerify OK\n"));

        // One step changed on the board.
        const QByteArray changed = withChangedStep(contents(path("demo.dat")));
        // An empty result means the marks were not found in demo.dat; without this check an empty
        // file would be written to the board's command and the failure would show up further on.
        QVERIFY(!changed.isEmpty());
        QVERIFY(writeFile(path("changed.dat"), changed));
        // The command line counts pins from 1 and the file from 0, so pin 6 here is the "Pin",5
        // record that withChangedStep altered.
        QCOMPARE(tarvexctl({"--port", path("board"), "write-pin", "6", path("changed.dat")}).status, 0);
        Run d = tarvexctl({"--port", path("board"), "verify", path("demo.dat")});
        // Exit 1 means that the comparison ran and found a difference; exit 2 is kept for bad
        // usage or bad input files.
        QCOMPARE(d.status, 1);
        QVERIFY2(d.out.contains("Aspect 2 does not compare"), qPrintable(d.out));
        QVERIFY(d.out.endsWith("Verification Stopped\n"));
    }

    // The board receives the requests but does not answer. The command must then end with the
    // link's message and leave no output file behind, which could be mistaken for a good backup.
    void silentBoard_givesTheLinkMessage_andExit1() {
        SimBoard board(path("silent"), {"--fault", "silent"});
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        // Removed first, so that the check at the end speaks about this run alone.
        QFile::remove(path("none.dat"));
        Run r = tarvexctl({"--port", path("silent"), "read-all", path("none.dat")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("No response received, resetting bidirectional communication"), qPrintable(r.err));
        QVERIFY(!QFile::exists(path("none.dat")));
    }

    // The command line itself is in order, so failing to open the port gives 1 and not 2, and the
    // message names the port that was asked for.
    void missingPort_exit1_withReason() {
        Run r = tarvexctl({"--port", path("no-such-port"), "version"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("no-such-port"), qPrintable(r.err));
    }

    // Pin 99 lies outside the board's 32 pins, so the file cannot be read as a configuration. The
    // write-all at the end names a port that does not exist: exit 2 instead of 1 shows that the
    // file is judged before the port is opened.
    void malformedInput_exit2_andWritesNothing() {
        QVERIFY(writeFile(path("bad.dat"), "\"TarvexConfiguration 3100\"\r\n\"Pin\",99,0,0,\"\"\r\n"));
        QFile::remove(path("out.dat"));
        Run c = tarvexctl({"convert", path("bad.dat"), path("out.dat")});
        QCOMPARE(c.status, 2);
        QVERIFY(!c.err.isEmpty());
        QVERIFY(!QFile::exists(path("out.dat")));
        // A board command with a bad file does not touch the board at all.
        QCOMPARE(tarvexctl({"--port", path("no-such-port"), "write-all", path("bad.dat")}).status, 2);
    }

    // A full conversion must give back the same bytes. The compact form may differ from its
    // source, so it is tested against itself: compacting c1 again must change nothing. The check
    // for content is needed because two empty files would also be equal.
    void convert_roundTripsFullAndCompact() {
        QCOMPARE(tarvexctl({"convert", path("demo.dat"), path("full.dat")}).status, 0);
        QCOMPARE(contents(path("full.dat")), contents(path("demo.dat")));
        QCOMPARE(tarvexctl({"convert", "--compact", path("demo.dat"), path("c1.dat")}).status, 0);
        QCOMPARE(tarvexctl({"convert", "--compact", path("c1.dat"), path("c2.dat")}).status, 0);
        QVERIFY(!contents(path("c1.dat")).isEmpty());
        QCOMPARE(contents(path("c2.dat")), contents(path("c1.dat")));
    }

    // Without --yes the command stops with a usage error that names the missing option; with it
    // the same command line succeeds.
    void erase_needsYes() {
        Run r = tarvexctl({"--port", "sim", "erase"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("--yes"));
        QCOMPARE(tarvexctl({"--port", "sim", "--yes", "erase"}).status, 0);
    }

    // At 9600 baud a byte of 11 bit times takes about 1.15 ms, so 1.5 seconds carry some 1300
    // bytes at most, and the whole board takes longer than that.
    void interrupt_cancelsBetweenExchanges_exit130_noFile() {
        // A paced line makes Read All take long enough to interrupt it.
        SimBoard board(path("paced"), {"--pace", "--baud", "9600"});
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        QFile::remove(path("partial.dat"));
        QProcess p;
        p.start(TARVEXCTL_PROGRAM, {"--port", path("paced"), "--baud", "9600", "read-all", path("partial.dat")});
        QVERIFY(p.waitForStarted());
        // The wait is both a delay and a check: it returns false on a timeout, which means that
        // the program is still at work when the signal is sent.
        QVERIFY(!p.waitForFinished(1500));  // still reading
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        // A normal exit shows that the program handled the signal and ended by itself; a process
        // killed by it would be reported as crashed. 130 is the shell's usual code for an
        // interrupt, 128 plus signal number 2.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Operation cancelled"));
        QVERIFY(!QFile::exists(path("partial.dat")));
    }

    // --count counts the board's lines, not the header; through a bus
    // interface the board's reply is taken out of the interface's answers.
    void monitor_countsReplyLines_data() {
        QTest::addColumn<QString>("board");  // empty: the built-in simulated board
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");  // the first lines; empty: any
        // The three events injected by the runner in order: input 0 on, input 1 on, input 0 off.
        // The second and third number of each line are the input and its new state, giving 0 1,
        // then 1 1, then 0 0.
        const QStringList reported{"<1> <0> <1> <1> ", "<1> <1> <1> <2> ", "<1> <0> <0> <3> "};
        // No events are injected into the built-in board, so only the number and the form of its
        // lines are checked.
        QTest::newRow("built-in board") << QString() << QStringList{} << 5 << QStringList{};
        QTest::newRow("direct link") << "--interface none" << QStringList{} << 3 << reported;
        QTest::newRow("through a KV-2") << "--interface kv2" << QStringList{"--tunnel"} << 3 << reported;
        // Asks for one line more than there are events, so the fourth shows what the board reports
        // once they are used up. Both programs are given module 7, and the expected lines are the
        // same as for the first module.
        QTest::newRow("through a KV-2, module 7") << "--interface kv2 --module 7" << QStringList{"--tunnel", "--module", "7"} << 4
                                                  << (reported + QStringList{"<0> <2> <0> <0> "});
    }
    void monitor_countsReplyLines() {
        QFETCH(QString, board);
        QFETCH(QStringList, options);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        std::unique_ptr<SimBoard> sim;
        QString port = "sim";
        if (!board.isEmpty()) {
            // The counter gives each row a link of its own, so no row meets what an earlier
            // tarvex-sim left.
            port = path(QString("monitor%1").arg(++m_case));
            // The row's text is split into options, and the events are added after them. They are
            // in the board before it reports ready, so the monitor finds them from its first
            // request on.
            sim = std::make_unique<SimBoard>(port, board.split(' ') + QStringList{"--event", "0:on", "--event", "1:on",
                                                                                   "--event", "0:off"});
            QVERIFY2(sim->ready, qPrintable(sim->readyLine));
        }
        Run r = tarvexctl(options + QStringList{"--port", port, "monitor", "--count", QString::number(count),
                                                     "--seconds", "20"});  // a bound, should it never count
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QString problem;
        const QStringList lines = monitorLines(r.out, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(lines.size(), count);
        // Compared as a whole list, so a missing, repeated or reordered event fails the row.
        if (!expected.isEmpty()) QCOMPARE(lines, expected);
    }

    // Without --count only the time ends the run. One second must be enough for at least one line,
    // and a time of 0 is refused as a usage error.
    void monitor_seconds_endsIt() {
        Run r = tarvexctl({"--port", "sim", "monitor", "--seconds", "1"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QString problem;
        const QStringList lines = monitorLines(r.out, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(tarvexctl({"--port", "sim", "monitor", "--seconds", "0"}).status, 2);
    }

    // Data files do not hold the event inputs' enable map: a backup verifies
    // against its board, restoring it keeps the board's map, and --enable-map
    // writes and compares one.
    void enableMap_keptUnlessGiven() {
        const QString port = path("enable-map-board");
        SimBoard board(port);
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        // The arguments of each call come after the common ones, which is also why some calls
        // below can put --enable-map after the command and its file.
        auto ctl = [&](QStringList args) { return tarvexctl(QStringList{"--quiet", "--port", port} + args); };
        // The leading newline ties the text to the start of a line, and lets the check below
        // demand that it directly follows the heading of the event section.
        const QString notCompared = "\nEnable map: not compared";
        // Bit k stands for event input k: ON 5 is binary 0101, inputs 0 and 2; OFF 2 is binary
        // 0010, input 1.
        QCOMPARE(ctl({"--enable-map", "5,2", "write-all", path("demo.dat")}).status, 0);

        QCOMPARE(ctl({"read-all", path("backup.dat")}).status, 0);
        Run v = ctl({"verify", path("backup.dat")});
        QVERIFY2(v.status == 0, qPrintable(v.out + v.err));
        QVERIFY2(v.out.contains("Start EC Verification" + notCompared), qPrintable(v.out));
        // The note must appear once, not once for each section or input.
        QCOMPARE(v.out.count(notCompared), 1);
        QVERIFY(!v.out.contains("ECInit"));

        Run given = ctl({"verify", path("backup.dat"), "--enable-map", "5,2"});
        QVERIFY2(given.status == 0, qPrintable(given.out + given.err));
        QVERIFY(!given.out.contains(notCompared));
        // Differs from the board's 5,2 in bit 0 of the ON number alone, so the ON mask must be
        // reported and the OFF mask must not.
        Run other = ctl({"verify", path("backup.dat"), "--enable-map", "4,2"});
        QCOMPARE(other.status, 1);
        QVERIFY2(other.out.contains("ECInit: ON-mask does not compare") && !other.out.contains("OFF-mask"),
                 qPrintable(other.out));

        // Restoring the backup and its events leaves the map alone ...
        QCOMPARE(ctl({"write-all", path("backup.dat")}).status, 0);
        // Both ways of restoring are run before the map is compared; if either had written a
        // default map, the check for 5,2 on the next line would fail.
        QCOMPARE(ctl({"write-events", path("backup.dat")}).status, 0);
        QCOMPARE(ctl({"verify-events", path("backup.dat"), "--enable-map", "5,2"}).status, 0);
        // ... unless one is given.
        QCOMPARE(ctl({"write-events", path("backup.dat"), "--enable-map", "0,15"}).status, 0);
        Run events = ctl({"verify-events", path("backup.dat"), "--enable-map", "0,15"});
        QVERIFY2(events.status == 0, qPrintable(events.out + events.err));
        // The old map must now be reported as different. This shows that the write above changed
        // the board, and that verify does compare the map it is given.
        QCOMPARE(ctl({"verify", path("backup.dat"), "--enable-map", "5,2"}).status, 1);

        // Without replies the board's map cannot be kept.
        Run blind = ctl({"--no-bidir", "write-all", path("backup.dat")});
        // Keeping the map means reading it from the board first, which cannot be done with replies
        // switched off. The command is refused with a hint to give the map, instead of writing one
        // the user did not choose.
        QCOMPARE(blind.status, 2);
        QVERIFY2(blind.err.contains("--enable-map"), qPrintable(blind.err));
        QCOMPARE(ctl({"--enable-map", "16,0", "write-all", path("backup.dat")}).status, 2);
        // The values are in range, but read-all has no use for a map, so the option is refused
        // there.
        QCOMPARE(ctl({"--enable-map", "1,1", "read-all", path("x.dat")}).status, 2);
    }

    // The board keeps masks of the inputs that are off: --enable-map's
    // enabled bits reach its memory inverted (seen in the board's state
    // file, not read back through tarvexctl).
    void enableMap_reachesTheBoardInverted_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        // Each number is taken from 15, which inverts its four bits: 5 becomes 10 and 2 becomes
        // 13.
        QTest::newRow("5,2") << "5,2" << "general 11 2 10 13";
        // The two extremes: 0 becomes 15, all inputs off, and 15 becomes 0, none off.
        QTest::newRow("0,15") << "0,15" << "general 11 2 15 0";
    }
    void enableMap_reachesTheBoardInverted() {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        const QString port = path(QString("mask%1").arg(++m_case));
        const QString state = port + ".state";
        {
            SimBoard board(port, {"--state", state});
            QVERIFY2(board.ready, qPrintable(board.readyLine));
            Run w = tarvexctl({"--quiet", "--port", port, "--enable-map", given, "write-events", path("demo.dat")});
            QVERIFY2(w.status == 0, qPrintable(w.out + w.err));
            // The simulator must have ended before the file is read, since it writes the state
            // only after its server has stopped.
            QVERIFY(board.stop());
        }
        const QStringList lines = QString::fromUtf8(contents(state)).split('\n');
        // The list is searched for a whole line, so a longer line that merely begins with the
        // expected text does not pass. On failure the message shows the lines for this item.
        QVERIFY2(lines.contains(kept), qPrintable(lines.filter("general 11").join('|')));
    }

    // A Yes/No question is answered No unless --yes agrees: the bus interface
    // is switched only when the user said so.
    void transparent_onlyWithYes() {
        const QString port = path("kv2");
        SimBoard board(port, {"--interface", "kv2", "--protocol", "3200"});
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        // Nobody is there to answer the question, so it is taken as No: the command exits 1 and
        // changes nothing.
        Run no = tarvexctl({"--port", port, "transparent"});
        QCOMPARE(no.status, 1);
        QVERIFY2(no.err.contains("Do you still want to activate Transparant Mode?\n  -> No"), qPrintable(no.err));
        QVERIFY(!no.err.contains("has been put in Transparent Mode"));
        // Reaching the board through the tunnel shows that the interface still works as before the
        // refused command.
        Run tunnelled = tarvexctl({"--port", port, "--tunnel", "version"});
        QVERIFY2(tunnelled.status == 0, qPrintable(tunnelled.err));

        Run yes = tarvexctl({"--port", port, "--yes", "transparent"});
        QVERIFY2(yes.status == 0, qPrintable(yes.err));
        QVERIFY2(yes.err.contains("  -> Yes\nYour KV-2 has been put in Transparent Mode"), qPrintable(yes.err));
        // Now the board answers without --tunnel, so the interface really has been switched and
        // the message was not all that happened.
        Run direct = tarvexctl({"--port", port, "version"});
        QVERIFY2(direct.status == 0, qPrintable(direct.err));
    }

    // Messages that say what to do. PORT stands for the row's port: a
    // tarvex-sim line when the row gives its options, else the built-in board.
    void messages_sayWhatToDo_data() {
        QTest::addColumn<QStringList>("board");  // tarvex-sim options; empty: no tarvex-sim
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("never");
        // The same text is expected for 17, 33 and -1: without --tunnel, a number that would fit
        // neither range is still answered with both of them.
        const QString ranges = "--module must be from 1 to 16 (to 32 with --tunnel)\n";
        QTest::newRow("module 17") << QStringList{} << QStringList{"--module", "17", "version"} << 2 << ranges << "";
        QTest::newRow("module 33") << QStringList{} << QStringList{"--module", "33", "version"} << 2 << ranges << "";
        QTest::newRow("module -1") << QStringList{} << QStringList{"--module", "-1", "version"} << 2 << ranges << "";
        QTest::newRow("module 33 tunnelled") << QStringList{} << QStringList{"--tunnel", "--module", "33", "version"} << 2
                                             << "--module must be from 1 to 32\n" << "";
        // There is a board on the line but no interface in front of it, so a tunnelled request
        // gets no usable answer. The message must say so, and must not speak of a refusal.
        QTest::newRow("no bus interface") << QStringList{"--interface", "none"} << QStringList{"--tunnel", "version"} << 1
                                          << "No answer from Corvan\ntarvexctl: no bus interface answered on "
                                          << "refused";
        // FILE is replaced by the path of a real file when the row runs. The file exists, so a
        // message that the port does not exist would mislead.
        QTest::newRow("a regular file") << QStringList{} << QStringList{"--port", "FILE", "version"} << 1
                                        << "This is a file, not a serial port." << "does not exist";
        QTest::newRow("a device that is no terminal") << QStringList{} << QStringList{"--port", "/dev/null", "version"} << 1
                                                      << "\nThis device is not a serial port.\n" << "ioctl";
        // The board listens at module 4 while the tool uses its default of 1. The hint repeats the
        // settings in use, so the default values are part of the expected text.
        QTest::newRow("silent at the module address")
            << QStringList{"--module", "4"} << QStringList{"version"} << 1
            << "No response received, resetting bidirectional communication\nHint: no board answered. Check the "
               "module address (--module, now 1), the bit rate (--baud, now 19200) and, if the board is reached "
               "through a Corvan bus interface, --tunnel.\n"
            << "";
        QTest::newRow("erase") << QStringList{"--factory"} << QStringList{"--yes", "erase"} << 0
                               << "  -> Cancel\nErase sent: the board is erasing its configuration memory" << "";
    }
    void messages_sayWhatToDo() {
        QFETCH(QStringList, board);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, says);
        QFETCH(QString, never);
        std::unique_ptr<SimBoard> sim;
        QString port = "sim";
        if (!board.isEmpty()) {
            port = path(QString("messages%1").arg(++m_case));
            sim = std::make_unique<SimBoard>(port, board);
            QVERIFY2(sim->ready, qPrintable(sim->readyLine));
        }
        QVERIFY(writeFile(path("regular-file"), "not a port\n"));
        // The pattern is anchored at both ends, so only an argument that is exactly FILE is
        // replaced.
        args.replaceInStrings(QRegularExpression("^FILE$"), path("regular-file"));
        // Rows that bring a port of their own keep it; the others get the built-in board or the
        // tarvex-sim started above.
        if (!args.contains("--port")) args = QStringList{"--port", port} + args;
        Run r = tarvexctl(args);
        QVERIFY2(r.status == status, qPrintable(QString("exit %1\n%2").arg(r.status).arg(r.err)));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        if (!never.isEmpty()) QVERIFY2(!r.err.contains(never), qPrintable(r.err));
        // A message without a final newline would run into the next shell prompt.
        QVERIFY2(r.err.endsWith("\n") || r.err.isEmpty(), qPrintable(r.err));
    }

    // Every system serial port on a line of its own, then the built-in board.
    void ports_listsThePortsAndTheBuiltInBoard() {
        // The last piece after splitting is empty because the output ends in a newline; the line
        // before it must be the built-in board. What remains are the machine's own ports. There
        // may be none, and then the loop checks nothing and the test still passes.
        Run r = tarvexctl({"ports"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QStringList lines = r.out.split('\n');
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.takeLast(), QString("sim  Simulated board, built in"));
        // A device path without spaces, two spaces, then a description that must not be empty.
        static const QRegularExpression port("^/dev/\\S+  .+$");
        for (const QString& l : lines) QVERIFY2(port.match(l).hasMatch(), qPrintable(l));
    }

    // --state keeps the board's memory from one run of tarvex-sim to the next;
    // a damaged file stops the start and stays as it was.
    void simState_keepsTheBoardAcrossRuns() {
        const QString state = path("board.state");
        QFile::remove(state);
        const QString port = path("stateful");
        {
            // The block ends this tarvex-sim, which writes its memory on the way out; the file can
            // therefore be looked for only after the closing brace.
            SimBoard board(port, {"--state", state});
            QVERIFY2(board.ready, qPrintable(board.readyLine));
            QCOMPARE(tarvexctl({"--quiet", "--port", port, "--enable-map", "3,12", "write-all", path("demo.dat")}).status, 0);
        }
        QVERIFY(QFile::exists(state));
        {
            // Started with --factory as well, but the kept file takes its place, so the verify
            // succeeds only if the memory, with its enable map, came back.
            SimBoard board(port, {"--state=" + state});
            QVERIFY2(board.ready, qPrintable(board.readyLine));
            Run v = tarvexctl({"--quiet", "--port", port, "--enable-map", "3,12", "verify", path("demo.dat")});
            QVERIFY2(v.status == 0, qPrintable(v.out + v.err));
        }
        {
            // The counter-check: the same verify fails on a factory board, so the success above
            // was not due to the defaults.
            SimBoard fresh(port);  // without --state: the factory board again
            QVERIFY2(fresh.ready, qPrintable(fresh.readyLine));
            QCOMPARE(tarvexctl({"--quiet", "--port", port, "verify", path("demo.dat")}).status, 1);
        }
        QByteArray damaged = contents(state);
        // Puts a word where a number belongs in the record of pin 3. The rest of the file stays
        // good, so the error must come from reading that line.
        damaged.replace("\npin 3 ", "\npin 3 x ");
        QVERIFY(writeFile(state, damaged));
        // Run directly and not as a SimBoard, because this start must fail and there is no READY
        // line to wait for.
        Run refused = tarvex::test::runProgram(TARVEX_SIM_PROGRAM, {"--link", port, "--state", state}, 10000);
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(state + ", line ") && refused.err.contains("\"x\" is not a number"),
                 qPrintable(refused.err));
        // The refused start returns before the point where the memory is written, so the user's
        // file keeps every byte and can still be repaired.
        QCOMPARE(contents(state), damaged);
    }

    void versionAndHelp_onBothPrograms() {
        Run ctl = tarvexctl({"--version"});
        QCOMPARE(ctl.status, 0);
        QVERIFY2(QRegularExpression("^tarvexctl \\d+\\.\\d+").match(ctl.out).hasMatch(), qPrintable(ctl.out));
        Run sim = tarvex::test::runProgram(TARVEX_SIM_PROGRAM, {"--version"}, 10000);
        QCOMPARE(sim.status, 0);
        // Everything after the program's name must agree, which covers the version number as well
        // as the licence text.
        QCOMPARE(sim.out.section(' ', 1), ctl.out.section(' ', 1));
        QVERIFY2(ctl.out.contains("\nLicence GPL-3.0-or-later"), qPrintable(ctl.out));
        Run help = tarvex::test::runProgram(TARVEX_SIM_PROGRAM, {"--help"}, 10000);
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.startsWith("usage: tarvex-sim --link PATH") && help.out.contains("--state FILE"),
                 qPrintable(help.out));
    }

    // The same module number reaches the same board in both programs, in
    // either numbering; options also take --option=value.
    void moduleNumber_sameInBothPrograms_data() {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<QStringList>("ctl");
        QTest::addColumn<int>("status");
        QTest::newRow("7 from 1") << QStringList{"--module", "7"} << QStringList{"--module", "7"} << 0;
        // Both sides count from 0, so 7 means address 7 to each. The row also mixes the two
        // spellings of an option.
        QTest::newRow("7 from 0") << QStringList{"--base", "0", "--module", "7"} << QStringList{"--base=0", "--module=7"}
                                  << 0;
        // The board sits at address 7, while the tool counts from 1 and asks for address 6. Nobody
        // answers there, so the command exits 1.
        QTest::newRow("7 from 0 and from 1") << QStringList{"--base", "0", "--module", "7"} << QStringList{"--module", "7"}
                                             << 1;
        // 32 counted from 1 is address 31, which the tool accepts only with --tunnel, so the
        // simulator needs a bus interface in front of the board.
        QTest::newRow("32 behind a KV-2") << QStringList{"--interface=kv2", "--module=32"}
                                          << QStringList{"--tunnel", "--module", "32"} << 0;
    }
    void moduleNumber_sameInBothPrograms() {
        QFETCH(QStringList, board);
        QFETCH(QStringList, ctl);
        QFETCH(int, status);
        const QString port = path(QString("numbered%1").arg(++m_case));
        SimBoard sim(port, board);
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        Run r = tarvexctl(ctl + QStringList{"--port=" + port, "version"});
        QVERIFY2(r.status == status, qPrintable(r.err));
    }

    // A client that dies cannot put the line's settings back; the next one
    // connects whatever it left.
    void killedClient_nextOneConnects_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        // This signal could be caught, unlike SIGKILL, but the runner expects the client to die
        // from it in the same way.
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void killedClient_nextOneConnects() {
        QFETCH(int, signal);
        const QString port = path(QString("killed%1").arg(++m_case));
        SimBoard board(port);
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        QProcess client;
        client.start(TARVEXCTL_PROGRAM, {"--port", port, "monitor"});
        // The header comes once the port is open and set up.
        QVERIFY(client.waitForReadyRead(10000));
        QVERIFY(client.readLine().startsWith("Start Monitoring"));
        ::kill(static_cast<pid_t>(client.processId()), signal);
        QVERIFY(client.waitForFinished(5000));
        // Ended by the signal, not by a normal exit, so the client had no chance to restore the
        // terminal settings. Without this check the test could pass on a clean shutdown.
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
        // The first run meets the settings the dead client left behind, the second whatever the
        // first one put back when it closed the port.
        for (int next = 0; next < 2; ++next) {
            Run r = tarvexctl({"--port", port, "version"});
            QVERIFY2(r.status == 0, qPrintable(r.err));
        }
    }

    // Interrupting a write says what it left on the board.
    void interruptedWrite_saysWhatItLeft() {
        // The slow line keeps the write going long enough for the signal to arrive in the middle
        // of it.
        SimBoard board(path("paced-write"), {"--pace", "--baud", "9600"});
        QVERIFY2(board.ready, qPrintable(board.readyLine));
        QProcess p;
        p.start(TARVEXCTL_PROGRAM, {"--port", path("paced-write"), "--baud", "9600", "write-all", path("demo.dat")});
        QVERIFY(p.waitForStarted());
        // Returning false after 1.5 seconds shows that the write has not finished, so the
        // interrupt does leave a board partly written.
        QVERIFY(!p.waitForFinished(1500));  // still writing
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 130);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The pattern ends at the end of the output, so this advice must be the last thing the
        // user reads. The place where the write stopped may be any text; only the two counts are
        // captured.
        const auto m = QRegularExpression("Operation cancelled\\nThe board now holds a partly written configuration "
                                          "\\((\\d+) of (\\d+) items written, stopped at [^)]+\\)\\. Write it again "
                                          "to make it whole\\.\\n$")
                           .match(err);
        QVERIFY2(m.hasMatch(), qPrintable(err));
        // Must be strictly less: equal counts would mean that all items were written and the
        // warning was wrong.
        QVERIFY(m.captured(1).toInt() < m.captured(2).toInt());
    }

private:
    // Shared by the tests that run once for each row. It only goes up, so the link names made from
    // it with a test's own prefix do not repeat within a run.
    int m_case = 0;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // One directory for the whole class: files made by one test stay for the later ones, as
    // demo.dat must, and tests that check for a missing file remove it first.
    QTemporaryDir m_dir;
};

// The tests start and wait for other processes but show nothing, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestTarvexctl)
#include "tst_Tarvexctl.moc"
