/*
 * Compares two configurations and words each difference as a line of text; the second side can be
 * a fresh reading of the board. Comparer goes through the general settings, then each pin with its
 * aspects, steps and events, then the enable map. Each line takes its group and place from m_group
 * and m_where, so these must be set before a field is compared. Several settings are compared in
 * their encoded form first, so a difference that the encoding drops gives no line. For a board
 * comparison Read All fills the session's own store, which is copied out and then put back.
 */
#include "Comparison.h"

#include "ComparisonMessages.h"
#include "EventControlModel.h"
#include "GeneralItemEncoding.h"
#include "InstructionTable.h"
#include "NumericValue.h"
#include "PinConfiguration.h"
#include "PinWireEncoding.h"
#include "StepEncoding.h"
#include "WholeBoard.h"

#include <algorithm>
#include <functional>

namespace tarvex {

using namespace wire;

namespace {

std::string num(int v) { return std::to_string(v); }
std::string onOff(bool on) { return on ? cmpmsg::kOn : cmpmsg::kOff; }
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An index outside the table gives the caller's text, such as the bare number, so an unexpected
// value still shows in the line.
template <typename Array>
std::string nameAt(const Array& names, int index, const std::string& otherwise) {
    return index >= 0 && index < int(std::size(names)) ? std::string(names[std::size_t(index)]) : otherwise;
}

class Comparer {
public:
    // Both store pointers are dereferenced here, so neither may be null.
    Comparer(const ComparedSide& first, const ComparedSide& second, int base)
        : m_a(first), m_b(second), A(*first.store), B(*second.store), m_base(base) {}

    Comparison run() {
        general();
        for (int pin = 0; pin < kPinCount; ++pin) this->pin(pin);
        // Needs a map from both sides. The flag is kept in the result so that comparisonText() can
        // say when the map was left out.
        m_result.enableMapCompared = m_a.enableMap && m_b.enableMap;
        if (m_result.enableMapCompared) enableMap(*m_a.enableMap, *m_b.enableMap);
        // The lines are moved out, so a Comparer is good for one run.
        return std::move(m_result);
    }

private:
    // One line: "<where>: <what> <va> <first>, <vb> <second>".
    void differs(const std::string& what, const std::string& va, const std::string& vb) {
        m_result.differences.push_back(
            {m_group, m_where + ": " + what + " " + va + " " + m_a.name + ", " + vb + " " + m_b.name});
    }
    // Compares the numbers as passed. Where a caller converts them for display first, two stored
    // values that display alike give no line.
    void field(const std::string& what, int va, int vb) {
        if (va != vb) differs(what, num(va), num(vb));
    }
    void flag(const std::string& what, bool va, bool vb) {
        if (va != vb) differs(what, onOff(va), onOff(vb));
    }
    void text(const std::string& what, const std::string& va, const std::string& vb) {
        if (va != vb) differs(what, quoted(va), quoted(vb));
    }

    // Lists the set bits, counted from 0 whatever the numbering base: mask 5 has bits 0 and 2 and
    // gives "{0 2}".
    std::string maskText(uint16_t mask) {
        std::string t;
        for (int k = 0; k < 16; ++k)
            if (mask & (1u << k)) t += (t.empty() ? "" : " ") + num(k);
        return t.empty() ? cmpmsg::kNone : "{" + t + "}";
    }

