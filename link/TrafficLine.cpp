/*
 * Builds one log line from a frame: time stamp, arrow, hex bytes, then a fault note or a
 * description. trafficLine() leaves out the first and last byte, removes bit 7 from the rest and
 * hands the values to describeInterfaceData(), which passes tunnelled board frames on to
 * boardFrame(). An empty description means that the frame is not recognised, and the line then
 * ends after the hex. Nothing is kept from one call to the next.
 */
#include "TrafficLine.h"

#include "Frames.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tarvex {

namespace {

constexpr uint8_t kTunnel = 0;          // first data value of a tunnelled board frame
constexpr uint8_t kBoardAddressBase = 96;
constexpr uint8_t kTunnelPlain = 96;     // request without an eXtended address
constexpr uint8_t kTunnelExtended = 112;  // ... with one, which follows

// The board's command codes: a write code, its read code 16 higher.
const char* areaName(uint8_t code) {
    switch (code) {
    case 0: return "immediate command";
    case 96: return "write general item";
    case 112: return "read general item";
    case 97: return "write pin configuration";
    case 113: return "read pin configuration";
    case 65: return "write active pin configuration";
    case 81: return "read active pin configuration";
    case 98: return "write aspect configuration";
    case 114: return "read aspect configuration";
    case 99: return "write step";
    case 115: return "read step";
    case 100: return "write initial aspect and Event-On";
    case 116: return "read initial aspect and Event-On";
    case 101: return "write Event-Off";
    case 117: return "read Event-Off";
    case 102: return "write pin addresses";
    case 118: return "read pin addresses";
    default: return nullptr;
    }
}

std::string twoDigitHex(uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

// A board frame carried after "0, address + 96". A request goes on with 96
// (or 112 and the eXtended address) and the payload; a reply's own header
// is the board's matter, so a reply is only named.
std::string boardFrame(TrafficFrame::Direction direction, std::span<const uint8_t> v) {
    // The caller has checked that v holds at least two values and that v[1] is 96 or more, so this
    // cannot go negative: 99 is board 3.
    const int module = v[1] - kBoardAddressBase;
    if (direction == TrafficFrame::Direction::FromInterface) return "reply from board " + std::to_string(module);
    // The size tests come first so that v[2] and v[3] are read only when present. Example: 0, 99,
    // 112, 5, 115, 7 reads "to board 3.5: read step 7".
    const bool plain = v.size() >= 3 && v[2] == kTunnelPlain;
    const bool extended = v.size() >= 4 && v[2] == kTunnelExtended;
    if (!plain && !extended) {
        // Three command bytes after the address: a Pellam broadcast.
        if (v.size() == 5) return "Pellam broadcast, address group " + std::to_string(module);
        return {};
    }
    std::string text = "to board " + std::to_string(module);
    if (extended) text += "." + std::to_string(v[3]);
    const std::size_t first = extended ? 4 : 3;
    if (v.size() == first) return text + ": empty request";
    const uint8_t code = v[first];
    const char* area = areaName(code);
    text += ": ";
    text += area ? area : "command " + std::to_string(code);
    // Only a listed code other than 0 shows the value after it; an unlisted code shows just its
    // own number.
    if (area && code != 0 && v.size() > first + 1) text += " " + std::to_string(v[first + 1]);
    return text;
}

}  // namespace

std::string describeInterfaceData(TrafficFrame::Direction direction, std::span<const uint8_t> v) {
    const bool out = direction == TrafficFrame::Direction::ToInterface;
    if (v.size() >= 2 && v[0] == kTunnel && v[1] >= kBoardAddressBase) return boardFrame(direction, v);
    if (out) {
        if (v.empty()) return "poll";
        if (v.size() == 2 && v[0] == 1 && v[1] == 2) return "ask the bus protocol version";
        if (v.size() == 2 && v[0] == 1 && v[1] == 10) return "ask the interface type";
        if (v.size() == 3 && v[0] == 1 && v[1] == 5 && v[2] == 16) return "switch to Transparent Mode";
        return {};
    }
    // An answer is recognised by the two values its request carried, now followed by data; the
    // exact size also guards the reads of v[2] to v[4].
    if (v.size() == 4 && v[0] == 1 && v[1] == 2)
        return "bus protocol version " + versionText(octalDigitsVersion(v[2], v[3]));
    if (v.size() == 5 && v[0] == 1 && v[1] == 10)
        return "interface type " + std::to_string(v[2]) + ", version " + versionText(octalDigitsVersion(v[3], v[4]));
    return "answer (" + std::to_string(v.size()) + (v.size() == 1 ? " data byte)" : " data bytes)");
}

std::string trafficLine(const TrafficFrame& frame, const std::string& timeStamp) {
    const bool out = frame.direction == TrafficFrame::Direction::ToInterface;
    std::string line = timeStamp + (out ? " \u2192 " : " \u2190 ");
    if (frame.bytes.empty()) return line + " no answer";
    for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
        if (i) line += ' ';
        line += twoDigitHex(frame.bytes[i]);
    }
    // A faulty frame returns here with its bytes shown but not interpreted, since damaged values
    // could match a description that does not apply.
    switch (frame.status) {
    case TrafficFrame::Status::BadCheck: return line + "  !! bad check byte";
    case TrafficFrame::Status::TooLong: return line + "  !! longer than an answer can be";
    case TrafficFrame::Status::Incomplete: return line + "  !! cut short";
    case TrafficFrame::Status::Good: break;
    }
    // Data values: between the header and the check byte, bit 7 removed.
    std::vector<uint8_t> values;
    // A frame of one or two bytes leaves no values, which is how a sent 28 D8 becomes "poll"; 2A
    // 81 82 D3 leaves 1 and 2.
    for (std::size_t i = 1; i + 1 < frame.bytes.size(); ++i) values.push_back(frame.bytes[i] & 0x7F);
    const std::string what = describeInterfaceData(frame.direction, values);
    return what.empty() ? line : line + "  " + what;
}

std::string localTimeStamp() {
    using namespace std::chrono;
    // One clock reading supplies both the seconds and the milliseconds; two readings could fall on
    // either side of a second's end and show a time almost a second off.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, int(ms));
    return text;
}

}  // namespace tarvex
