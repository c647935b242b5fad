// tarvexconfig: the window.

#include "Licence.h"
#include "DisplayCheck.h"
#include "MainWindow.h"
#include "WindowArguments.h"

#include <QApplication>
#include <QStandardPaths>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT reach the event loop through a socket pair: the
// handler only writes a byte, the window closes on the GUI thread.
int g_signalSockets[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalSockets[1], &byte, 1);
}

void closeOnSignals(tarvex::ui::MainWindow& window, QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalSockets[0], &byte, 1);
        window.closeForSignal();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace tarvex::ui;
    // Read before the application object, so that --help and --version work
    // without a display.
    const WindowArgumentsResult parsed = parseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.arguments) {
        std::fprintf(stderr, "tarvexconfig: %s\nTry 'tarvexconfig --help'.\n", parsed.error.c_str());
        return 2;
    }
    const WindowArguments& a = *parsed.arguments;
    if (a.help) {
        std::fputs(windowUsageText(), stdout);
        return 0;
    }
    if (a.version) {
        std::printf("tarvexconfig %s\n%s", TARVEX_VERSION, tarvex::kLicenceText);
        return 0;
    }

    if (const std::string missing = missingDisplayMessage(); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(TARVEX_VERSION));
    MainWindowOptions options;
    options.port = a.port;
    options.baud = a.baud;
    options.module = a.module;
    options.rememberSettings = !a.noSettings;
    options.safetyCopyFolder =
        (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups")).toStdString();
    MainWindow window(options);
    // A signal closes the window as the close box would, without a question
    // nobody is there to answer; the program then ends with status 0.
    closeOnSignals(window, app);
    window.show();
    return app.exec();
}
