#pragma once
// Board-wide settings. The general settings page binds to this record; the
// file writer, the transactions and the verification read and write it.

#include <array>
#include <cstdint>
#include <string>

namespace tarvex {

inline const std::array<std::string, 8> kSerialBaudRates = {
    "9600", "14400", "19200", "28800", "38400", "57600", "76800", "115200"};

struct GeneralSettings {
    std::string idString;                 // at most 12 characters on the board
    std::string firmwareVersion = "Unknown";  // never saved to file
    std::string dccAddress = "1";         // decimal number as text
    std::string xdccAddress = "1";
    uint8_t dccPacketRetention = 2;       // 0..3: 62.5, 125, 250, 500 ms
    uint8_t dccBasicPacketStateInvert = 0;
    uint8_t dccAllowAddress0 = 0;
    uint8_t pellamFlexAddressing = 0;
    uint8_t pellamAddress = 0;            // flex address in units of four outputs
    uint8_t nativeMode = 0;
    uint8_t moduleExtendedAddress = 0;
    uint16_t extGroupMask = 0;
    std::array<uint8_t, 4> hardwareConfig{};  // per 8 pins: bit 0 sink, bit 1 source
    uint8_t greenLedFunctions = 0;        // 7 bits
    uint8_t orangeLedFunctions = 0;       // 7 bits
    uint8_t serialEnable = 0;
    std::string serialBaudRate = "9600";  // one of kSerialBaudRates
    uint8_t serialDataBits = 7;           // 7 or 8
    uint8_t serialParity = 0;             // 0 none, 2 even, 3 odd
    uint8_t serialStopBits = 1;           // 1 or 2
    friend bool operator==(const GeneralSettings&, const GeneralSettings&) = default;
};

}  // namespace tarvex
