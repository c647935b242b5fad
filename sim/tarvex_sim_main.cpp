// tarvex-sim: a simulated Tarvex board (optionally behind a Corvan bus
// interface) on a pseudo-terminal, for trying the tool without hardware and
// for end-to-end tests through the real serial-port code.

#include "Licence.h"
#include "BoardMemoryFile.h"
#include "DemoBoard.h"
#include "PtyServer.h"
#include "SimArguments.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvex::sim;

namespace {
int g_stopWrite = -1;

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_stopWrite, &c, 1);
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto parsed = parseSimArguments(args, error);
    if (!parsed) {
        std::fprintf(stderr, "tarvex-sim: %s\nTry 'tarvex-sim --help'.\n", error.c_str());
        return 2;
    }
    if (parsed->help) {
        std::printf("%s%s\n", simUsage(), faultSpecHelp());
        return 0;
    }
    if (parsed->version) {
        std::printf("tarvex-sim %s\n%s", TARVEX_VERSION, tarvex::kLicenceText);
        return 0;
    }
    FILE* log = stderr;
    if (!parsed->logPath.empty()) {
        log = std::fopen(parsed->logPath.c_str(), "a");
        if (!log) {
            std::perror(("tarvex-sim: " + parsed->logPath).c_str());
            return 1;
        }
    }

    int stop[2];
    if (::pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("tarvex-sim: pipe");
        return 1;
    }
    g_stopWrite = stop[1];
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<int> modules = lineModules(parsed->line);
    std::vector<BoardMemory> memories;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (parsed->factoryBoard) memories.push_back(BoardMemory::factoryDefaults());
        else memories.push_back(modules.size() == 1 ? demoBoardMemory() : demoLayoutMemory(int(i)));
    }
    if (modules.size() > 1 && !parsed->statePath.empty() && ::mkdir(parsed->statePath.c_str(), 0777) != 0 &&
        errno != EEXIST) {
        std::perror(("tarvex-sim: " + parsed->statePath).c_str());
        return 2;
    }
    for (std::size_t i = 0; i < modules.size() && !parsed->statePath.empty(); ++i) {
        // A file that is there but unreadable stops the start: serving a
        // fresh board would overwrite the kept one on exit.
        bool missing = false;
        const std::string path = boardStatePath(*parsed, i);
        auto kept = readBoardMemoryFile(path, missing, error);
        if (kept) memories[i] = *kept;
        else if (!missing) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            return 2;
        }
    }
    SimulatedLine line(parsed->line, memories);
    for (std::size_t i = 0; i < line.boardCount(); ++i)
        for (const auto& [input, on] : parsed->inputEvents) line.board(i).injectInputEvent(input, on);
    line.log().setSink([log](const std::string& text) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fflush(log);
    });
    int status = 0;
    {
        PtyServer server(line, parsed->linkPath);
        if (!server.start(error)) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("READY %s\n", server.deviceName().c_str());
        std::fflush(stdout);
        if (!server.serve(stop[0], error)) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            status = 1;
        }
    }  // the symlink goes with the server
    for (std::size_t i = 0; i < line.boardCount() && !parsed->statePath.empty(); ++i) {
        if (!writeBoardMemoryFile(boardStatePath(*parsed, i), line.board(i).memory(), error)) {
            std::fprintf(stderr, "tarvex-sim: the board's memory was not kept: %s\n", error.c_str());
            status = 1;
        }
    }
    if (log != stderr) std::fclose(log);
    return status;
}
