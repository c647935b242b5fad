/*
 * Finds the first value in a write's scope that does not fit its place on the wire. The WriteScope
 * functions say which parts an operation sends; firstUnsendableValue walks those parts with one
 * Checker, which tests the values and keeps only the first misfit. admitWrite turns that into a
 * message for the user and a yes or no for the caller. The order of the checks matters, since it
 * decides which value the user is told about.
 */
#include "WritePrecheck.h"

#include "EventWireEncoding.h"
#include "GeneralItemEncoding.h"
#include "GeneralMessages.h"
#include "NumericValue.h"
#include "PinWireEncoding.h"

#include <vector>

namespace tarvex {

using namespace wire;
using Area = StoreLocation::Area;

WriteScope WriteScope::wholeBoard() {
    WriteScope w = generalItems(AllGeneral);
    w.pinAspects.set();
    w.pinConfigs.set();
    w.pinEvents.set();
    return w;
}

WriteScope WriteScope::generalItems(unsigned general) {
    WriteScope w;
    w.general = general;
    return w;
}

WriteScope WriteScope::onePin(int pin) {
    WriteScope w = pinAspectsOf(pin);
    if (pin >= 0 && pin < kPinCount) w.pinConfigs.set(static_cast<std::size_t>(pin));
    return w;
}

WriteScope WriteScope::pinAspectsOf(int pin) {
    WriteScope w;
    // A pin outside the range leaves its bit unset, so the scope covers nothing; bitset::set would
    // throw out_of_range for such an index.
    if (pin >= 0 && pin < kPinCount) w.pinAspects.set(static_cast<std::size_t>(pin));
    return w;
}

WriteScope WriteScope::oneAspect(int pin, int aspect) {
    WriteScope w;
    // Stored without a range check: firstUnsendableValue tests the pin, and Checker::steps tests
    // the aspect against the pin's shape.
    w.singleAspectPin = pin;
    w.singleAspect = aspect;
    return w;
}

WriteScope WriteScope::everyPin() {
    WriteScope w;
    w.pinAspects.set();
    w.pinConfigs.set();
    return w;
}

WriteScope WriteScope::eventsOf(int pin) {
    WriteScope w;
    if (pin >= 0 && pin < kPinCount) w.pinEvents.set(static_cast<std::size_t>(pin));
    return w;
}

WriteScope WriteScope::everyPinsEvents() {
    WriteScope w;
    w.pinEvents.set();
    return w;
}

WriteScope unite(const WriteScope& a, const WriteScope& b) {
    WriteScope w = a;
    w.general |= b.general;
    w.pinAspects |= b.pinAspects;
    w.pinConfigs |= b.pinConfigs;
    w.pinEvents |= b.pinEvents;
    // Pin and aspect move as a pair, so b's aspect is never joined to a's pin. The bit fields
    // above need no such choice: general 1 and 4 unite to 5.
    if (w.singleAspectPin < 0) {
        w.singleAspectPin = b.singleAspectPin;
        w.singleAspect = b.singleAspect;
    }
    return w;
}

namespace {

constexpr int kByteMax = 127;
// Sent as address mod 64 and address div 64, both 7-bit.
constexpr int kDecoderAddressMax = 64 * 127 + 63;

// Keeps a reference to the store, which must outlive it. The methods go on after a misfit, but
// range ignores the rest once found is set, so no caller has to stop early.
class Checker {
public:
    explicit Checker(const ConfigurationStore& store) : m_store(store) {}

    std::optional<UnsendableValue> found;

    // A value that the board gets as one byte.
    void byte(StoreLocation where, const std::string& setting, long long value) {
        range(where, setting, value, 0, kByteMax);
    }
    void range(StoreLocation where, const std::string& setting, long long value, long long min, long long max) {
        if (found || (value >= min && value <= max)) return;
        found = UnsendableValue{where, setting, value, min, max};
    }

