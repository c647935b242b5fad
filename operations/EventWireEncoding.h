#pragma once
// Event-control bytes on the wire. An event byte names its input in the upper
// four bits so that the board (and the tool) can tell a byte that belongs to
// another input from a real action; 15 in the lower bits is "no action".

#include <array>
#include <cstdint>

namespace tarvex::wire {

inline constexpr int kEnableMapItem = 11;  // general item of the initial enable map
inline constexpr int kEnableMapReplyCount = 4;

// action -1 = none.
inline constexpr int encodeEventByte(int input, int action) {
    return 16 * input + (action == -1 ? 15 : action);
}
inline constexpr int decodeEventByte(int input, int byte) {
    if (byte / 16 != input) return -1;
    int low = byte % 16;
    return low == 15 ? -1 : low;
}

// Eight CheckInitEE boxes: 0..3 ON enable of inputs 0..3, 4..7 OFF enable.
using EnableMap = std::array<bool, 8>;

struct EnableMasks {
    int on = 15;
    int off = 15;
    friend bool operator==(const EnableMasks&, const EnableMasks&) = default;
};

// A set bit means "not enabled" on the board.
inline constexpr EnableMasks encodeEnableMap(const EnableMap& map) {
    EnableMasks m{0, 0};
    for (int k = 0; k < 4; ++k) {
        if (!map[static_cast<std::size_t>(k)]) m.on |= 1 << k;
        if (!map[static_cast<std::size_t>(4 + k)]) m.off |= 1 << k;
    }
    return m;
}
inline constexpr EnableMap decodeEnableMasks(int onMask, int offMask) {
    EnableMap map{};
    for (int k = 0; k < 4; ++k) {
        map[static_cast<std::size_t>(k)] = ((onMask >> k) & 1) == 0;
        map[static_cast<std::size_t>(4 + k)] = ((offMask >> k) & 1) == 0;
    }
    return map;
}

}  // namespace tarvex::wire
