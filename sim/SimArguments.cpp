#include "SimArguments.h"

#include <charconv>

namespace tarvex::sim {

const char* simUsage() {
    return "usage: tarvex-sim --link PATH [--module N] [--interface kv1|kv2|brenn|other|none]\n"
           "                  [--protocol VERSION] [--interface-version VERSION] [--pace] [--baud N]\n"
           "                  [--fault SPEC]... [--event INPUT:on|off]... [--log FILE] [--factory]\n"
           "Serves a simulated Tarvex board on a pseudo-terminal; PATH becomes a symlink to it.\n"
           "VERSION is four octal digits (3200 = 3.200). SPEC: ";
}

namespace {

bool toInt(const std::string& text, int& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

bool octalVersion(const std::string& text, int& value) {
    uint8_t hi = 0, lo = 0;
    return toInt(text, value) && encodeOctalVersion(value, hi, lo);
}

}  // namespace

std::optional<SimArguments> parseSimArguments(std::span<const std::string> args, std::string& error) {
    SimArguments out;
    std::optional<InterfaceKind> kind;
    int protocol = InterfaceConfig{}.protocolVersion;
    std::optional<int> interfaceVersion;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--link") {
            if (!value(out.linkPath)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(out.logPath)) return std::nullopt;
        } else if (a == "--module") {
            if (!value(v)) return std::nullopt;
            if (!toInt(v, out.line.moduleAddress) || out.line.moduleAddress < 0 || out.line.moduleAddress > 31) {
                error = "--module needs a number 0..31, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--interface") {
            if (!value(v)) return std::nullopt;
            if (v == "kv1") kind = InterfaceKind::Kv1;
            else if (v == "kv2") kind = InterfaceKind::Kv2;
            else if (v == "brenn") kind = InterfaceKind::Brenn;
            else if (v == "other") kind = InterfaceKind::Unsupported;
            else if (v == "none") kind.reset();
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
            auto plan = parseFaultSpec(v, error);
            if (!plan) return std::nullopt;
            out.line.faults.faults.insert(out.line.faults.faults.end(), plan->faults.begin(), plan->faults.end());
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
    if (out.linkPath.empty()) {
        error = "--link PATH is required";
        return std::nullopt;
    }
    if (kind) {
        InterfaceConfig ic;
        ic.kind = *kind;
        ic.protocolVersion = protocol;
        if (interfaceVersion) ic.interfaceVersion = *interfaceVersion;
        out.line.busInterface = ic;
    } else if (out.line.moduleAddress > 15) {
        error = "--module above 15 needs a bus interface (the direct link addresses 0..15)";
        return std::nullopt;
    }
    return out;
}

}  // namespace tarvex::sim
