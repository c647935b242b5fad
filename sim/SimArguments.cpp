/*
 * Turns the command line into a SimArguments or a message for the user. A first pass splits
 * --option=value into two entries, and a second walks the entries and checks each value by itself.
 * Checks that need several options together, such as module numbers against base and interface,
 * wait until the loop is done, so options may come in any order. Module addresses stay in the
 * user's numbering until then and are stored counted from 0; boardStatePath adds the base back for
 * file names.
 */
#include "SimArguments.h"

#include <algorithm>
#include <charconv>

namespace tarvex::sim {

// The text ends after "SPEC: " without a newline, so whatever is printed next continues that line.
const char* simUsage() {
    return "usage: tarvex-sim --link PATH [options]\n"
           "Serves a simulated Tarvex board on a pseudo-terminal; PATH becomes a symlink to it.\n"
           "It prints READY /dev/pts/N once PATH is there and runs until SIGTERM or Ctrl-C.\n"
           "\n"
           "  --module N[,N...]     the board's module address as shown (default 1; 1..16, or 1..32\n"
           "                        behind a bus interface), numbered as --base says; several\n"
           "                        (repeated or comma-separated) put one board at each address\n"
           "  --base 0|1            numbering base of --module (default 1, as in tarvexctl)\n"
           "  --interface KIND      a Corvan bus interface in front: kv1, kv2, brenn, other or none\n"
           "  --protocol VERSION    the bus system's protocol version (default 3200)\n"
           "  --interface-version VERSION\n"
           "  --pace                every byte takes 11 bit times at --baud\n"
           "  --baud N              bit rate for --pace (default 19200)\n"
           "  --fault SPEC          line faults, several allowed or comma-separated;\n"
           "                        SPEC@N: silent or drop faults of the board at module N alone\n"
           "  --event INPUT:on|off  an event input (0..3) switched at start, reported by the first polls\n"
           "  --factory             a board straight from the factory instead of the demo board\n"
           "  --state FILE          keep the board's memory in FILE: read at start when it exists,\n"
           "                        written when the simulator ends; with several boards FILE is a\n"
           "                        folder that keeps one file per board (module-N.state)\n"
           "  --log FILE            the frame log into FILE instead of stderr\n"
           "  --help, --version\n"
           "Options take their value as --option VALUE or --option=VALUE.\n"
           "VERSION is four octal digits (3200 = 3.200). SPEC: ";
}

namespace {

// The whole text has to be a number: "", "+3" and "12x" fail, while "-3" passes and is left to the
// caller's range check. value may be changed even on failure, as "12x" stores 12.
bool toInt(const std::string& text, int& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// Only the verdict of encodeOctalVersion is used; the two bytes are dropped. value keeps the
// digits as read in decimal, so "3200" is stored as 3200.
bool octalVersion(const std::string& text, int& value) {
    uint8_t hi = 0, lo = 0;
    return toInt(text, value) && encodeOctalVersion(value, hi, lo);
}

}  // namespace

std::optional<SimArguments> parseSimArguments(std::span<const std::string> given, std::string& error) {
    SimArguments out;
    // --option=value is --option value; a value glued to an option that takes
    // none is refused below.
    std::vector<std::string> args;
    // Runs parallel to args, so both must grow together. "--base=0" becomes "--base" and "0",
    // marked false and true.
    std::vector<bool> glued;
    for (const std::string& a : given) {
        // Only the first equals sign splits, so "--link=a=b" gives the path "a=b".
        const auto eq = a.find('=');
        if (a.starts_with("--") && eq != std::string::npos) {
            args.push_back(a.substr(0, eq));
            glued.push_back(false);
            args.push_back(a.substr(eq + 1));
            glued.push_back(true);
        } else {
            args.push_back(a);
            glued.push_back(false);
        }
    }
    // GCC 12 takes an optional enum here for uninitialised; a flag beside it is plain.
    InterfaceKind kindValue = InterfaceKind::Kv1;
    bool kind = false;
    int protocol = InterfaceConfig{}.protocolVersion;
    // Stays empty unless the option is given, so that the default in InterfaceConfig survives.
    std::optional<int> interfaceVersion;
    // The module addresses as tarvexctl and the window show them.
    std::vector<int> modulesShown;
    // Held back with the address as typed, because --base and --module may still follow.
    std::vector<std::pair<int, FaultPlan>> boardFaultsShown;
    int base = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Moves i past the value so that the loop does not take it for an option. Whatever
            // comes next is accepted, even a word that starts with dashes.
            v = args[++i];
            return true;
        };
        std::string v;
        // Normally value() has already consumed a glued entry. One gets here after "--link --x=y",
        // where "--x" became the path and "y" is left over.
        if (glued[i]) {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
        // Looks ahead because a flag never calls value() and would leave its glued value to the
        // less helpful message above.
        const bool takesGlued = i + 1 < args.size() && glued[i + 1];
        if (takesGlued && (a == "--pace" || a == "--factory" || a == "--help" || a == "--version")) {
            error = a + " takes no value";
            return std::nullopt;
        }
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--link") {
            if (!value(out.linkPath)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(out.logPath)) return std::nullopt;
        } else if (a == "--state") {
            if (!value(out.statePath)) return std::nullopt;
        } else if (a == "--module") {
            if (!value(v)) return std::nullopt;
            std::size_t from = 0;
            // One pass for each part of the list. "1,,2" or a trailing comma gives an empty part,
            // which toInt refuses.
            for (;;) {
                const std::size_t comma = v.find(',', from);
                const std::string part = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                int n = 0;
                if (!toInt(part, n)) {
                    error = "--module: '" + part + "' is not a number";
                    return std::nullopt;
                }
                // The list lasts over the whole command line, so "--module 1,2 --module 2" is
                // refused too. Numbers are compared, not text: "01" repeats "1".
                for (int m : modulesShown)
                    if (m == n) {
                        error = "--module " + part + " is given twice";
                        return std::nullopt;
                    }
                modulesShown.push_back(n);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (a == "--base") {
            if (!value(v)) return std::nullopt;
            if (v != "0" && v != "1") {
                error = "--base must be 0 or 1, not \"" + v + "\"";
                return std::nullopt;
            }
            base = v == "1" ? 1 : 0;
        } else if (a == "--interface") {
            if (!value(v)) return std::nullopt;
            // kindValue counts only while kind is true. A later "none" clears the flag, so the
            // last --interface decides.
            if (v == "kv1") { kindValue = InterfaceKind::Kv1; kind = true; }
            else if (v == "kv2") { kindValue = InterfaceKind::Kv2; kind = true; }
            else if (v == "brenn") { kindValue = InterfaceKind::Brenn; kind = true; }
            else if (v == "other") { kindValue = InterfaceKind::Unsupported; kind = true; }
            else if (v == "none") kind = false;
            else {
                error = "--interface takes kv1, kv2, brenn, other or none, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--protocol" || a == "--interface-version") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            if (!octalVersion(v, n)) {
                error = a + " needs four octal digits such as 3200, not \"" + v + "\"";
                return std::nullopt;
            }
            if (a == "--protocol") protocol = n;
            else interfaceVersion = n;
        } else if (a == "--pace") {
            out.line.pace = true;
        } else if (a == "--baud") {
            if (!value(v)) return std::nullopt;
            if (!toInt(v, out.line.baud) || out.line.baud < 300 || out.line.baud > 1000000) {
                error = "--baud needs a bit rate such as 19200, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--fault") {
            if (!value(v)) return std::nullopt;
            // Without an @ the position is npos and substr keeps the whole spec. With one, the
            // address applies to every fault before it: "silent,drop:2@3" puts both on module 3.
            const auto at = v.rfind('@');
            auto plan = parseFaultSpec(v.substr(0, at), error);
            if (!plan) return std::nullopt;
            if (at != std::string::npos) {
                int n = 0;
                if (!toInt(v.substr(at + 1), n)) {
                    error = "--fault " + v + ": after @ comes a module address, not \"" + v.substr(at + 1) + "\"";
                    return std::nullopt;
                }
                for (const Fault& f : plan->faults)
                    if (f.kind != FaultKind::Silent && f.kind != FaultKind::DropReply) {
                        error = "--fault " + v + ": only silent and drop faults can apply to one board";
                        return std::nullopt;
                    }
                boardFaultsShown.emplace_back(n, *plan);
            } else {
                // Appends, so repeated --fault options add up instead of replacing each other.
                out.line.faults.faults.insert(out.line.faults.faults.end(), plan->faults.begin(), plan->faults.end());
            }
        } else if (a == "--event") {
            if (!value(v)) return std::nullopt;
            const auto colon = v.find(':');
            int input = -1;
            const std::string level = colon == std::string::npos ? std::string() : v.substr(colon + 1);
            if (colon == std::string::npos || !toInt(v.substr(0, colon), input) || input < 0 || input > 3 ||
                (level != "on" && level != "off")) {
                error = "--event takes INPUT:on or INPUT:off with INPUT 0..3, not \"" + v + "\"";
                return std::nullopt;
            }
            out.inputEvents.emplace_back(input, level == "on");
        } else if (a == "--factory") {
            out.factoryBoard = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    out.base = base;
    // Comes before --link is demanded, so --help works alone, but after the loop, so a malformed
    // option beside it is still an error.
    if (out.help || out.version) return out;
    if (out.linkPath.empty()) {
        error = "--link PATH is required";
        return std::nullopt;
    }
    // With base 1 the highest address is 16, or 32 behind an interface; with base 0 it is 15 or
    // 31.
    const int max = base + (kind ? 31 : 15);
    auto inRange = [&](int shown) {
        if (shown >= base && shown <= max) return true;
        error = "--module must be from " + std::to_string(base) + " to " + std::to_string(max) +
                (kind ? std::string() : " (to " + std::to_string(base + 31) + " with --interface)");
        return false;
    };
    for (int shown : modulesShown)
        if (!inRange(shown)) return std::nullopt;
    // A single address leaves modules empty, and without --module the default address stays.
    // Several addresses fill modules as well, with the first also in moduleAddress; boardStatePath
    // tells the two cases apart by the size of modules.
    if (modulesShown.size() == 1) out.line.moduleAddress = modulesShown.front() - base;
    if (modulesShown.size() > 1) {
        out.line.moduleAddress = modulesShown.front() - base;
        for (int shown : modulesShown) out.line.modules.push_back(shown - base);
    }
    for (auto& [shown, plan] : boardFaultsShown) {
        // Needs the module addresses stored above, so this loop cannot move before them. A fault
        // for an address that no board answers is reported instead of being silently ignored.
        const std::vector<int> served = lineModules(out.line);
        if (std::find(served.begin(), served.end(), shown - base) == served.end()) {
            error = "--fault ...@" + std::to_string(shown) + ": no board is served at module " + std::to_string(shown);
            return std::nullopt;
        }
        // Boards are keyed from 0: with base 1, "silent:4@2" and "drop:1@2" both end up under key
        // 1.
        auto& faults = out.line.boardFaults[shown - base].faults;
        faults.insert(faults.end(), plan.faults.begin(), plan.faults.end());
    }
    // Without an interface the two version options are checked for their form but have no further
    // effect.
    if (kind) {
        InterfaceConfig ic;
        ic.kind = kindValue;
        ic.protocolVersion = protocol;
        if (interfaceVersion) ic.interfaceVersion = *interfaceVersion;
        out.line.busInterface = ic;
    }
    return out;
}

// board is an index into modules, in the order the addresses were given. With modules 0 and 4,
// base 1 and the folder "s", board 1 gives "s/module-5.state". With one board the path is used as
// it is, and without --state the result is empty.
std::string boardStatePath(const SimArguments& arguments, std::size_t board) {
    if (arguments.statePath.empty() || arguments.line.modules.size() <= 1) return arguments.statePath;
    // at() throws when board is beyond the list, so a wrong index cannot name another board's
    // file.
    const int shown = arguments.line.modules.at(board) + arguments.base;
    return arguments.statePath + "/module-" + std::to_string(shown) + ".state";
}

}  // namespace tarvex::sim
