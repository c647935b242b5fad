// tarvexconfig: the window.

#include "Licence.h"
#include "DisplayCheck.h"
#include "MainWindow.h"
#include "WindowArguments.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

// Runs the window and gives the exit status: 2 for arguments that cannot be read, 1 when
// missingDisplayMessage reports something, 0 after help or version, and otherwise what the event
// loop returns.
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

    // Asked before QApplication is made, because Qt ends the process by itself when it cannot
    // reach a display; this way the message and the status 1 are the program's own.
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
    // AppDataLocation contains the application name, so this must come after setApplicationName or
    // the folder would be a different one.
    options.safetyCopyFolder =
        (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups")).toStdString();
    MainWindow window(options);
    window.show();
    return app.exec();
}
