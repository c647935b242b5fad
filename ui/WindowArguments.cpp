/*
 * Walks the argument list once from left to right and yields either a filled set of options or an
 * error text. The first bad option ends the walk with its message and no arguments, so a caller
 * has to check the optional before using it. Rules that span several options wait until the walk
 * is over, which lets --baud stand before --port.
 */
#include "WindowArguments.h"

#include "NumericValue.h"

#include <charconv>

namespace tarvex::ui {

namespace {

std::optional<int> toInt(const std::string& s) { return strictInteger(s); }

}  // namespace

WindowArgumentsResult parseWindowArguments(const std::vector<std::string>& args) {
    WindowArguments a;
    auto fail = [](std::string e) { return WindowArgumentsResult{std::nullopt, std::move(e)}; };
    // A given --baud or --module is noted apart from its value, for the check after the loop.
    bool baudGiven = false;
    bool moduleGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value it returns, so the loop's own ++i then steps past it: with
        // {"--port", "sim"} i goes from 0 to 1 here and to 2 in the loop. At the end of the list i
        // stays put and nothing is returned.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        } else if (arg == "--no-settings") {
            a.noSettings = true;
        } else if (arg == "--port") {
            auto v = value();
            if (!v || v->empty()) return fail("--port needs a device path or \"sim\"");
            a.port = *v;
        } else if (arg == "--baud") {
            auto v = value();
            auto n = v ? toInt(*v) : std::nullopt;
            // A missing value and text that is no integer both leave n empty, so one message
            // covers them and the wrong rates.
            if (!n || (*n != 9600 && *n != 19200 && *n != 38400)) return fail("--baud must be 9600, 19200 or 38400");
            a.baud = *n;
            baudGiven = true;
        } else if (arg == "--module") {
            auto v = value();
            auto n = v ? toInt(*v) : std::nullopt;
            // As shown with numbering from 1, on the direct link.
            if (!n || *n < 1 || *n > 16) return fail("--module must be from 1 to 16");
            a.module = *n;
            // A prefix test, since rfind from position 0 can match only there. It has to come
            // after the known options, which it would otherwise refuse too.
            moduleGiven = true;
        } else if (arg.rfind("--", 0) == 0) {
            return fail("unknown option " + arg);
        }
        // Anything else (Qt's one-dash options and their values) is Qt's.
    }
    // Comes before the --port rule, so "--baud 9600 --help" gives the help and not an error.
    if (a.help || a.version) return {a, {}};
    if ((baudGiven || moduleGiven) && a.port.empty()) return fail("--baud and --module need --port");
    return {a, {}};
}

const char* windowUsageText() {
    return R"(Usage: tarvexconfig [--no-settings] [--port NAME [--baud N] [--module N]]
       tarvexconfig --help | --version

Configures a Tarvex board over a serial port.

  --port NAME    choose and open this port at start-up: a device path
                 (/dev/ttyUSB0), a stable name (/dev/serial/by-id/...) or
                 "sim" for the simulated board
  --baud N       9600, 19200 (the default) or 38400
  --module N     the board's module address, 1 to 16
  --no-settings  start from the defaults and remember nothing: neither
                 port, bit rate, addresses, folders, recent files nor the
                 window's size; the options above win over what is
                 remembered
  --help         this text
  --version      the program's version
)";
}

}  // namespace tarvex::ui
