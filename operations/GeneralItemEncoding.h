#pragma once
// The bytes of the board's general setting items, in both directions, over
// the GeneralSettings record. Every value on the wire is 7-bit; item numbers
// follow the command code 96 (write) or 112 (read).

#include "GeneralSettings.h"
#include "PinWireEncoding.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

using wire::kCmdReadGeneral;
using wire::kCmdWriteGeneral;

enum GeneralItem : int {
    kItemVersion = 0,  // read: firmware version; write: the erase request
    kItemHardwareConfig = 1,
    kItemModuleExtendedAddress = 2,
    kItemGroupMask = 3,
    kItemDccAddress = 4,
    kItemDccOptions = 5,
    kItemGreenLed = 6,
    kItemOrangeLed = 7,
    kItemPellamAddressing = 8,
    kItemIdString = 10,
    // 11, the initial enable map, belongs to the event-control transactions.
    kItemXdccAddress = 12,
    kItemSerialPort = 13,
};

inline constexpr std::size_t kIdStringMaxLength = 12;

// Decoder addresses travel as address mod 64, address div 64.
std::array<int, 2> encodeDecoderAddress(int address);
int decodeDecoderAddress(int low, int high);

// Bits 0..1 retention index (2 unless 0, 1 or 3 is chosen), bit 2 basic packet
// state invert, bit 3 allow address 0.
int encodeDccOptions(const GeneralSettings& g);
void decodeDccOptions(int byte, GeneralSettings& g);

// Byte k carries mask bits 4k..4k+3 in its bits 0..3.
std::array<int, 4> encodeGroupMask(uint16_t mask);
uint16_t decodeGroupMask(const std::array<int, 4>& bytes);

// LED function bits 0..6; bit 7 of the page ("Idle Flash") is no part of it.
int encodeLedFunctions(uint8_t functions);
uint8_t decodeLedFunctions(int byte);

// Flex flag, then the flex address or 64 for native mode.
std::array<int, 2> encodePellamAddressing(const GeneralSettings& g);
void decodePellamAddressing(int flexFlag, int addressOrNative, GeneralSettings& g);

// Driver code of one group of eight pins: bit 0 sink, bit 1 source.
int encodeDriverCode(uint8_t hardwareConfig);
bool driverCodeValid(int code);

// Baud index in bits 0..2, 8 data bits in bit 3, parity in bits 4..5 (0 none,
// 2 even, 3 odd), 2 stop bits in bit 6.
int baudRateIndex(const std::string& baudRate);  // 0 for a text not in the list
int encodeSerialConfiguration(const GeneralSettings& g);
void decodeSerialConfiguration(int byte, GeneralSettings& g);

// "3.2.0.14".
std::string versionText(int d0, int d1, int d2, int d3);

// Position (0-based) of the first character of text that cannot travel in
// 7 bits, or nothing when all of them can.
std::optional<std::size_t> firstUnsendableCharacter(const std::string& text);
// Payload of the identification string write: 96, 10, character codes.
std::vector<int> idStringPayload(const std::string& text);

}  // namespace tarvex
