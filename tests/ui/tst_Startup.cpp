/*
 * Runs the tarvexconfig executable as a child process and judges it by process state, exit code
 * and what it prints. Two tests start the window on Qt's offscreen platform, see that it stays up
 * and end it with terminate(). The table-driven ones pass command lines that must end by
 * themselves within five seconds. The executable is looked up beside the test binary, so both have
 * to be built into the same directory.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// The installed program, not just the window class: it must start headless
// and keep running until it is closed.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void program_startsAndStaysUp() {
        const QString exe = QCoreApplication::applicationDirPath() + "/tarvexconfig";
        // The path doubles as the failure message, so a missing binary is told apart from one that
        // does not start.
        QVERIFY2(QFile::exists(exe), qPrintable(exe));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added to a copy of this process's environment, so the child keeps everything else and
        // the window needs no display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted(5000));
        // Still running after a while: it did not crash or return on its own.
        QVERIFY(!p.waitForFinished(1500));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
    }

    // An empty out or err means that stream is not checked in that row; out must be the start of
    // stdout, err may stand anywhere in stderr.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: tarvexconfig [--no-settings] [--port NAME" << "";
        // Only the leading "0." is fixed, so the rest of the version number can change without
        // touching the test.
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tarvexconfig 0." << "";
        QTest::newRow("unknown option") << QStringList{"--speed", "3"} << 2 << "" << "unknown option --speed";
        QTest::newRow("baud without port") << QStringList{"--baud", "9600"} << 2 << ""
                                           << "--baud and --module need --port";
        QTest::newRow("bad baud") << QStringList{"--port", "sim", "--baud", "4800"} << 2 << ""
                                  << "--baud must be 9600, 19200 or 38400";
        QTest::newRow("module out of range") << QStringList{"--port", "sim", "--module", "17"} << 2 << ""
                                             << "--module must be from 1 to 16";
        QTest::newRow("port without name") << QStringList{"--port"} << 2 << "" << "--port needs";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/tarvexconfig", args);
        // A command line that opened the window instead of exiting would run into this timeout.
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), status);
        const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        if (!out.isEmpty()) QVERIFY2(stdoutText.startsWith(out), qPrintable(stdoutText));
        if (args == QStringList{"--version"})
            QVERIFY2(stdoutText.contains("\nLicence GPL-3.0-or-later"), qPrintable(stdoutText));
        if (!err.isEmpty()) QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    }

    // Without a display: one line naming the command-line tool and exit 1,
    // not the platform plugin's abort; --help still answers.
    void noDisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("window") << QStringList{} << 1;
        QTest::newRow("port") << QStringList{"--port", "sim"} << 1;
        QTest::newRow("help") << QStringList{"--help"} << 0;
    }
    void noDisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three have to go: any one of them that is set counts as a place to show the window,
        // and a test run often sets QT_QPA_PLATFORM itself.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/tarvexconfig", args);
        QVERIFY(p.waitForFinished(5000));
        // Checked before the exit code, which means nothing after a crash such as the plugin's
        // abort.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (status == 0) {
            QCOMPARE(err, QString());
            return;
        }
        // Compared whole, newline included, so a change to kNeedsDesktopSession has to be repeated
        // here.
        QCOMPARE(err, QStringLiteral("tarvexconfig: needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set); "
                                     "tarvexctl works without one (see 'tarvexctl --help').\n"));
    }

    // One shortcut per board: the program opens the port given and stays up
    // (the window's own tests check what it shows).
    void portOption_startsOnTheSimulatedBoardAndStaysUp() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // --module is accepted only together with --port, as the table of refused command lines
        // shows.
        p.start(QCoreApplication::applicationDirPath() + "/tarvexconfig", {"--port", "sim", "--module", "1"});
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(!p.waitForFinished(1000));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
    }
};

// Creates a QCoreApplication only, which applicationDirPath() needs; the test process itself can
// run without a display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_Startup.moc"
