// How long finding and backing up the boards of a line takes on a paced
// line: the scan of an empty direct line (16 addresses) and of a line with
// three boards, at 19200 baud through the QSerialPort adapter, and a backup
// of three boards against three single Read Alls. Prints figures; asserts
// nothing.
//
//   bench_scan [baud]      (default 19200)

#include "ConfigurationStore.h"
#include "EventControlModel.h"
#include "LayoutBackup.h"
#include "LayoutScan.h"
#include "Link.h"
#include "SerialBytePort.h"
#include "WholeBoard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace tarvex;

namespace {

// Times two set-ups one after the other, each with its own port and its own Tool, which bundles
// the store, link, page and session needed to drive a line. The first scans a bare pty; the second
// scans a simulator with three modules and hands the boards found to the backup and then to the
// single reads, so the scan has to come first. The prompts answer by themselves, so that no dialog
// can hold up a timing.
class QuietPrompts : public Prompts {
public:
    void inform(const std::string&, PromptIcon) override { ++count; }
    PromptAnswer ask(const std::string&, PromptButtons, PromptIcon) override { return PromptAnswer::No; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    int count = 0;
};

// Runs the work once on the calling thread; results leave it through the variables the lambda
// captures.
double seconds(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The port stays with the caller, who must keep it alive as long as the Tool is used.
struct Tool {
    explicit Tool(BytePort& port) {
        initialiseStore(store);
        link.setPort(&port);
    }
    ConfigurationStore store;
    SteadyClock clock;
    QuietPrompts prompts;
    // Members are built in the order of declaration, so the store, clock and prompts must stay
    // above the link, and the link and page above the session.
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BoardSession session{link, page, nullptr, nullptr, {}};
};

// A pty with nothing behind it: every address stays silent.
int emptyLine(int baud) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    std::string error;
    auto port = SerialBytePort::open(name, baud, error);
    if (!port) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, error.c_str());
        return 1;
    }
    Tool t(*port);
    ScanResult r;
    const double s = seconds([&] { r = scanLayout(t.link, baud, nullptr); });
    // The goal of 3 s over 16 addresses leaves 187.5 ms for each, to be held against the window
    // printed here.
    std::printf("%-34s %8.3f s  (%zu boards; window %.1f ms an address; goal under 3 s)\n",
                "scan, empty direct line (16)", s, r.boards.size(),
                std::chrono::duration<double, std::milli>(scanReplyWindow(baud, false)).count());
    port->close();
    ::close(master);
    ::close(slave);
    // A board found on a line with nothing behind it counts as a failure.
    return r.boards.empty() ? 0 : 1;
}

int threeBoards(int baud) {
    QTemporaryDir dir;
    const QString link = dir.filePath("line");
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    // The three modules share one line, and their addresses are the ones the scan should report.
    sim.start(TARVEX_SIM_PROGRAM, {"--link", link, "--module", "1,4,9", "--pace", "--baud", QString::number(baud),
                                   "--log", dir.filePath("frames.log")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY ")) {
        std::fprintf(stderr, "tarvex-sim did not start\n");
        return 1;
    }
    std::string error;
    auto port = SerialBytePort::open(link.toStdString(), baud, error);
    if (!port) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(link), error.c_str());
        return 1;
    }
    Tool t(*port);
    ScanResult scan;
    const double scanSeconds = seconds([&] { scan = scanLayout(t.link, baud, nullptr); });
    std::printf("%-34s %8.3f s  (%zu boards found)\n", "scan, three boards (16)", scanSeconds, scan.boards.size());

    LayoutBackupResult backup;
    const std::string folder = dir.filePath("backup").toStdString();
    const double backupSeconds = seconds([&] { backup = backupLayout(t.link, scan.boards, folder, nullptr); });

    bool readsOk = true;
    const double readsSeconds = seconds([&] {
        // The same boards as in the backup, read one at a time through the same link, so that the
        // two times can be compared.
        for (const ScannedBoard& b : scan.boards) {
            t.store.moduleAddress = uint8_t(b.module);
            // The sequence reached with the board before does not apply to the next one, so each
            // read starts unsynchronised.
            t.link.state().linkSequence = kLinkUnsynchronised;
            // After a failed read the remaining boards are skipped, which shortens the time
            // printed; the final check then reports the failure.
            readsOk = readsOk && readAll(t.session) == Outcome::Done;
        }
    });
    std::printf("%-34s %8.3f s\n", "backup of three boards", backupSeconds);
    std::printf("%-34s %8.3f s\n", "three single Read Alls", readsSeconds);
    // Below 1 the backup was the faster: 30 s against 33 s of single reads gives 0.909.
    std::printf("%-34s %8.3f\n", "backup / Read Alls", backupSeconds / readsSeconds);
    sim.terminate();
    sim.waitForFinished(5000);
    // Checked after the figures are printed, so they appear even when a step failed.
    const bool ok = scan.boards.size() == 3 && backup.outcome == Outcome::Done && readsOk;
    if (!ok) std::printf("FAILED: the backup or a read did not complete\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::atoi(argv[1]) : 19200;
    std::printf("bench_scan at %d baud, SerialBytePort on a pty (tarvex-sim --pace for the boards)\n", baud);
    int status = emptyLine(baud);
    // The second set-up runs even if the first failed, and a failure in either leaves the status
    // at 1.
    status |= threeBoards(baud);
    return status;
}