    // With numberingBase 1, index 4 is shown as pin 5, while the StoreLocation keeps the index.
    std::string pinName(int pin) const { return "pin " + std::to_string(pin + m_store.numberingBase); }

    void general(unsigned groups) {
        const GeneralSettings& g = m_store.general;
        if (groups & WriteScope::IdString) {
            // The write cuts the text to what the board keeps.
            const std::string id = g.idString.substr(0, kIdStringMaxLength);
            // The cast to unsigned char keeps a byte above 127 positive: 0xE9 is reported as 233,
            // not as a negative number where char is signed. Characters are counted from 1 in the
            // message.
            for (std::size_t i = 0; i < id.size(); ++i)
                byte({Area::IdString}, "identification string, character " + std::to_string(i + 1),
                     static_cast<unsigned char>(id[i]));
        }
        if (groups & WriteScope::Dcc) {
            byte({Area::Dcc}, "DCC options", encodeDccOptions(g));
            // The highest address, 8191, travels as 63 and 127; 8192 would need 128 in the second
            // byte.
            range({Area::Dcc}, "DCC address", integerValue(g.dccAddress), 0, kDecoderAddressMax);
            range({Area::Dcc}, "extended DCC address", integerValue(g.xdccAddress), 0, kDecoderAddressMax);
        }
        if (groups & WriteScope::Led) {
            byte({Area::Led}, "green LED functions", encodeLedFunctions(g.greenLedFunctions));
            byte({Area::Led}, "orange LED functions", encodeLedFunctions(g.orangeLedFunctions));
        }
        if (groups & WriteScope::Hardware) {
            for (int i = 0; i < 4; ++i)
                byte({Area::Hardware}, "output driver of group " + std::to_string(i + 1),
                     encodeDriverCode(g.hardwareConfig[static_cast<std::size_t>(i)]));
        }
        if (groups & WriteScope::SerialPort) byte({Area::SerialPort}, "serial port settings", encodeSerialConfiguration(g));
        if (groups & WriteScope::SerialAddressing) {
            const auto pellam = encodePellamAddressing(g);
            byte({Area::SerialAddressing}, "Pellam address", pellam[1]);
            for (int b : encodeGroupMask(g.extGroupMask)) byte({Area::SerialAddressing}, "group mask", b);
            byte({Area::SerialAddressing}, "module eXtended address", g.moduleExtendedAddress);
        }
    }

    void steps(int pin, int a) {
        const PinRecord& r = m_store.pins[static_cast<std::size_t>(pin)];
        const AspectShape shape = aspectShapeOf(r.aspectConfig);
        // An aspect outside the pin's configured shape is skipped without a finding, and the loop
        // below stops at the shape's last step, so stored values beyond the shape do not block a
        // write.
        if (a < 0 || a >= shape.aspects) return;
        for (int st = 0; st < shape.steps; ++st) {
            const AspectStep& step = r.aspects[static_cast<std::size_t>(a)].steps[static_cast<std::size_t>(st)];
            const StoreLocation where{Area::Step, pin, a, st};
            const std::string name =
                pinName(pin) + ", aspect " + std::to_string(a) + ", step " + std::to_string(st) + ", ";
            // The packed byte is checked, not its fields: in the wire form opcode + 16 x fade,
            // opcode 15 with fade 7 gives 127, the largest value that passes.
            byte(where, name + "instruction code", encodeOpcodeByte(step));
            const std::array<int, 4> w = encodeStepParameters(step);
            static const char* const kFields[] = {"offset", "parameter 1", "parameter 2", "parameter 3"};
            for (std::size_t i = 0; i < w.size(); ++i) byte(where, name + kFields[i], w[i]);
        }
    }

