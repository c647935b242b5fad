/*
 * Turns the argument list into a CliOptions record in three steps: --name=value arguments are
 * split in two, the pieces are consumed from left to right, and the finished record is checked
 * against the command table and the rules between options. Limits that depend on --base or
 * --tunnel wait for the last step, so --base may stand after --module. The first error ends
 * parsing and its text is returned without a record. The same command table answers whether a
 * command needs a port.
 */
#include "CliOptions.h"

#include "NumericValue.h"

#include <charconv>
#include <map>

namespace tarvex::cli {

namespace {

// What parseCommandLine demands of a command line before it accepts the command.
struct CommandShape {
    int args;          // number of positional arguments
    bool needsPort;
};

// Built on the first call and then shared by parsing and commandNeedsPort. A command without an
// entry here is refused as unknown, whatever the runner could do with it.
const std::map<std::string, CommandShape>& commands() {
    static const std::map<std::string, CommandShape> table = {
        {"read-all", {1, true}},     {"write-all", {1, true}},     {"verify", {1, true}},
        {"read-pins", {1, true}},    {"write-pins", {1, true}},    {"verify-pins", {1, true}},
        {"read-events", {1, true}},  {"write-events", {1, true}},  {"verify-events", {1, true}},
        {"read-pin", {2, true}},     {"write-pin", {2, true}},     {"convert", {2, false}},
        {"version", {0, true}},      {"erase", {0, true}},         {"monitor", {0, true}},
        {"transparent", {0, true}},  {"ports", {0, false}},
        {"diff", {2, false}},        {"compare", {1, true}},
    };
    return table;
}

// Stands for a negative number given: -1 means "not given".
constexpr int kOutOfRange = -2;

// Gives an empty result for text that is not accepted as an integer, so callers test it before
// reading the number.
std::optional<int> toInt(const std::string& s) { return strictInteger(s); }

}  // namespace

// An unknown command gives false here; only parseCommandLine reports it as an error.
bool commandNeedsPort(const std::string& command) {
    auto it = commands().find(command);
    return it != commands().end() && it->second.needsPort;
}

ParseResult parseCommandLine(const std::vector<std::string>& given) {
    CliOptions o;
    auto fail = [](std::string e) { return ParseResult{std::nullopt, std::move(e)}; };
    // --option=value is --option value; glued[i] marks a value that came
    // after "=", which only an option with a value may take.
    std::vector<std::string> argv;
    // Grows in step with argv, one flag for each piece, so that one index serves both.
    std::vector<bool> glued;
    for (const std::string& a : given) {
        // Only the first "=" splits, so a value may contain more of them: --port=/dev/a=b becomes
        // --port and /dev/a=b. A file name such as x=1.dat has no leading "--" and stays whole.
        const auto eq = a.find('=');
        const bool split = a.starts_with("--") && eq != std::string::npos;
        argv.push_back(split ? a.substr(0, eq) : a);
        glued.push_back(false);
        if (split) {
            argv.push_back(a.substr(eq + 1));
            glued.push_back(true);
        }
    }
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // Remembers where the option stood: i moves on when a value is taken, and the check at the
        // end of the loop body compares the two.
        const std::size_t at = i;
        // Takes the next piece whatever it looks like, even with a leading dash, so "--module -3"
        // gets as far as the range check instead of failing as an unknown option. Moving i also
        // keeps the loop from reading the value again as an argument.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argv.size()) return std::nullopt;
            (void)name;
            return argv[++i];
        };
        // Returns the error text, or an empty string on success. out is written only after the
        // range check has passed.
        auto number = [&](const char* name, int lo, int hi, int& out) -> std::string {
            auto v = value(name);
            if (!v) return std::string(name) + " needs a value";
            auto n = toInt(*v);
            if (!n || *n < lo || *n > hi)
                return std::string(name) + ": '" + *v + "' is not a number from " + std::to_string(lo) +
                       " to " + std::to_string(hi);
            out = *n;
            return {};
        };
        std::string err;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--port") {
            auto v = value("--port");
            if (!v || v->empty()) return fail("--port needs a device path or \"sim\"");
            o.port = *v;
        } else if (a == "--baud") {
            // The wide range here only catches text and absurd numbers; the next test narrows it
            // to the three rates. 57600 passes the first and is refused by the second.
            if (!(err = number("--baud", 0, 1000000, o.baud)).empty()) return fail(err);
            if (o.baud != 9600 && o.baud != 19200 && o.baud != 38400)
                return fail("--baud must be 9600, 19200 or 38400");
        } else if (a == "--module" || a == "--xaddr") {
            // Any number here; the range, which depends on --base and
            // --tunnel, is checked once below with one wording.
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            // A negative number is stored as -2, because -1 would read as "not given" and select
            // the default. "--module -1" is thus refused by the range check further down.
            auto n = toInt(*v);
            if (!n) return fail(a + ": '" + *v + "' is not a number");
            (a == "--module" ? o.moduleShown : o.xaddrShown) = *n < 0 ? kOutOfRange : *n;
        } else if (a == "--base") {
            if (!(err = number("--base", 0, 1, o.base)).empty()) return fail(err);
        } else if (a == "--count") {
            if (!(err = number("--count", 1, 1000000, o.count)).empty()) return fail(err);
        } else if (a == "--seconds") {
            if (!(err = number("--seconds", 1, 1000000, o.seconds)).empty()) return fail(err);
        } else if (a == "--enable-map") {
            auto v = value("--enable-map");
            // A missing value and a value without a comma both end as npos, leave on and off empty
            // and get the same message. "9,4" gives on = 9 (inputs 0 and 3) and off = 4 (input 2).
            const auto comma = v ? v->find(',') : std::string::npos;
            std::optional<int> on, off;
            if (comma != std::string::npos) {
                on = toInt(v->substr(0, comma));
                off = toInt(v->substr(comma + 1));
            }
            if (!on || !off || *on < 0 || *on > 15 || *off < 0 || *off > 15)
                return fail("--enable-map needs ON,OFF, two numbers from 0 to 15 (bit k set: event input k enabled)");
            o.enableMap = std::make_pair(*on, *off);
        } else if (a == "--changes-from") {
            auto v = value("--changes-from");
            // An empty name must be refused here, since an empty changesFrom later means that the
            // option was not given, and a plain Write All would follow.
            if (!v || v->empty()) return fail("--changes-from needs the data file the board holds");
            o.changesFrom = *v;
        } else if (a == "--safety-copies") {
            auto v = value("--safety-copies");
            // Refused when empty for the same reason: the erase or write would go ahead without
            // the copy that was asked for.
            if (!v || v->empty()) return fail("--safety-copies needs a folder");
            o.safetyCopies = *v;
        } else if (a == "--tunnel") {
            o.tunnel = true;
        } else if (a == "--no-bidir") {
            o.noBidir = true;
        } else if (a == "--no-retry") {
            o.noRetry = true;
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--compact") {
            o.compact = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to match and falls through to the positional arguments,
            // where it names standard output.
            return fail("unknown option " + a);
        } else if (o.command.empty()) {
            // The first positional argument is the command and later ones are its arguments;
            // options may stand before, between or after them.
            o.command = a;
        } else {
            o.args.push_back(a);
        }
        // For --quiet=1 no branch took the "1", so i has not moved and the next piece is marked as
        // glued. Without this check the "1" would be taken as the command or as one of its
        // arguments.
        if (i == at && i + 1 < argv.size() && glued[i + 1]) return fail(a + " takes no value");
    }
    // Leaves before the command is checked, so --help works alone or beside an incomplete command.
    // A bad option has already failed in the loop.
    if (o.help || o.version) return {o, {}};
    if (o.command.empty()) return fail("no command given");
    auto it = commands().find(o.command);
    if (it == commands().end()) return fail("unknown command " + o.command);
    // The runner indexes args without checking their number, so it depends on this exact count.
    if (static_cast<int>(o.args.size()) != it->second.args)
        return fail(o.command + " takes " + std::to_string(it->second.args) + " argument(s)");
    if (it->second.needsPort && o.port.empty()) return fail(o.command + " needs --port");
    // Other commands would ignore the map silently, so giving it to read-all, for example, is an
    // error.
    if (o.enableMap && o.command != "write-all" && o.command != "write-events" && o.command != "verify" &&
        o.command != "verify-events" && o.command != "compare")
        return fail("--enable-map is for write-all, write-events, verify, verify-events and compare");
    if (!o.safetyCopies.empty() && o.command != "write-all" && o.command != "erase")
        return fail("--safety-copies goes with write-all and erase only");
    // --changes-from stands in for what the board holds: a copy of it would not be the board's.
    if (!o.safetyCopies.empty() && !o.changesFrom.empty())
        return fail("--safety-copies does not go with --changes-from (the board is not read)");
    if (!o.changesFrom.empty() && o.command != "write-all") return fail("--changes-from goes with write-all only");

    // Ranges that depend on the numbering base and on tunnelling.
    const int moduleMax = o.base + (o.tunnel ? 31 : 15);
    // With base 1 the modules run from 1 to 16, or to 32 with --tunnel; with base 0 from 0 to 15,
    // or to 31. The default needs no check, as it equals the base and is stored as address 0.
    const bool moduleGiven = o.moduleShown != -1;
    if (moduleGiven && (o.moduleShown < o.base || o.moduleShown > moduleMax))
        return fail("--module must be from " + std::to_string(o.base) + " to " + std::to_string(moduleMax) +
                    (o.tunnel ? std::string() : " (to " + std::to_string(o.base + 31) + " with --tunnel)"));
    // With base 1 this allows 1 to 96, stored as 0 to 95. A negative number given on the command
    // line arrives as -2 and fails the lower limit.
    if (o.xaddrShown != -1 && (o.xaddrShown < o.base || o.xaddrShown > o.base + 95))
        return fail("--xaddr must be from " + std::to_string(o.base) + " to " + std::to_string(o.base + 95));
    // The argument count was checked above, so args[0] exists. The runner converts the same text
    // again and subtracts the base without a check of its own: with base 1, pin 32 becomes index
    // 31.
    if (o.command == "read-pin" || o.command == "write-pin") {
        auto p = toInt(o.args[0]);
        if (!p || *p < o.base || *p > o.base + 31)
            return fail("pin must be from " + std::to_string(o.base) + " to " + std::to_string(o.base + 31));
    }
    return {o, {}};
}