    void general() {
        m_group = kGeneralGroup;
        m_where = cmpmsg::kGeneral;
        const GeneralSettings& a = A.general;
        const GeneralSettings& b = B.general;
        text(cmpmsg::kIdString, a.idString, b.idString);
        field(cmpmsg::kDccAddress, integerValue(a.dccAddress), integerValue(b.dccAddress));
        field(cmpmsg::kXdccAddress, integerValue(a.xdccAddress), integerValue(b.xdccAddress));
        if (encodeDccOptions(a) != encodeDccOptions(b)) {
            // The option byte holds the retention as the board keeps it.
            const int ra = encodeDccOptions(a) & 3, rb = encodeDccOptions(b) & 3;
            // Masked to two bits, the codes run from 0 to 3, so the caption table must have four
            // entries.
            if (ra != rb) differs(cmpmsg::kRetention, cmpmsg::kRetentionCaptions[ra], cmpmsg::kRetentionCaptions[rb]);
            flag(cmpmsg::kStateInvert, a.dccBasicPacketStateInvert, b.dccBasicPacketStateInvert);
            flag(cmpmsg::kAllowAddress0, a.dccAllowAddress0, b.dccAllowAddress0);
        }
        for (int i = 0; i < 7; ++i) {
            const int bit = 1 << i;
            // The masked value becomes a bool in the call, so a set bit counts as on whatever its
            // weight.
            flag(std::string(cmpmsg::kGreenLed) + cmpmsg::kGreenCaptions[i], a.greenLedFunctions & bit,
                 b.greenLedFunctions & bit);
        }
        for (int i = 0; i < 7; ++i) {
            const int bit = 1 << i;
            flag(std::string(cmpmsg::kOrangeLed) + cmpmsg::kOrangeCaptions[i], a.orangeLedFunctions & bit,
                 b.orangeLedFunctions & bit);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const int da = encodeDriverCode(a.hardwareConfig[i]), db = encodeDriverCode(b.hardwareConfig[i]);
            if (da == db) continue;
            // Each driver code covers eight pins: with a numbering base of 1, i = 1 gives first =
            // 9 and the line names pins 9-16.
            const int first = int(i) * 8 + m_base;
            differs(cmpmsg::kDriverOfPins + num(first) + "-" + num(first + 7), nameAt(cmpmsg::kDriverNames, da, num(da)),
                    nameAt(cmpmsg::kDriverNames, db, num(db)));
        }
        flag(cmpmsg::kSerialEnable, a.serialEnable != 0, b.serialEnable != 0);
        // The single settings are looked at once the encoded forms differ. serialEnable has its
        // own line above, outside this test.
        if (encodeSerialConfiguration(a) != encodeSerialConfiguration(b)) {
            const int ia = baudRateIndex(a.serialBaudRate), ib = baudRateIndex(b.serialBaudRate);
            if (ia != ib) differs(cmpmsg::kSerialBaud, kSerialBaudRates[std::size_t(ia)], kSerialBaudRates[std::size_t(ib)]);
            field(cmpmsg::kSerialDataBits, a.serialDataBits, b.serialDataBits);
            if (a.serialParity != b.serialParity)
                differs(cmpmsg::kSerialParity, nameAt(cmpmsg::kParityNames, a.serialParity, num(a.serialParity)),
                        nameAt(cmpmsg::kParityNames, b.serialParity, num(b.serialParity)));
            field(cmpmsg::kSerialStopBits, a.serialStopBits, b.serialStopBits);
        }
        // The flex address counts only with flex addressing, native mode only without.
        if (encodePellamAddressing(a) != encodePellamAddressing(b)) {
            flag(cmpmsg::kFlexAddressing, a.pellamFlexAddressing, b.pellamFlexAddressing);
            // With flex addressing on one side only, neither this test nor the next holds, and the
            // mode is the one line given. The stored address is shown times 4 plus the base: 3
            // with base 1 reads 13.
            if (a.pellamFlexAddressing && b.pellamFlexAddressing)
                field(cmpmsg::kPellamAddress, a.pellamAddress * 4 + m_base, b.pellamAddress * 4 + m_base);
            if (!a.pellamFlexAddressing && !b.pellamFlexAddressing)
                flag(cmpmsg::kNativeMode, a.nativeMode, b.nativeMode);
        }
        // The base goes onto both sides, so it changes the numbers shown but not whether there is
        // a line.
        field(cmpmsg::kModuleXaddr, a.moduleExtendedAddress + m_base, b.moduleExtendedAddress + m_base);
        if (encodeGroupMask(a.extGroupMask) != encodeGroupMask(b.extGroupMask))
            differs(cmpmsg::kGroupMask, maskText(a.extGroupMask), maskText(b.extGroupMask));
    }

