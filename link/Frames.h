#pragma once
// Pure rules of the wire formats: the check byte shared by every frame the
// tool writes, the bus-interface header coding, and the hexadecimal forms of
// the reply display and the traffic log. The simulated board uses them too.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvex {

inline constexpr int kMaxPayload = 15;         // board request/reply data bytes
inline constexpr int kMaxInterfaceData = 19;   // interface frame data bytes
inline constexpr std::array<uint8_t, 9> kLinkSyncBurst = {0x00, 0x00, 0x00, 0xFF, 0xFF,
                                                          0xFF, 0xAA, 0xAA, 0xAA};

// 256 minus the sum of the bytes as written, modulo 256, bit 7 forced on, so
// that the 7-bit values of a whole frame add up to a multiple of 128.
uint8_t checkByte(std::span<const uint8_t> earlierBytes);

// True when the 7-bit values of the frame (check byte included) add up to a
// multiple of 128: the test every receiver applies.
bool frameSumValid(std::span<const uint8_t> frame);

// Address byte of a board on the direct link, without the sequence bit.
constexpr uint8_t boardAddressByte(int moduleAddress) { return uint8_t(moduleAddress * 4 + 3); }

// Direct-link request: [sequence + address], header, [0x80 + ext], payload, check.
// Values must already be in range (the exchange checks them).
std::vector<uint8_t> directRequestFrame(uint8_t linkSequence, int moduleAddress, bool bidirectional,
                                        bool extended, int extendedAddress,
                                        std::span<const int> payload);

// The three-byte frame that resets the board's sequence bit after the burst.
std::array<uint8_t, 3> resetFrame(int moduleAddress);

// Bus-interface header for data length L and toggle t (0 or 1).
uint8_t interfaceHeader(int length, int toggle);
// Data length a received interface header announces (0..23); bit 6 (toggle) ignored.
int interfaceDataLength(uint8_t header);
// Whole interface frame: header, 0x80 + each value, check byte.
std::vector<uint8_t> interfaceFrame(std::span<const int> data, int toggle);

// Pellam broadcast frame on the direct link: A, 0x80+C, 0x80+O, 0x80+P, check.
std::array<uint8_t, 5> pellamFrame(int addressByte, int command, int output, int parameter);

// Upper-case hexadecimal without leading zeros ("0" for zero).
std::string hexText(unsigned value);
// "[57] [64] [70] [8]": the reply display.
std::string bracketedHex(std::span<const uint8_t> bytes);

// Bus-system and interface versions: each answer byte carries two octal digits.
constexpr int octalDigitsVersion(uint8_t high, uint8_t low) {
    return (high / 8) * 1000 + (high % 8) * 100 + (low / 8) * 10 + (low % 8);
}
// 3177 -> "3.177", 3005 -> "3.5" (the remainder without leading zeros).
std::string versionText(int version);

}  // namespace tarvex
