#pragma once
// The command line of tarvexconfig: a port to open at start-up, so that one
// desktop shortcut reaches one board. Qt's own options (one dash, such as
// -platform) are left to Qt.
//
//   tarvexconfig [--no-settings] [--port NAME [--baud N] [--module N]] | --help | --version

#include <optional>
#include <string>
#include <vector>

namespace tarvex::ui {

struct WindowArguments {
    std::string port;  // a device path, a by-id name or "sim"; empty = none
    int baud = 0;      // 9600, 19200 or 38400; 0 = the start-up rate
    int module = -1;   // module address as shown (numbering from 1); -1 = unchanged
    bool noSettings = false;  // neither read nor write the remembered settings
    bool help = false;
    bool version = false;
};

struct WindowArgumentsResult {
    std::optional<WindowArguments> arguments;
    std::string error;  // when arguments is empty
};

// args without the program name.
WindowArgumentsResult parseWindowArguments(const std::vector<std::string>& args);

const char* windowUsageText();

}  // namespace tarvex::ui
