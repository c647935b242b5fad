/*
 * Turns a BoardMemory into line-based text and back, and loads or stores that text on disk. Writer
 * and parser share the header line and the order of numbers in each record, so a change on one
 * side needs the same change on the other. The parser starts from the factory defaults and
 * overwrites what the records name; whatever a file leaves out keeps its default. Reading passes
 * the whole file to the parser, and writing goes through a temporary file that is renamed into
 * place.
 */
#include "BoardMemoryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace tarvex::sim {

namespace {

constexpr const char* kHeader = "TarvexSimBoardMemory 1";

// The count goes first so that the parser can compare it with the number of values left on the
// line. Bytes 7 and 9 become " 2 7 9", an empty vector " 0".
void appendBytes(std::string& out, const std::vector<uint8_t>& bytes) {
    out += " " + std::to_string(bytes.size());
    for (uint8_t b : bytes) out += " " + std::to_string(b);
}

}  // namespace

std::string boardMemoryText(const BoardMemory& m) {
    std::string out = std::string(kHeader) + "\n";
    for (int item = 0; item < kGeneralItemCount; ++item) {
        // The parser refuses item numbers that have no length, so writing one would make the whole
        // file unreadable.
        if (!generalItemLength(item)) continue;
        out += "general " + std::to_string(item);
        appendBytes(out, m.general[std::size_t(item)]);
        out += "\n";
    }
    for (int p = 0; p < kPinCount; ++p) {
        const PinMemory& pin = m.pins[std::size_t(p)];
        const std::string n = std::to_string(p);
        // No counts are needed here because the arrays have fixed sizes: 1 + 2 + 4 + 4 + 3 gives
        // the 14 values the parser insists on.
        out += "pin " + n + " " + std::to_string(pin.aspectConfig) + " " + std::to_string(pin.initByte);
        for (uint8_t b : pin.eventOn) out += " " + std::to_string(b);
        for (uint8_t b : pin.eventOff) out += " " + std::to_string(b);
        for (uint8_t b : pin.addressConfig) out += " " + std::to_string(b);
        out += "\nconfig " + n;
        appendBytes(out, pin.permanentConfig);
        out += "\nactive " + n;
        appendBytes(out, pin.activeConfig);
        out += "\n";
        for (int a = 0; a < kAspectCount; ++a) {
            for (int s = 0; s < kStepCount; ++s) {
                const StepBytes& step = pin.steps[std::size_t(a)][std::size_t(s)];
                // A skipped step reads back as whatever the factory defaults hold there, so
                // leaving out zero steps relies on those defaults being zero too.
                if (step == StepBytes{}) continue;
                out += "step " + n + " " + std::to_string(a) + " " + std::to_string(s);
                for (uint8_t b : step) out += " " + std::to_string(b);
                out += "\n";
            }
        }
    }
    return out;
}