    // The first side's description names the pin; the second's is used when the first is empty.
    // This text only helps the reader find the pin, differing descriptions are reported in pin().
    std::string pinPlace(int pin) {
        const std::string& da = A.pins[std::size_t(pin)].description;
        const std::string& db = B.pins[std::size_t(pin)].description;
        const std::string& d = !da.empty() ? da : db;
        return cmpmsg::kPin + num(pin + m_base) + (d.empty() ? "" : " (" + d + ")");
    }

    static std::string shapeText(uint8_t config) { return num(aspectShapeOf(config).aspects); }

    std::string typeText(int type) { return nameAt(cmpmsg::kPinTypeNames, type, cmpmsg::kUnknownType + num(type)); }

    // Opcode 0 is answered before the table is asked, and an opcode the table does not define is
    // shown by its number.
    static std::string instructionText(int opcode) {
        if (opcode == 0) return cmpmsg::kNoInstruction;
        const InstructionInfo& info = instructionInfo(opcode);
        return info.defined() ? info.name : cmpmsg::kUnknownInstruction + num(opcode);
    }

    void pin(int p) {
        m_group = p;
        const std::string place = pinPlace(p);
        m_where = place;
        const PinRecord& a = A.pins[std::size_t(p)];
        const PinRecord& b = B.pins[std::size_t(p)];
        // Both sides must hold descriptions. compareWithBoard() marks the board side as holding
        // none, so a board comparison has no description lines.
        const bool descriptions = m_a.holdsDescriptions && m_b.holdsDescriptions;
        if (descriptions) {
            text(cmpmsg::kDescription, a.description, b.description);
            // Skipped when both pins point to another pin as their device. A pointer of 0 means
            // the pin itself, since the device pin is worked out below as p + devicePointer.
            if (a.devicePointer == 0 || b.devicePointer == 0)
                text(cmpmsg::kDeviceDescription, a.deviceDescription, b.deviceDescription);
        }
        // The raw byte is compared only when the shapes agree, so one changed byte does not give
        // two lines.
        if (aspectShapeOf(a.aspectConfig) != aspectShapeOf(b.aspectConfig))
            differs(cmpmsg::kAspects, shapeText(a.aspectConfig), shapeText(b.aspectConfig));
        else  // several bytes mean "no aspects"; the board keeps the one written
            field(cmpmsg::kAspectConfigValue, a.aspectConfig, b.aspectConfig);
        field(cmpmsg::kInitialAspect, a.initAspect, b.initAspect);
        field(cmpmsg::kDccCount, a.dccAddressCount, b.dccAddressCount);
        field(cmpmsg::kXdccCount, a.xdccAddressCount, b.xdccAddressCount);
        field(cmpmsg::kPellamCount, a.pellamAddressCount, b.pellamAddressCount);
        // The pointer is relative to the pin but shown as a pin number: pin index 4 with pointer 2
        // and base 1 reads 7. Pointers that encode to the same byte give no line.
        if (encodeDevicePointerByte(a.devicePointer) != encodeDevicePointerByte(b.devicePointer))
            field(cmpmsg::kDevicePin, p + a.devicePointer + m_base, p + b.devicePointer + m_base);
        pinConfig(a, b);
        const AspectShape sa = aspectShapeOf(a.aspectConfig), sb = aspectShapeOf(b.aspectConfig);
        // The larger count of the two sides bounds the loop, so an aspect that just one side has
        // is visited too.
        const int aspects = std::max(sa.aspects, sb.aspects);
        for (int asp = 0; asp < aspects; ++asp) {
            m_where = place + cmpmsg::kAspect + num(asp);
            if (descriptions && (asp < sa.aspects || asp < sb.aspects))
                text(cmpmsg::kDescription, a.aspects[std::size_t(asp)].description,
                     b.aspects[std::size_t(asp)].description);
            for (int st = 0; st < std::max(sa.steps, sb.steps); ++st) {
                // The two maxima can span steps that neither side has. If one side had 2 aspects
                // of 8 steps and the other 4 of 4, aspect 1 step 6 would be compared, because the
                // first side has it, and aspect 3 step 6 skipped.
                const bool inA = asp < sa.aspects && st < sa.steps, inB = asp < sb.aspects && st < sb.steps;
                if (!inA && !inB) continue;
                m_where = place + cmpmsg::kAspect + num(asp) + cmpmsg::kStep + num(st);
                step(p, a.aspects[std::size_t(asp)].steps[std::size_t(st)], b.aspects[std::size_t(asp)].steps[std::size_t(st)]);
            }
        }
        // The loops above leave m_where at the last aspect or step. The event lines belong to the
        // pin, so its place is put back first.
        m_where = place;
        const EventControlEntry& ea = A.eventControl[std::size_t(p)];
        const EventControlEntry& eb = B.eventControl[std::size_t(p)];
        for (bool on : {true, false})
            for (std::size_t e = 0; e < std::size_t(kEventInputs); ++e) {
                // A negative entry means no event and is shown as a word, not as a number.
                const int va = (on ? ea.eventOn : ea.eventOff)[e], vb = (on ? eb.eventOn : eb.eventOff)[e];
                if (va != vb)
                    differs((on ? cmpmsg::kEventOn : cmpmsg::kEventOff) + num(int(e)) + cmpmsg::kEventClose,
                            va < 0 ? cmpmsg::kNone : num(va), vb < 0 ? cmpmsg::kNone : num(vb));
            }
    }

