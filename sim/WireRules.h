#pragma once
// The few wire rules the simulated board and interface need, written here on
// their own rather than taken from the link layer: a simulator that shares the
// tool's framing code would agree with the tool's mistakes.

#include <cstdint>
#include <span>
#include <vector>

namespace tarvex::sim {

inline constexpr int kPinCount = 32;
inline constexpr int kMaxDataBytes = 15;

// Check byte for the bytes before it: their 7-bit values plus the check's own
// 7-bit value come to a multiple of 128, bit 7 of the check is always set.
inline uint8_t checkByteFor(std::span<const uint8_t> earlier) {
    unsigned sum = 0;
    for (uint8_t b : earlier) sum += b;
    return uint8_t(((256 - (sum % 256)) % 256) | 0x80);
}

// What a receiver tests: the 7-bit values of the whole frame add up to a
// multiple of 128.
inline bool sevenBitSumValid(std::span<const uint8_t> frame) {
    unsigned sum = 0;
    for (uint8_t b : frame) sum += b & 0x7F;
    return sum % 128 == 0;
}

inline void appendCheckByte(std::vector<uint8_t>& frame) { frame.push_back(checkByteFor(frame)); }

constexpr uint8_t moduleAddressByte(int module) { return uint8_t(module * 4 + 3); }

// Corvan interface frame header for a data length, as the tool also writes it.
constexpr uint8_t interfaceHeaderFor(int length, int toggle) {
    const uint8_t t = uint8_t(toggle ? 0x40 : 0);
    if (length <= 7) return uint8_t(0x28 + length + t);
    if (length <= 15) return uint8_t(length - 8 + t);
    return uint8_t(length + t);
}

// Data length a header announces (0..23); bit 6 is the toggle.
constexpr int interfaceLengthOf(uint8_t header) {
    if (header & 0x08) return header & 0x07;
    return 8 + (header & 0x07) + ((header & 0x10) ? 8 : 0);
}

}  // namespace tarvex::sim
