/*
 * Converts general settings to the numbers that travel in the board's messages, and back. The
 * functions keep no state: the encoders take a settings record or a plain value, and the record
 * decoders write their results straight into the record they are given. Each bit layout is spelled
 * out once per direction, so a change on one side needs the same change on the other.
 */
#include "GeneralItemEncoding.h"

namespace tarvex {

// Address 1000 gives low 40 and high 15; -1 gives low 63 and high -1, so the sign stays visible in
// the second number.
std::array<int, 2> encodeDecoderAddress(int address) {
    // Floor division so that a (refused elsewhere) negative value cannot turn
    // into a plausible-looking pair.
    int high = address >= 0 ? address / 64 : -((-address + 63) / 64);
    return {address - high * 64, high};
}

int decodeDecoderAddress(int low, int high) { return high * 64 + low; }

int encodeDccOptions(const GeneralSettings& g) {
    int r = g.dccPacketRetention;
    int index = (r == 0 || r == 1 || r == 3) ? r : 2;
    return index + 4 * (g.dccBasicPacketStateInvert ? 1 : 0) + 8 * (g.dccAllowAddress0 ? 1 : 0);
}

void decodeDccOptions(int byte, GeneralSettings& g) {
    g.dccPacketRetention = static_cast<uint8_t>(byte & 3);
    g.dccBasicPacketStateInvert = (byte & 4) ? 1 : 0;
    g.dccAllowAddress0 = (byte & 8) ? 1 : 0;
}

std::array<int, 4> encodeGroupMask(uint16_t mask) {
    std::array<int, 4> bytes{};
    // Lowest four bits go first: 0xA5F0 becomes 0, 15, 5, 10.
    for (int k = 0; k < 4; ++k) bytes[k] = (mask >> (4 * k)) & 0x0F;
    return bytes;
}

uint16_t decodeGroupMask(const std::array<int, 4>& bytes) {
    unsigned mask = 0;
    for (int k = 0; k < 4; ++k) mask |= static_cast<unsigned>(bytes[k] & 0x0F) << (4 * k);
    return static_cast<uint16_t>(mask);
}

int encodeLedFunctions(uint8_t functions) { return functions & 0x7F; }

uint8_t decodeLedFunctions(int byte) { return static_cast<uint8_t>(byte & 0x7F); }

std::array<int, 2> encodePellamAddressing(const GeneralSettings& g) {
    return {g.pellamFlexAddressing ? 1 : 0, g.nativeMode ? 64 : g.pellamAddress};
}

// The flag decides how the second byte is read: (1, 64) is flex address 64, while (0, 64) is
// native mode with the address cleared to 0.
void decodePellamAddressing(int flexFlag, int addressOrNative, GeneralSettings& g) {
    if (flexFlag != 0) {
        g.pellamFlexAddressing = 1;
        g.nativeMode = 0;
        g.pellamAddress = static_cast<uint8_t>(addressOrNative);
    } else {
        g.pellamFlexAddressing = 0;
        g.nativeMode = (addressOrNative & 64) ? 1 : 0;
        g.pellamAddress = 0;
    }
}

int encodeDriverCode(uint8_t hardwareConfig) { return hardwareConfig & 3; }

bool driverCodeValid(int code) { return code >= 0 && code <= 3; }

int baudRateIndex(const std::string& baudRate) {
    for (std::size_t i = 0; i < kSerialBaudRates.size(); ++i)
        if (kSerialBaudRates[i] == baudRate) return static_cast<int>(i);
    return 0;
}

// Baud index 3, 8 data bits, even parity and 1 stop bit give 3 + 8 + 32 = 43. A parity other than
// 2 or 3 adds nothing and so travels as none.
int encodeSerialConfiguration(const GeneralSettings& g) {
    int byte = baudRateIndex(g.serialBaudRate);
    if (g.serialDataBits == 8) byte += 8;
    if (g.serialStopBits == 2) byte += 64;
    if (g.serialParity == 2) byte += 32;
    if (g.serialParity == 3) byte += 48;
    return byte;
}

void decodeSerialConfiguration(int byte, GeneralSettings& g) {
    // The mask lets 0 to 7 through, so the table needs an entry for each.
    g.serialBaudRate = kSerialBaudRates[static_cast<std::size_t>(byte & 7)];
    g.serialDataBits = (byte & 8) ? 8 : 7;
    int parity = (byte >> 4) & 3;
    // There is no parity option 1; such a byte leaves the parity as it was.
    if (parity != 1) g.serialParity = static_cast<uint8_t>(parity);
    g.serialStopBits = (byte & 64) ? 2 : 1;
}

std::string versionText(int d0, int d1, int d2, int d3) {
    return std::to_string(d0) + "." + std::to_string(d1) + "." + std::to_string(d2) + "." +
           std::to_string(d3);
}

std::optional<std::size_t> firstUnsendableCharacter(const std::string& text) {
    // The cast matters where char is signed: codes from 128 up would be negative there and pass
    // the test.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 128) return i;
    return std::nullopt;
}

std::vector<int> idStringPayload(const std::string& text) {
    std::vector<int> payload{kCmdWriteGeneral, kItemIdString};
    for (char c : text) payload.push_back(static_cast<unsigned char>(c));
    return payload;
}

}  // namespace tarvex
