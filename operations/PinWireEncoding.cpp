/*
 * Turns one pin's fields into the byte values the board exchanges and back again, by arithmetic on
 * the arguments with no state kept between calls. The encoders only build values and leave sending
 * to their callers, while applyAddressByte and applyPinConfigReply write into the record they are
 * given. Reading accepts more than writing produces: a short configuration reply is completed and
 * a second servo flag layout is converted. A device pointer travels relative to its pin, so
 * decoding it needs the pin number as well as the byte.
 */
#include "PinWireEncoding.h"

#include <algorithm>

namespace tarvex::wire {

AspectShape aspectShapeOf(uint8_t aspectConfig) {
    switch (aspectConfig) {
    case 3: return {4, 9};
    case 2: return {12, 3};
    default: return {0, 0};
    }
}

int encodeOpcodeByte(const AspectStep& step) { return step.opcode + 16 * step.fade; }

DecodedOpcode decodeOpcodeByte(int byte) {
    // Byte 20 gives opcode 4 with fade 1, whereas 17 stays opcode 17 without fade although bit 4
    // is set in both.
    if ((byte & 16) != 0 && byte >= 19 && byte <= 63)
        return {static_cast<uint8_t>(byte - 16), 1};
    return {static_cast<uint8_t>(byte), 0};
}

static bool carriesFullBytes(int opcode) { return opcode == 4 || opcode == 5; }

std::array<int, 4> encodeStepParameters(const AspectStep& step) {
    if (carriesFullBytes(step.opcode)) {
        // W0 gathers the high bits, bit 0 from par1 and bit 1 from par2. With par1 200 and par2
        // 130 this sends 3, 72, 2, and decodeStep rebuilds 128 + 72 and 128 + 2.
        return {2 * (step.par2 / 128) + (step.par1 / 128), step.par1 % 128, step.par2 % 128, step.par3};
    }
    return {step.offset, step.par1, step.par2, step.par3};
}

AspectStep decodeStep(int opcodeByte, const std::array<int, 4>& w) {
    AspectStep step;
    DecodedOpcode op = decodeOpcodeByte(opcodeByte);
    step.opcode = op.opcode;
    step.fade = op.fade;
    if (carriesFullBytes(step.opcode)) {
        step.offset = 0;
        step.par1 = static_cast<uint8_t>(128 * (w[0] & 1) + w[1]);
        step.par2 = static_cast<uint8_t>(128 * ((w[0] >> 1) & 1) + w[2]);
        step.par3 = static_cast<uint8_t>(w[3]);
    } else {
        step.offset = static_cast<uint8_t>(w[0]);
        step.par1 = static_cast<uint8_t>(w[1]);
        step.par2 = static_cast<uint8_t>(w[2]);
        step.par3 = static_cast<uint8_t>(w[3]);
    }
    return step;
}

int encodeInitByte(uint8_t initAspect) {
    if (initAspect >= 1 && initAspect <= 15) return 112 + (initAspect - 1);
    return 127;
}

std::optional<uint8_t> decodeInitByte(int byte) {
    if (byte / 16 != 7) return std::nullopt;
    int low = byte % 16;
    return static_cast<uint8_t>(low == 15 ? 0 : low + 1);
}

AddressByteKind classifyAddressByte(int byte) {
    if (byte >= 0 && byte <= 15) return AddressByteKind::Dcc;
    if (byte >= 16 && byte <= 31) return AddressByteKind::Pellam;
    if (byte >= 64 && byte <= 95) return AddressByteKind::DevicePointer;
    return AddressByteKind::Invalid;
}

int encodeDccAddressByte(const PinRecord& pin) { return 8 * pin.xdccAddressCount + pin.dccAddressCount; }

int encodePellamAddressByte(const PinRecord& pin) { return 16 + pin.pellamAddressCount; }

// The second modulo lifts a negative remainder into 0..31. Pointer -3 becomes 29 and is sent as
// 93; read back for pin 5, that names head (29 + 5) % 32 = 2, and 2 - 5 is -3 again.
int encodeDevicePointerByte(int devicePointer) { return 64 + ((devicePointer % 32) + 32) % 32; }

int devicePointerHead(int byte, int pin) { return ((byte % 32) + pin) % 32; }

int16_t decodeDevicePointer(int byte, int pin) { return static_cast<int16_t>(devicePointerHead(byte, pin) - pin); }

bool applyAddressByte(PinRecord& record, int pin, int byte) {
    // Each kind changes only its own fields, so a pin's address bytes can be applied in any order.
    switch (classifyAddressByte(byte)) {
    case AddressByteKind::Dcc:
        record.dccAddressCount = static_cast<uint8_t>(byte & 7);
        record.xdccAddressCount = static_cast<uint8_t>((byte >> 3) & 1);
        return true;
    case AddressByteKind::Pellam:
        record.pellamAddressCount = static_cast<uint8_t>(byte & 7);
        return true;
    case AddressByteKind::DevicePointer:
        record.devicePointer = decodeDevicePointer(byte, pin);
        return true;
    case AddressByteKind::Invalid:
        break;
    }
    return false;
}

int normaliseReadServoFlags(int element2) {
    if (element2 >= 16 && (element2 & 8) == 0) return element2 / 16 + 40;
    return element2;
}

std::vector<int> encodePinConfigBlock(const PinRecord& pin, PinConfigSet set) {
    const auto& e = pin.pinConfig;
    const int type = e[0];
    const int x1 = set == PinConfigSet::Active ? pin.pinConfigActive1 : e[1];
    // An unknown type goes out as "not configured".
    if (type == kPinTypeNotConfigured || !isKnownPinType(type)) return {0};
    std::vector<int> block{type, x1, type == kPinTypeServo ? servoFlagsForBoard(e[2]) : int(e[2])};
    for (int i = 3; i < pinConfigElementCount(type); ++i) block.push_back(e[static_cast<std::size_t>(i)]);
    return block;
}

void reduceServoFlagsBeforeSend(PinRecord& pin) {
    if (pin.pinConfig[0] == 1) pin.pinConfig[2] = servoFlagsForBoard(pin.pinConfig[2]);
}

void applyPinConfigReply(PinRecord& record, PinConfigSet set, std::span<const int> configBytes) {
    const std::size_t k = std::min<std::size_t>(configBytes.size(), kPinConfigElements);
    if (k == 0) return;
    auto& e = record.pinConfig;
    // The type must be compared before the loop below overwrites e[0]. The defaults set here
    // survive only where the reply is too short to replace them.
    if (e[0] != configBytes[0]) {
        std::fill(e.begin() + 1, e.end(), uint8_t{0});
        if (configBytes[0] == 1) {
            e[1] = 64;
            record.pinConfigActive1 = 64;
        }
    }
    for (std::size_t i = 0; i < k; ++i) {
        if (set == PinConfigSet::Active && i == 1)
            record.pinConfigActive1 = static_cast<uint8_t>(configBytes[i]);
        else
            e[i] = static_cast<uint8_t>(configBytes[i]);
    }
    if ((e[0] == 2 || e[0] == 3) && k < 6) {
        e[4] = 0;
        e[5] = 31;
    }
    if (e[0] == 1) e[2] = static_cast<uint8_t>(normaliseReadServoFlags(e[2]));
}

}  // namespace tarvex::wire
