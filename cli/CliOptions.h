#pragma once
// Command line of tarvexctl, parsed into a plain record. Parsing is separate
// from running so that every usage error is tested without a board.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::cli {

struct CliOptions {
    std::string port;          // device path, or "sim"
    int baud = 19200;          // 9600, 19200 or 38400
    int moduleShown = -1;      // as shown (with the numbering base); -1 = default
    int xaddrShown = -1;       // -1 = no eXtended addressing
    bool tunnel = false;
    bool noBidir = false;
    bool noRetry = false;
    int base = 1;              // numbering base
    bool yes = false;
    bool quiet = false;
    bool compact = false;
    int count = -1;            // monitor --count: reply lines
    int seconds = -1;          // monitor --seconds
    // --enable-map ON,OFF: the event inputs' enable boxes as the page ticks
    // them, bit k = input k enabled. Empty: the board's own map is kept.
    std::optional<std::pair<int, int>> enableMap;
    bool help = false;
    bool version = false;
    std::string changesFrom;   // write-all: the file the board is known to hold
    std::string safetyCopies;  // write-all, erase: read first, keep a copy here
    std::string command;
    std::vector<std::string> args;

    // Module address as stored (shown minus base).
    int moduleAddress() const { return (moduleShown < 0 ? base : moduleShown) - base; }
    int extendedAddress() const { return xaddrShown - base; }
};

struct ParseResult {
    std::optional<CliOptions> options;
    std::string error;  // set when options is empty
};

ParseResult parseCommandLine(const std::vector<std::string>& argv);

// Whether a command talks to a board (needs --port).
bool commandNeedsPort(const std::string& command);

const char* usageText();

}  // namespace tarvex::cli
