// tarvex-sim: a simulated Tarvex board (optionally behind a Corvan bus
// interface) on a pseudo-terminal, for trying the tool without hardware and
// for end-to-end tests through the real serial-port code.

#include "Licence.h"
#include "BoardMemoryFile.h"
#include "DemoBoard.h"
#include "PtyServer.h"
#include "SimArguments.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace tarvex::sim;

namespace {
// Write end of the stop pipe. A signal handler gets no pointer from main, so the descriptor has to
// sit at file scope; main fills it in before it installs the handlers.
int g_stopWrite = -1;

// Turns a signal into a byte on the pipe whose read end serve() is given. It does nothing but
// write(), which may be called inside a handler. The pipe does not block, so a full one cannot
// hang the handler, and a byte lost that way does no harm because others are already waiting.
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
    // With SIGPIPE ignored, output to a reader that has gone fails with an error and does not kill
    // the process before the memory is written.
    std::signal(SIGPIPE, SIG_IGN);

    BoardMemory memory = parsed->factoryBoard ? BoardMemory::factoryDefaults() : demoBoardMemory();
    if (!parsed->statePath.empty()) {
        // A file that is there but unreadable stops the start: serving a
        // fresh board would overwrite the kept one on exit.
        bool missing = false;
        auto kept = readBoardMemoryFile(parsed->statePath, missing, error);
        if (kept) memory = *kept;
        else if (!missing) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            return 2;
        }
    }
    // The events are injected before the server starts, so they are in the board before a client
    // can ask for them.
    SimulatedLine line(parsed->line, memory);
    for (const auto& [input, on] : parsed->inputEvents) line.board().injectInputEvent(input, on);
    line.log().setSink([log](const std::string& text) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fflush(log);
    });
    int status = 0;
    {
        // The inner block destroys the server before the memory is written below.
        PtyServer server(line, parsed->linkPath);
        if (!server.start(error)) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("READY %s\n", server.deviceName().c_str());
        // A piped stdout is buffered in full, so a program waiting for READY would not see it
        // without the flush.
        std::fflush(stdout);
        if (!server.serve(stop[0], error)) {
            std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
            status = 1;
        }
    }  // the symlink goes with the server
    // Reached after a failed serve() as well. Only the memory of the first board on the line is
    // written, as board() returns the front one.
    if (!parsed->statePath.empty() && !writeBoardMemoryFile(parsed->statePath, line.board().memory(), error)) {
        std::fprintf(stderr, "tarvex-sim: the board's memory was not kept: %s\n", error.c_str());
        status = 1;
    }
    if (log != stderr) std::fclose(log);
    return status;
}