std::optional<BoardMemory> parseBoardMemoryText(const std::string& text, std::string& error) {
    BoardMemory m = BoardMemory::factoryDefaults();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference, so the message names the line being read at the moment of
    // failure.
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            // The comparison is exact; even a carriage return at the end of the line makes it
            // fail.
            if (line != kHeader) return bad("not a tarvex-sim board memory file");
            continue;
        }
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;  // an empty line
        std::vector<long> v;
        std::string w;
        while (words >> w) {
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an old value
            // would condemn a good number.
            errno = 0;
            const long n = std::strtol(w.c_str(), &end, 10);
            // A word without digits leaves end at its start, and "12x" leaves end at the x. The
            // limit of 255 is what lets the casts to uint8_t below keep their value.
            if (end == w.c_str() || *end != '\0' || errno != 0 || n < 0 || n > 255)
                return bad("\"" + w + "\" is not a number 0..255");
            v.push_back(n);
        }
        auto byteList = [&](std::size_t from, std::vector<uint8_t>& outBytes, std::size_t max) {
            // The size test comes first, or the subtraction could wrap around. With from = 1,
            // "config 4 3 1 64 8" has v[1] = 3 and 5 - 1 - 1 = 3 values after it, so it fits. On a
            // mismatch outBytes stays as it was.
            if (v.size() <= from || std::size_t(v[from]) != v.size() - from - 1 || std::size_t(v[from]) > max)
                return false;
            outBytes.assign(v.begin() + long(from) + 1, v.end());
            return true;
        };
        const auto pinOk = [&] { return !v.empty() && v[0] < kPinCount; };
        if (kind == "general") {
            if (v.empty() || v[0] >= kGeneralItemCount || !generalItemLength(int(v[0]))) return bad("no such general item");
            // Only the identification string may be shorter than its item.
            const auto length = std::size_t(*generalItemLength(int(v[0])));
            // byteList only sets the upper limit; the size test after it demands the exact length
            // from the items that may not be shorter.
            if (!byteList(1, m.general[std::size_t(v[0])], length) ||
                (v[0] != kItemIdString && m.general[std::size_t(v[0])].size() != length))
                return bad("wrong number of bytes");
        } else if (kind == "pin") {
            if (v.size() != 14 || !pinOk()) return bad("a pin record has a pin 0..31 and 13 bytes");
            PinMemory& pin = m.pins[std::size_t(v[0])];
            pin.aspectConfig = uint8_t(v[1]);
            pin.initByte = uint8_t(v[2]);
            // Same order as the writer: values 3..6 are eventOn, 7..10 eventOff and 11..13
            // addressConfig.
            for (std::size_t k = 0; k < 4; ++k) {
                pin.eventOn[k] = uint8_t(v[3 + k]);
                pin.eventOff[k] = uint8_t(v[7 + k]);
            }
            for (std::size_t k = 0; k < 3; ++k) pin.addressConfig[k] = uint8_t(v[11 + k]);
        } else if (kind == "config" || kind == "active") {
            if (!pinOk()) return bad("no such pin");
            PinMemory& pin = m.pins[std::size_t(v[0])];
            // The longest configuration block a request can carry.
            if (!byteList(1, kind == "config" ? pin.permanentConfig : pin.activeConfig, 15) ||
                (kind == "config" ? pin.permanentConfig : pin.activeConfig).empty())
                return bad("wrong number of bytes");
        } else if (kind == "step") {
            // The size test has to stay first, since it guards the reads of v[1] and v[2]; the
            // range tests guard the array indexes below.
            if (v.size() != 8 || !pinOk() || v[1] >= kAspectCount || v[2] >= kStepCount)
                return bad("a step record has pin, aspect, step and 5 bytes");
            StepBytes& step = m.pins[std::size_t(v[0])].steps[std::size_t(v[1])][std::size_t(v[2])];
            for (std::size_t k = 0; k < step.size(); ++k) step[k] = uint8_t(v[3 + k]);
        } else {
            return bad("unknown record \"" + kind + "\"");
        }
    }
    // Without a single line the header test never ran. A file with just the header is accepted and
    // gives the factory defaults.
    if (number == 0) return bad("empty file");
    return m;
}

std::optional<BoardMemory> readBoardMemoryFile(const std::string& path, bool& missing, std::string& error) {
    missing = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno has to be looked at before another call can change it. A missing folder on the way
        // to the file also counts as missing.
        if (errno == ENOENT) {
            missing = true;
            return std::nullopt;
        }
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    auto m = parseBoardMemoryText(all.str(), error);
    if (!m) error = path + ", " + error;
    return m;
}

bool writeBoardMemoryFile(const std::string& path, const BoardMemory& memory, std::string& error) {
    const std::string temp = path + ".new";
    const std::string text = boardMemoryText(memory);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It stands
    // before ok in the expression so that the file is closed even after a failed write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The message is built before remove, which may overwrite errno.
        error = path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
    }
    return ok;
}

}  // namespace tarvex::sim