// Returns a string literal, which lives as long as the program and must not be freed. Commands,
// defaults and ranges are written out by hand here, so a change to the table, the parser or the
// defaults in CliOptions has to be repeated in this text.
const char* usageText() {
    return R"(Usage: tarvexctl [options] COMMAND [ARGS]

Options:
  --port NAME      serial device path (/dev/ttyUSB0, a pty, ...) or "sim" for the
                   built-in simulated board
  --baud N         9600, 19200 (default) or 38400; always odd parity, 8 data bits, 1 stop bit
  --module N       module address as shown (default 1 with numbering from 1)
  --xaddr N        use eXtended addressing with this eXtended address (as shown)
  --tunnel         reach the board through a Corvan bus interface
  --no-bidir       start with "Bidirectional Comm." unticked
  --no-retry       send every request once: a missing or bad reply fails at once
  --base 0|1       numbering base (default 1)
  --yes            answer OK/Yes to questions (erase); without it questions are refused
  --quiet          no progress on stderr
  --compact        save data files in compact form
  --count N        monitor: stop after N monitor lines (the header does not count)
  --seconds N      monitor: stop after N seconds
  --enable-map ON,OFF
                   write-all, write-events: write this enable map of the event inputs;
                   verify, verify-events: compare the board's with it. ON and OFF are
                   0..15, bit k set = event input k enabled (1 = input 0, 8 = input 3).
                   compare: compare the board's with it.
                   Without it the board's enable map is left as it is and not compared
  --changes-from OLD.dat
                   write-all: the board holds OLD.dat; write only what differs
  --safety-copies DIR
                   write-all, erase: first read the board and keep what it held in
                   DIR/<address>-<ID>/<time>.dat (the newest 20 per board)

Commands:
  read-all OUT.dat          Read All, then save OUT.dat
  write-all IN.dat          load IN.dat, then Write All (with --changes-from OLD.dat:
                            only the items whose bytes differ from OLD.dat's)
  verify IN.dat             load IN.dat, then Verify All; the report on stdout
  read-pins OUT.dat         read all pins ("Read All Devices")
  write-pins IN.dat         write all pins
  verify-pins IN.dat        verify all pins
  read-events OUT.dat       read all event-control actions
  write-events IN.dat       write all event-control actions
  verify-events IN.dat      verify event control
  read-pin P OUT.dat        read one pin (P as shown)
  write-pin P IN.dat        write one pin
  convert IN.dat OUT.dat    load and save, no board
  version                   the board's firmware version and identification string
  erase                     erase the configuration memory (needs --yes)
  monitor                   the feedback monitor's lines on stdout
  transparent               Activate Transparent Mode on the bus interface
  ports                     the serial ports, with their descriptions and stable by-id names
  diff A.dat B.dat          every item that differs between two data files, with both values
  compare IN.dat            read the board (changing nothing) and list every item that
                            differs from IN.dat, with both values

Options take their value as --option VALUE or --option=VALUE. --help, --version.

OUT.dat "-" writes the data file to standard output. A save follows symbolic
links, keeps the file's permissions and refuses read-only files and anything
that is not a regular file.

Exit status: 0 success; 1 no answer, invalid reply or differences found;
2 usage error or unreadable/unwritable file; 130 interrupted.
diff and compare exit as diff does: 0 the same, 1 different, 2 trouble
(a file that cannot be read, a board that does not answer).
)";
}

}  // namespace tarvex::cli
