#pragma once
// How one pin's share of the store travels to and from the board: command
// codes, the opcode byte, the step parameters, the init byte, the three
// address-configuration bytes and the pin configuration parameter block.
// Pure functions; the transactions and the verification share them so that a
// value written and a value compared are always encoded the same way.

#include "ConfigurationStore.h"
#include "PinConfiguration.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvex::wire {

// Command codes; a read code is its write code plus 16.
inline constexpr int kCmdSetPinConfig = 65;            // active set
inline constexpr int kCmdGetPinConfig = 81;
inline constexpr int kCmdWriteGeneral = 96;
inline constexpr int kCmdWritePinConfig = 97;          // permanent set
inline constexpr int kCmdWriteAspectConfig = 98;
inline constexpr int kCmdWriteStep = 99;
inline constexpr int kCmdWriteInitEventOn = 100;
inline constexpr int kCmdWriteEventOff = 101;
inline constexpr int kCmdWritePinAddressConfig = 102;
inline constexpr int kCmdReadGeneral = 112;
inline constexpr int kCmdReadPinConfig = 113;
inline constexpr int kCmdReadAspectConfig = 114;
inline constexpr int kCmdReadStep = 115;
inline constexpr int kCmdReadInitEventOn = 116;
inline constexpr int kCmdReadEventOff = 117;
inline constexpr int kCmdReadPinAddressConfig = 118;

// Reply data counts (the two echo bytes included).
inline constexpr int kAspectConfigReplyCount = 3;
inline constexpr int kStepReplyCount = 9;
inline constexpr int kInitEventOnReplyCount = 7;
inline constexpr int kEventOffReplyCount = 6;
inline constexpr int kPinAddressConfigReplyCount = 5;

// Which of the two parameter sets a pin configuration request addresses.
enum class PinConfigSet { Active = 0, Permanent = 1 };

inline constexpr int writePinConfigCommand(PinConfigSet set) { return 65 + 32 * static_cast<int>(set); }
inline constexpr int readPinConfigCommand(PinConfigSet set) { return 81 + 32 * static_cast<int>(set); }

// Aspect shape: 3 = 4 aspects of 9 steps, 2 = 12 aspects of 3 steps, else none.
struct AspectShape {
    int aspects = 0;
    int steps = 0;
    friend bool operator==(const AspectShape&, const AspectShape&) = default;
};
AspectShape aspectShapeOf(uint8_t aspectConfig);

// Opcode byte = opcode + 16 x fade. Only bytes 19..63 with bit 4 set read
// back as a faded opcode; 16..18 and 64.. are opcodes of their own.
int encodeOpcodeByte(const AspectStep& step);
struct DecodedOpcode {
    uint8_t opcode = 0;
    uint8_t fade = 0;
    friend bool operator==(const DecodedOpcode&, const DecodedOpcode&) = default;
};
DecodedOpcode decodeOpcodeByte(int byte);

// W0..W3 of a step. "SendSerial 1/2" (opcodes 4, 5) carry full bytes in Par1
// and Par2, so their high bits travel in W0 and Offset is not sent.
std::array<int, 4> encodeStepParameters(const AspectStep& step);
// The step a CmdReadStep reply describes (opcode byte, W0..W3).
AspectStep decodeStep(int opcodeByte, const std::array<int, 4>& w);

// Init byte: 112 + (initAspect - 1) for 1..15, 127 for "none".
int encodeInitByte(uint8_t initAspect);
// Empty when the upper four bits are not 7.
std::optional<uint8_t> decodeInitByte(int byte);

// Address-configuration bytes, classified by value on reading.
enum class AddressByteKind { Dcc, Pellam, DevicePointer, Invalid };
AddressByteKind classifyAddressByte(int byte);
int encodeDccAddressByte(const PinRecord& pin);       // A1
int encodePellamAddressByte(const PinRecord& pin);    // A2
int encodeDevicePointerByte(int devicePointer);       // A3
// The head pin a device-pointer byte read for pin names (0..31).
int devicePointerHead(int byte, int pin);
// DevicePointer from a device-pointer byte read for pin: -pin..31-pin.
int16_t decodeDevicePointer(int byte, int pin);
// Stores one read byte by its kind; false (nothing changed) for an invalid byte.
bool applyAddressByte(PinRecord& record, int pin, int byte);

// Older firmware reports the servo flags in another layout (16 or more with
// bit 3 clear); this maps them onto the tool's layout.
int normaliseReadServoFlags(int element2);

// The bytes after command and pin for the pin's configuration type. The
// servo flags are reduced to what the board keeps; reduceServoFlagsBeforeSend
// does the same to the store, as the board will report it back that way.
std::vector<int> encodePinConfigBlock(const PinRecord& pin, PinConfigSet set);
void reduceServoFlagsBeforeSend(PinRecord& pin);

// Fills the record from the configuration bytes of a pin configuration reply
// (at most 13 are used): a new type clears the parameters first, a new servo
// starts at position 64, a short PWM reply gets off level 0 and on level 31.
void applyPinConfigReply(PinRecord& record, PinConfigSet set, std::span<const int> configBytes);

}  // namespace tarvex::wire
