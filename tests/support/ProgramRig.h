#pragma once
// Running the built programs from a test: tarvexctl to completion, and
// tarvex-sim serving a board on a pty for the length of a test.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace tarvex::test {

struct ProgramRun {
    bool finished = false;
    int status = -1;  // exit code; -1 when it crashed or did not finish
    QString out;
    QString err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args, int boundMs) {
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(boundMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program + " did not finish in time";
        return r;
    }
    r.finished = true;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFileContents(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// tarvex-sim serving a board on a pty at `link`; stopped when it goes out of scope.
struct SimBoardProcess {
    SimBoardProcess(const QString& program, const QString& link, const QStringList& extra) : logPath(link + ".log") {
        // The frame log goes to a file: an unread stderr pipe would fill up and stall the board.
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, QStringList{"--link", link, "--log", logPath} + extra);
        if (process.waitForStarted() && process.waitForReadyRead(5000))
            readyLine = QString::fromUtf8(process.readLine()).trimmed();
        ready = readyLine.startsWith("READY ");
    }
    ~SimBoardProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished();
    }
    SimBoardProcess(const SimBoardProcess&) = delete;
    SimBoardProcess& operator=(const SimBoardProcess&) = delete;

    // Ends the board as its operator would (SIGTERM); true when it closed cleanly.
    bool stop() {
        process.terminate();
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // The board's end of the line dies at once, as when the cable is pulled.
    void kill() { ::kill(static_cast<pid_t>(process.processId()), SIGKILL); }

    QString logPath;  // the frame log
    QProcess process;
    QString readyLine;
    bool ready = false;
};

}  // namespace tarvex::test
