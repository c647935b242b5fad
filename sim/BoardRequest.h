#pragma once
// One board request and its reply with the framing taken off, so that the
// direct link and the bus-interface tunnel reach the same board logic.

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvex::sim {

struct BoardRequest {
    int module = 0;
    bool wantsReply = false;
    std::optional<uint8_t> extendedAddress;  // present when the request carried one
    std::vector<uint8_t> payload;            // 7-bit values
};

struct BoardReply {
    std::optional<uint8_t> extendedAddress;  // echoed when the request carried one
    std::vector<uint8_t> data;               // 7-bit values, at most 15

    // Header as a 7-bit value: bits 5 and 6 always, bit 4 for the eXtended
    // address byte, bits 0..3 the data count.
    uint8_t header() const {
        return uint8_t(0x60 | (extendedAddress ? 0x10 : 0) | (data.size() & 0x0F));
    }
};

}  // namespace tarvex::sim