    void pinConfig(const PinRecord& a, const PinRecord& b) {
        if (encodePinConfigBlock(a, PinConfigSet::Permanent) == encodePinConfigBlock(b, PinConfigSet::Permanent)) return;
        const int ta = a.pinConfig[0], tb = b.pinConfig[0];
        if (ta != tb) {
            differs(cmpmsg::kConfiguration, typeText(ta), typeText(tb));
            return;  // the parameters mean different things
        }
        const auto& names = parameterNames(ta);
        const std::optional<PinConfigPage> page = pageForType(ta);
        const std::vector<int> ba = encodePinConfigBlock(a, PinConfigSet::Permanent);
        const std::vector<int> bb = encodePinConfigBlock(b, PinConfigSet::Permanent);
        // The block's byte i is element i as it travels (byte 0 the type).
        for (std::size_t i = 1; i < std::max(ba.size(), bb.size()); ++i) {
            const int va = i < ba.size() ? ba[i] : 0, vb = i < bb.size() ? bb[i] : 0;
            if (va == vb) continue;
            const int element = int(i);
            // Tells the two flag branches below whether they produced a line. If they did not, the
            // byte itself is reported, so a difference found here is not lost.
            const std::size_t linesBefore = m_result.differences.size();
            // On servo and PWM pages element 2 packs several settings into one byte. It is
            // unpacked so that each setting gets its own line instead of one number.
            if (element == 2 && page == PinConfigPage::Servo) {
                const ServoFlags fa = decodeServoFlags(uint8_t(va)), fb = decodeServoFlags(uint8_t(vb));
                if (fa.range != fb.range)
                    differs(cmpmsg::kServoRange, kServoRangeCaptions[std::size_t(fa.range)],
                            kServoRangeCaptions[std::size_t(fb.range)]);
                flag(kServoAutoSuspendCaption, fa.autoSuspend, fb.autoSuspend);
                flag(kServoSuspendedCaption, fa.suspended, fb.suspended);
                // Bits without a box of their own still differ on the board.
                if (m_result.differences.size() == linesBefore) field(cmpmsg::kParameter + num(element), va, vb);
                continue;
            }
            if (element == 2 && page == PinConfigPage::Pwm) {
                const PwmFlags fa = decodePwmFlags(uint8_t(va)), fb = decodePwmFlags(uint8_t(vb));
                // The mask keeps the caption index at 0 or 1.
                if (fa.driveMode != fb.driveMode)
                    differs(cmpmsg::kDriveMode, kPwmModeCaptions[std::size_t(fa.driveMode & 1)],
                            kPwmModeCaptions[std::size_t(fb.driveMode & 1)]);
                if (fa.accelMode != fb.accelMode)
                    differs(cmpmsg::kAccelerationMode, kPwmModeCaptions[std::size_t(fa.accelMode & 1)],
                            kPwmModeCaptions[std::size_t(fb.accelMode & 1)]);
                if (m_result.differences.size() == linesBefore) field(cmpmsg::kParameter + num(element), va, vb);
                continue;
            }
            // The number in a box can be shifted against the stored one, and the shift is taken
            // off both sides: stored 5 with storedOffset 1 reads 4. Without a page or a matching
            // box it stays 0.
            int offset = 0;
            for (const PinParameterBox& box : pinParameterBoxes())
                if (page && box.page == *page && box.element == element) offset = box.storedOffset;
            // An element past the end of the names, or with an empty name, is called by its
            // number.
            const std::string name = element < int(names.size()) && names[std::size_t(element)][0] != '\0'
                                         ? std::string(names[std::size_t(element)])
                                         : cmpmsg::kParameter + num(element);
            field(name, va - offset, vb - offset);
        }
    }

