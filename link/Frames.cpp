/*
 * Builds the frames the link writes and the text forms of bytes and versions. Each builder puts
 * the address or header byte first, sets bit 7 on the values after it and closes with a check over
 * the bytes before. The functions keep no state, so the caller supplies the sequence bit or toggle
 * and checks ranges first.
 */
#include "Frames.h"

namespace tarvex {

uint8_t checkByte(std::span<const uint8_t> earlierBytes) {
    unsigned sum = 0;
    for (uint8_t b : earlierBytes) sum += b;
    // Bytes 0x03 and 0xC0 sum to 195, leaving 61 (0x3D), sent as 0xBD.
    unsigned check = (256 - (sum % 256)) % 256;
    return uint8_t(check | 0x80);
}

bool frameSumValid(std::span<const uint8_t> frame) {
    unsigned sum = 0;
    for (uint8_t b : frame) sum += b & 0x7F;
    return sum % 128 == 0;
}

std::vector<uint8_t> directRequestFrame(uint8_t linkSequence, int moduleAddress, bool bidirectional,
                                        bool extended, int extendedAddress,
                                        std::span<const int> payload) {
    std::vector<uint8_t> f;
    f.reserve(payload.size() + 4);
    f.push_back(uint8_t(linkSequence + boardAddressByte(moduleAddress)));
    // The length fills the low four bits; a sixteenth value would carry into the extended flag.
    f.push_back(uint8_t(0x80 + 0x40 + (bidirectional ? 0x20 : 0) + (extended ? 0x10 : 0) +
                        int(payload.size())));
    if (extended) f.push_back(uint8_t(0x80 + extendedAddress));
    for (int v : payload) f.push_back(uint8_t(0x80 + v));
    f.push_back(checkByte(f));
    return f;
}

std::array<uint8_t, 3> resetFrame(int moduleAddress) {
    const uint8_t b1 = boardAddressByte(moduleAddress);
    // The last byte is the check in closed form: the sum is 0x180, and bit 7 stays set up to
    // module 15.
    return {b1, 0xC0, uint8_t(0xC0 - b1)};
}

uint8_t interfaceHeader(int length, int toggle) {
    const int t = toggle ? 0x40 : 0;
    // Bit 3 marks the short form: lengths 5, 10 and 19 give 0x2D, 0x02 and 0x13, which
    // interfaceDataLength() reverses.
    if (length <= 7) return uint8_t(0x28 + length + t);
    if (length <= 15) return uint8_t(length - 8 + t);
    return uint8_t(length + t);
}

int interfaceDataLength(uint8_t header) {
    if (header & 0x08) return header & 7;
    return 8 + (header & 7) + ((header & 0x10) ? 8 : 0);
}

std::vector<uint8_t> interfaceFrame(std::span<const int> data, int toggle) {
    std::vector<uint8_t> f;
    f.reserve(data.size() + 2);
    f.push_back(interfaceHeader(int(data.size()), toggle));
    for (int v : data) f.push_back(uint8_t(0x80 + v));
    f.push_back(checkByte(f));
    return f;
}

std::array<uint8_t, 5> pellamFrame(int addressByte, int command, int output, int parameter) {
    std::array<uint8_t, 5> f{uint8_t(addressByte), uint8_t(0x80 + command), uint8_t(0x80 + output),
                             uint8_t(0x80 + parameter), 0};
    f[4] = checkByte(std::span<const uint8_t>(f.data(), 4));
    return f;
}

std::string hexText(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    // Digits come lowest first, hence the insertion in front; testing last gives zero its digit.
    do {
        s.insert(s.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return s;
}

std::string bracketedHex(std::span<const uint8_t> bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += '[';
        s += hexText(b);
        s += ']';
    }
    return s;
}

std::string versionText(int version) {
    return std::to_string(version / 1000) + "." + std::to_string(version % 1000);
}

}  // namespace tarvex