    void pinAspects(int pin) {
        const PinRecord& r = m_store.pins[static_cast<std::size_t>(pin)];
        byte({Area::Pin, pin}, pinName(pin) + ", aspect configuration", r.aspectConfig);
        byte({Area::Pin, pin}, pinName(pin) + ", initial aspect", encodeInitByte(r.initAspect));
        byte({Area::AddressCounts, pin}, pinName(pin) + ", address counts", encodeDccAddressByte(r));
        byte({Area::AddressCounts, pin}, pinName(pin) + ", address counts", encodePellamAddressByte(r));
        byte({Area::AddressCounts, pin}, pinName(pin) + ", device pointer", encodeDevicePointerByte(r.devicePointer));
        for (int a = 0; a < aspectShapeOf(r.aspectConfig).aspects; ++a) steps(pin, a);
    }

    void pinConfig(int pin) {
        // The message gives the index within the encoded block, counted from 0, unlike the
        // characters of the identification string.
        const std::vector<int> block =
            encodePinConfigBlock(m_store.pins[static_cast<std::size_t>(pin)], PinConfigSet::Permanent);
        for (std::size_t i = 0; i < block.size(); ++i)
            byte({Area::PinConfig, pin}, pinName(pin) + ", configuration value " + std::to_string(i), block[i]);
    }

    // Takes one table per call, so that firstUnsendableValue can go through Event-On for the pins
    // before Event-Off. It checks the stored action rather than an encoded byte, and lets -1
    // through where the other checks start at 0.
    void events(int pin, bool on) {
        const EventControlEntry& e = m_store.eventControl[static_cast<std::size_t>(pin)];
        const auto& actions = on ? e.eventOn : e.eventOff;
        for (int input = 0; input < kEventInputs; ++input) {
            // The byte names its input in the upper bits: an action of 15 or
            // more would reach the board as another input's byte.
            range({on ? Area::EventOn : Area::EventOff, pin},
                  pinName(pin) + (on ? ", Event-On" : ", Event-Off") + " action of input " + std::to_string(input),
                  actions[static_cast<std::size_t>(input)], -1, 14);
        }
    }

private:
    const ConfigurationStore& m_store;
};

}  // namespace

std::optional<UnsendableValue> firstUnsendableValue(const ConfigurationStore& store, const WriteScope& scope) {
    Checker c(store);
    // In the order Write All sends them: the serial addressing goes last.
    c.general(scope.general & ~unsigned(WriteScope::SerialAddressing));
    // Each pin is finished before the next, so a bad configuration value on pin 0 is reported
    // before a bad step on pin 1.
    for (int p = 0; p < kPinCount; ++p) {
        if (scope.pinAspects.test(static_cast<std::size_t>(p))) c.pinAspects(p);
        if (scope.pinConfigs.test(static_cast<std::size_t>(p))) c.pinConfig(p);
    }
    if (scope.singleAspectPin >= 0 && scope.singleAspectPin < kPinCount) c.steps(scope.singleAspectPin, scope.singleAspect);
    for (bool on : {true, false})
        for (int p = 0; p < kPinCount; ++p)
            if (scope.pinEvents.test(static_cast<std::size_t>(p))) c.events(p, on);
    // With AllGeneral the first call gets 63 without 4, which is 59, and this one gets 4. A mask
    // of 0 makes the call do nothing.
    c.general(scope.general & WriteScope::SerialAddressing);
    return c.found;
}

std::string unsendableValueMessage(const UnsendableValue& value, const std::string& source) {
    using namespace genmsg;
    std::string text = kNothingSent + value.setting + " = " + std::to_string(value.value) + kCannotBeSentTakes +
                       std::to_string(value.min) + kTo + std::to_string(value.max) + ")";
    if (!source.empty()) text += ", " + source;
    return text + ".";
}

// Reads the store and changes nothing in it. The caller must stop on false and do its own tidying
// up, as writeAll does by hiding the busy label.
bool admitWrite(BoardSession& s, const WriteScope& scope) {
    const auto bad = firstUnsendableValue(s.store(), scope);
    if (!bad) return true;
    s.prompts().inform(unsendableValueMessage(*bad), PromptIcon::Exclamation);
    return false;
}

}  // namespace tarvex