    void step(int pin, const AspectStep& a, const AspectStep& b) {
        // Steps that encode to the same bytes count as equal, even if their stored fields differ.
        if (encodeOpcodeByte(a) == encodeOpcodeByte(b) && encodeStepParameters(a) == encodeStepParameters(b)) return;
        if (a.opcode != b.opcode) differs(cmpmsg::kInstruction, instructionText(a.opcode), instructionText(b.opcode));
        flag(cmpmsg::kFade, a.fade != 0, b.fade != 0);
        const std::array<int, 4> wa = encodeStepParameters(a), wb = encodeStepParameters(b);
        // Only what travels: W0 carries P.O. (or the high bits of SendSerial's bytes).
        if (wa[0] != wb[0] && a.offset != b.offset)
            field(cmpmsg::kOffset, shownOffset(a.opcode, pin, a.offset, m_base), shownOffset(b.opcode, pin, b.offset, m_base));
        // How the parameter is shown depends on the opcode, so each side is converted with its
        // own. field() then compares the converted numbers, and there is no line if they come out
        // equal.
        if (a.par1 != b.par1) field(cmpmsg::kPar1, shownPar1(a.opcode, a.par1, m_base), shownPar1(b.opcode, b.par1, m_base));
        if (a.par2 != b.par2) field(cmpmsg::kPar2, shownPar2(a.par2), shownPar2(b.par2));
        if (a.par3 != b.par3) field(cmpmsg::kPar3, shownPar3(a.par3), shownPar3(b.par3));
    }

    void enableMap(const EnableMap& a, const EnableMap& b) {
        m_group = kEventControlGroup;
        m_where = cmpmsg::kEventControl;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] == b[k]) continue;
            // Entries 0 to 3 are the On enables and those from 4 on the Off enables, each numbered
            // from 0: k = 6 is Off enable 2.
            const std::string what = (k < 4 ? cmpmsg::kOnEnable : cmpmsg::kOffEnable) + num(int(k % 4));
            differs(what, a[k] ? cmpmsg::kTicked : cmpmsg::kNotTicked, b[k] ? cmpmsg::kTicked : cmpmsg::kNotTicked);
        }
    }

    // References, not copies: both sides and the stores they point to must outlive the Comparer.
    // compareConfigurations() creates and uses it in one expression.
    const ComparedSide& m_a;
    const ComparedSide& m_b;
    const ConfigurationStore& A;
    const ConfigurationStore& B;
    int m_base;
    int m_group = kGeneralGroup;
    std::string m_where;
    Comparison m_result;
};

}  // namespace

