#include "PinRecordItems.h"

#include "PinConfiguration.h"

namespace tarvex {

namespace {

bool isNumberItem(const Item& item) {
    long long ignored = 0;
    return parseWholeNumber(item.text, ignored);
}

}  // namespace

uint8_t readByte(ItemReader& in, const char* what) {
    return static_cast<uint8_t>(numberItem(in.require(), 0, 255, what));
}

// The counts share the board's address-configuration bytes (3 bits basic
// DCC, 1 bit extended DCC, 3 bits Pellam): a larger count would spill into the
// neighbouring field on the wire and push the address indexes past 255.
void readAddressCounts(ItemReader& in, PinRecord& pin, bool withExtendedDcc) {
    auto count = [&in](int max, const char* what) { return static_cast<uint8_t>(numberItem(in.require(), 0, max, what)); };
    if (withExtendedDcc) pin.xdccAddressCount = count(1, "extended DCC address count");
    pin.dccAddressCount = count(7, "DCC address count");
    pin.pellamAddressCount = count(7, "Pellam address count");
}

int readAspectRecord(ItemReader& in, PinRecord& pin) {
    const int a = readIndex(in, kAspectEntries, "aspect number");
    pin.aspects[a].description = in.require().text;
    return a;
}

int readInstructionRecord(ItemReader& in, Aspect& aspect) {
    const int s = readIndex(in, kStepEntries, "step number");
    readStepItems(in, aspect.steps[s]);
    return s;
}

int16_t readWord(ItemReader& in, const char* what) {
    return static_cast<int16_t>(numberItem(in.require(), -32768, 32767, what));
}

int readIndex(ItemReader& in, int entries, const char* what) {
    return static_cast<int>(numberItem(in.require(), 0, entries - 1, what));
}

int stepFileValue(const AspectStep& step) {
    const int value = step.opcode + 16 * step.fade;
    // Only a store filled from odd data can get here; the fade cannot be
    // carried then, but the file must still read back.
    return value > 255 ? step.opcode : value;
}

void applyStepFileValue(AspectStep& step, uint8_t value) {
    if (value >= 19 && value <= 63) {
        step.fade = (value >> 4) & 1;
        step.opcode = static_cast<uint8_t>(value & ~0x10);
    } else {
        step.opcode = value;  // Fade keeps its value
    }
}

void writeConfigRecord(RecordWriter& out, PinRecord& pin, int indent) {
    const int type = pin.pinConfig[0];
    if (type == kPinTypeServo) pin.pinConfig[2] = servoFlagsForBoard(pin.pinConfig[2]);
    out.record(kKeywordCfg, indent);
    for (int e = 0; e < pinConfigElementCount(type); ++e) out.number(pin.pinConfig[e]);
    out.end();
}

void writeStepRecord(RecordWriter& out, int s, const AspectStep& step, int indent) {
    out.record(kKeywordIns, indent)
        .number(s)
        .number(stepFileValue(step))
        .number(step.offset)
        .number(step.par1)
        .number(step.par2)
        .number(step.par3);
    out.end();
}

void readConfigItems(ItemReader& in, PinRecord& pin, const ConfigReadRules& rules) {
    auto& cfg = pin.pinConfig;
    const uint8_t type = readByte(in, "configuration type");
    cfg[0] = type;
    const int count = pinConfigElementCount(type);
    switch (type) {
    case kPinTypePwm:
    case kPinTypePwmInverted: {
        // The last two, the levels, are missing from older files.
        for (int e = 1; e < count - 2; ++e) cfg[e] = readByte(in, "configuration value");
        bool levels = !rules.pwmWithoutLevels;
        if (levels && rules.pwmLevelsOptional) {
            Item next;
            levels = in.peek(next) && isNumberItem(next);
        }
        if (levels) {
            cfg[4] = readByte(in, "configuration value");
            cfg[5] = readByte(in, "configuration value");
        } else if (!rules.pwmLevelsOptional) {
            cfg[4] = 0;
            cfg[5] = 31;
        }
        for (int e = count; e <= 11; ++e) cfg[e] = 0;
        break;
    }
    case kPinTypeInput:
    case kPinTypeInputLowActive:
        for (int e = 1; e < count; ++e) cfg[e] = readByte(in, "configuration value");
        break;
    case kPinTypeServo:
        for (int e = 1; e < count; ++e) cfg[e] = readByte(in, "configuration value");
        // Older tools kept the servo flags in the upper nibble; bit 3 marks
        // the present form.
        if (cfg[2] >= 16 && (cfg[2] & 8) == 0) cfg[2] = static_cast<uint8_t>(cfg[2] / 16 + 40);
        break;
    default:
        for (int e = 0; e <= 11; ++e) cfg[e] = 0;
        break;
    }
    pin.pinConfigActive1 = cfg[1];
}

void readStepItems(ItemReader& in, AspectStep& step) {
    applyStepFileValue(step, readByte(in, "instruction code"));
    step.offset = readByte(in, "step value");
    step.par1 = readByte(in, "step value");
    step.par2 = readByte(in, "step value");
    step.par3 = readByte(in, "step value");
}

}  // namespace tarvex
