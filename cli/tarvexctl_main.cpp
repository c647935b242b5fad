// tarvexctl: the tool's transactions from the command line.

#include "Licence.h"
#include "CliOptions.h"
#include "CliRunner.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

tarvex::cli::TerminalProgress* g_cancel = nullptr;

extern "C" void onInterrupt(int) {
    // Only an atomic store: the operation notices it between two exchanges.
    if (g_cancel) g_cancel->requestCancel();
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The serial adapter needs a Qt application object, not an event loop.
    QCoreApplication app(argc, argv);

    const tarvex::cli::ParseResult parsed = tarvex::cli::parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "tarvexctl: %s\nTry 'tarvexctl --help'.\n", parsed.error.c_str());
        return tarvex::cli::kExitUsage;
    }
    if (parsed.options->version) {
        std::printf("tarvexctl %s\n%s", TARVEX_VERSION, tarvex::kLicenceText);
        return tarvex::cli::kExitOk;
    }
    if (parsed.options->help) {
        std::fputs(tarvex::cli::usageText(), stdout);
        return tarvex::cli::kExitOk;
    }

    tarvex::cli::TerminalProgress progress(stderr);
    g_cancel = &progress;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    return tarvex::cli::runCommand(*parsed.options, stdout, stderr, progress);
}