// numberingBase affects the numbers shown, not what counts as a difference. Swapping the sides
// swaps the values in each line, and the pin descriptions then come from the other side first.
Comparison compareConfigurations(const ComparedSide& first, const ComparedSide& second, int numberingBase) {
    return Comparer(first, second, numberingBase).run();
}

std::string differenceCount(std::size_t n) {
    if (n == 0) return cmpmsg::kNoDifferences;
    if (n == 1) return cmpmsg::kOneDifference;
    return std::to_string(n) + cmpmsg::kDifferences;
}

std::string comparisonText(const std::string& heading, const Comparison& c) {
    std::string out = heading + "\n";
    // Starts at a value other than kGeneralGroup, so that general differences too are set off from
    // the heading by a blank line.
    int group = kGeneralGroup - 1;
    for (const Difference& d : c.differences) {
        // Relies on the lines of one group standing together, as run() produces them; mixed groups
        // would get a blank line at each change.
        if (d.group != group) out += "\n";
        group = d.group;
        out += d.text + "\n";
    }
    if (!c.enableMapCompared) out += std::string("\n") + cmpmsg::kEnableMapNotCompared + "\n";
    out += "\n" + differenceCount(c.differences.size()) + "\n";
    return out;
}

BoardReading readBoardIntoCopy(BoardSession& s) {
    // Read All fills the session's store and event page; both are put back
    // whatever happens, so the tool's configuration never changes. The
    // image and the link learn as from any read.
    ConfigurationStore& store = s.store();
    // A full copy, taken before the read: store refers to the very object that readAll() fills.
    const ConfigurationStore tool = store;
    const EnableMap toolMap = s.events.enableMap();
    // Kept so that redraws requested during the read are dropped. The tool's configuration ends up
    // as it was, so they would have nothing new to show.
    const RefreshList refreshes = s.refreshes;
    BoardReading r;
    r.outcome = readAll(s);
    // Must come before the restore below, which overwrites the same object. After a read that did
    // not finish, this copy need not be the whole board, so r.outcome decides whether it can be
    // used.
    r.board = store;
    r.enableMap = s.events.enableMap();
    store = tool;
    s.events.setEnableMap(toolMap);
    // Comes after the store and the map are back, so that it works from the tool's data and not
    // from the board's.
    s.events.showPinEvents();
    s.refreshes = refreshes;
    return r;
}

BoardComparison compareWithBoard(BoardSession& s, const std::string& toolSide, bool withEnableMap) {
    BoardComparison c;
    const BoardReading r = readBoardIntoCopy(s);
    c.outcome = r.outcome;
    // The comparison stays empty here, which looks the same as no differences, so callers must
    // check the outcome first.
    if (r.outcome != Outcome::Done) return c;
    // By now s.store() holds the tool's configuration again, because readBoardIntoCopy() has put
    // it back.
    ComparedSide tool{&s.store(), std::nullopt, true, toolSide};
    ComparedSide board{&r.board, std::nullopt, false, cmpmsg::kOnTheBoard};
    // Otherwise both maps stay unset and the result is marked as made without them, which
    // comparisonText() mentions.
    if (withEnableMap) {
        tool.enableMap = s.events.enableMap();
        board.enableMap = r.enableMap;
    }
    // The board side points into the local r, which lives until this function returns; the
    // comparison is finished by then.
    c.comparison = compareConfigurations(tool, board, s.store().numberingBase);
    return c;
}

}  // namespace tarvex
