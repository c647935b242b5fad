/*
 * Describes the general settings page as a table of rows, built once on first request and
 * read-only afterwards. Plain function pointers in a row carry its rules: value or text reads the
 * store for display, the range functions give the limits, and commit or commitText writes input
 * back. What a field shows after a commit is computed from the store again, so it may differ from
 * what was typed. Rows name the fields to redraw and the displays to refresh, and leave that work
 * to the caller.
 */
#include "GeneralPageFields.h"

#include "GeneralFieldLimits.h"
#include "GeneralPageRules.h"

#include <cstddef>

namespace tarvex {

namespace {

using Store = ConfigurationStore;

int flag(uint8_t v) { return v != 0 ? 1 : 0; }
uint8_t flagFrom(int value) { return value != 0 ? 1 : 0; }

uint8_t& hardwareCode(Store& s, int group) { return s.general.hardwareConfig[std::size_t(group)]; }
int hardwareBit(const Store& s, int group, int bit) {
    return (s.general.hardwareConfig[std::size_t(group)] & bit) != 0 ? 1 : 0;
}
// The bit argument is a mask, 1 or 2, not a bit position. The other driver's bit in the same byte
// is kept: code 1 with mask 2 switched on becomes 3, and switching mask 1 off then leaves 2.
void setHardwareBit(Store& s, int group, int bit, int on) {
    uint8_t& code = hardwareCode(s, group);
    code = static_cast<uint8_t>(on ? code | bit : code & ~bit);
}
// The tooltip of a hardware column: the eight pins it drives, as numbered.
std::string hardwarePins(const Store& s, int group) {
    const int base = s.numberingBase;
    // Each group spans eight pins: group 1 gives 9..16 with base 1 and 8..15 with base 0.
    return "Pins " + std::to_string(group * 8 + base) + ".." + std::to_string(group * 8 + 7 + base);
}

FieldRange dccRange(const Store& s) { return {decoderAddressMin(s.general), kDccAddressMax}; }
FieldRange xdccRange(const Store& s) { return {decoderAddressMin(s.general), kXdccAddressMax}; }
// Limits are in shown numbers, so both ends move with the base: 0..508 for base 0, 1..509 for base
// 1.
FieldRange pellamRange(const Store& s) { return {s.numberingBase, s.numberingBase + kPellamFieldSpan}; }
FieldRange xaddrRange(const Store& s) { return {s.numberingBase, s.numberingBase + kModuleExtendedAddressMax}; }

int pellamShown(const Store& s, int) { return pellamField(s.general.pellamAddress, s.numberingBase); }
int xaddrShown(const Store& s, int) { return s.general.moduleExtendedAddress + s.numberingBase; }

std::vector<GeneralOption> baudOptions() {
    std::vector<GeneralOption> out;
    // An option keeps only the pointer from c_str(), which stays good because the strings in
    // kSerialBaudRates are constant. The id is the position in that array, which commit uses to
    // find the rate again.
    for (std::size_t i = 0; i < kSerialBaudRates.size(); ++i) out.push_back({int(i), kSerialBaudRates[i].c_str()});
    return out;
}

const RefreshList kAddresses{Refresh::AddressDisplays};
const RefreshList kAspectsAndAddresses{Refresh::AspectGrid, Refresh::AspectDetails, Refresh::AddressDisplays};
const RefreshList kPinConfig{Refresh::PinConfigPage};

std::vector<GeneralFieldRow> buildRows() {
    std::vector<GeneralFieldRow> rows;
    // The reference points into the vector and a later add may move the rows, so each row is
    // filled in completely within its own block before the next add.
    auto add = [&rows](const char* name, GeneralControl control, int count = 1) -> GeneralFieldRow& {
        GeneralFieldRow& r = rows.emplace_back();
        r.name = name;
        r.control = control;
        r.count = count;
        return r;
    };

    // ---- ID String
    {
        GeneralFieldRow& r = add("TextGenIDString", GeneralControl::Text);
        r.label = "LabelGenIDString";
        r.caption = "ID String";
        // Functions in a row are lambdas without captures, since they must convert to plain
        // function pointers; whatever they need has to come from the store or the arguments.
        r.text = [](const Store& s) { return s.general.idString; };
        r.commitText = [](Store& s, const std::string& t) { s.general.idString = t; };
    }

    // ---- DCC: the decoder addresses keep the text as typed or read; a commit
    // stores the limited number, and the lower bound follows "Allow Address 0".
    {
        GeneralFieldRow& r = add("TextGenDCCAddress", GeneralControl::Number);
        r.spinner = "UpDownGenDCCAddress";
        r.label = "LabelGenDCCAddress";
        r.caption = "Basic Decoder Addr";
        r.text = [](const Store& s) { return s.general.dccAddress; };
        r.typedRange = dccRange;
        r.spinnerRange = dccRange;
        // The number is written first because limitDccAddress works on the stored settings, not on
        // v.
        r.commit = [](Store& s, int, int v) {
            s.general.dccAddress = std::to_string(v);
            limitDccAddress(s.general);
        };
        r.after = kAddresses;
    }
    {
        GeneralFieldRow& r = add("TextGenXDCCAddress", GeneralControl::Number);
        r.spinner = "UpDownGenXDCCAddress";
        r.label = "LabelGenXDCCAddress";
        r.caption = "Extended Dec. Addr";
        r.text = [](const Store& s) { return s.general.xdccAddress; };
        r.typedRange = xdccRange;
        r.spinnerRange = xdccRange;
        r.commit = [](Store& s, int, int v) {
            s.general.xdccAddress = std::to_string(v);
            limitXdccAddress(s.general);
        };
        r.after = kAddresses;
    }
    {
        GeneralFieldRow& r = add("OptGenDCC_PRP", GeneralControl::Options, 4);
        r.label = "LabelGenDCC_PRP";
        r.caption = "Packet Retention";
        r.options = {{0, "62.5ms"}, {1, "125ms"}, {2, "250ms"}, {3, "500ms"}};
        // The mask keeps the result on one of the four ids even if the byte has higher bits set: 6
        // shows as 2, 250ms.
        r.value = [](const Store& s, int) { return s.general.dccPacketRetention & 3; };
        r.commit = [](Store& s, int, int id) { s.general.dccPacketRetention = static_cast<uint8_t>(id); };
    }
    {
        GeneralFieldRow& r = add("ChkGenDCC_BPSI", GeneralControl::Check);
        r.caption = "Basic Packet State Invert";
        r.value = [](const Store& s, int) { return flag(s.general.dccBasicPacketStateInvert); };
        r.commit = [](Store& s, int, int on) { s.general.dccBasicPacketStateInvert = flagFrom(on); };
    }
    {
        // The lower bound of both addresses moves: both are checked again.
        GeneralFieldRow& r = add("ChkGenDCCAllow0", GeneralControl::Check);
        r.caption = "Allow Address 0";
        r.value = [](const Store& s, int) { return flag(s.general.dccAllowAddress0); };
        // The flag has to be stored before the two limit calls, as they take the lower bound from
        // it. With the box unticked the bound is 1, so an address of 0 no longer fits.
        r.commit = [](Store& s, int, int on) {
            s.general.dccAllowAddress0 = flagFrom(on);
            limitDccAddress(s.general);
            limitXdccAddress(s.general);
        };
        r.redraws = {"TextGenDCCAddress", "TextGenXDCCAddress"};
        r.after = kAddresses;
    }

    // ---- Serial addressing: native mode and flex addressing hide each other.
    {
        GeneralFieldRow& r = add("CheckGenTarvexNative", GeneralControl::Check);
        r.caption = "Enable Native Tarvex Mode";
        r.value = [](const Store& s, int) { return flag(s.general.nativeMode); };
        r.commit = [](Store& s, int, int on) { s.general.nativeMode = flagFrom(on); };
        // Visibility is worked out from the store at each call, and this box depends on the flex
        // flag, not on its own: it shows while flex addressing is off.
        r.visible = [](const Store& s) { return serialAddressingVisibility(s.general).nativeModeBox; };
        r.after = kAspectsAndAddresses;
    }
    {
        GeneralFieldRow& r = add("CheckGenPellamaddr", GeneralControl::Check);
        r.caption = "Enable Pellam Flex-Addresss";
        r.value = [](const Store& s, int) { return flag(s.general.pellamFlexAddressing); };
        r.commit = [](Store& s, int, int on) { s.general.pellamFlexAddressing = flagFrom(on); };
        // A read of the addressing settings ticks it without asking.
        r.confirmTick = [](const Store& s) { return !s.suppressChangeEvents; };
        r.visible = [](const Store& s) { return serialAddressingVisibility(s.general).flexAddressingBox; };
        r.after = kAspectsAndAddresses;
    }
    {
        // Shows the first output of a group of four; its arrows move by groups.
        GeneralFieldRow& r = add("TextGenPellamaddr", GeneralControl::Number);
        r.spinner = "UpDownGenPellamaddr";
        r.label = "LabelGenXA(4)";
        r.caption = "Start";
        r.value = pellamShown;
        r.text = [](const Store& s) { return std::to_string(pellamShown(s, 0)); };
        r.typedRange = pellamRange;
        r.spinnerRange = pellamRange;
        // Division by four drops the remainder, so any output of a group selects the group: with
        // base 1, typing 7 stores 1 and the field then shows 5. The limited result is at most 127
        // and fits the byte.
        r.commit = [](Store& s, int, int v) {
            s.general.pellamAddress = static_cast<uint8_t>(pellamAddressFromField(v, s.numberingBase));
        };
        // Works from the stored group and ignores the text in the field; with base 1, one step up
        // from stored 1 gives 2 and the field goes from 5 to 9.
        r.step = [](Store& s, int delta) {
            s.general.pellamAddress = static_cast<uint8_t>(pellamAddressStepped(s.general.pellamAddress, delta));
        };
        r.visible = [](const Store& s) { return serialAddressingVisibility(s.general).flexAddressFields; };
        r.after = kAddresses;
    }
    {
        GeneralFieldRow& r = add("CheckGenXGM", GeneralControl::Check, 16);
        r.label = "LabelGenXA(2)";
        r.caption = "eXt Group Mask";
        r.value = [](const Store& s, int m) { return (s.general.extGroupMask >> m) & 1; };
        r.commit = [](Store& s, int m, int on) {
            uint16_t& bits = s.general.extGroupMask;
            bits = static_cast<uint16_t>(on ? bits | (1u << m) : bits & ~(1u << m));
        };
    }
    {
        GeneralFieldRow& r = add("TextGenXaddr", GeneralControl::Number);
        r.spinner = "UpDownGenXaddr";
        r.label = "LabelGenXA(1)";
        r.caption = "Module eXtended Address";
        r.value = xaddrShown;
        r.text = [](const Store& s) { return std::to_string(xaddrShown(s, 0)); };
        r.typedRange = xaddrRange;
        r.spinnerRange = xaddrRange;
        // The base is taken off before storing: with base 1 a typed 10 is stored as 9, and
        // xaddrShown adds the 1 again.
        r.commit = [](Store& s, int, int v) {
            s.general.moduleExtendedAddress = static_cast<uint8_t>(moduleExtendedAddressFromField(v, s.numberingBase));
        };
    }

    // ---- LED Control: boxes 0..6 are the function bits; box 7 is drawn by
    // the page from ledFunctionBoxClicked and ledDefaultShownOnRedraw.
    {
        GeneralFieldRow& r = add("CheckLCGreen", GeneralControl::LedRow, 8);
        r.label = "LabelLCGreen";
        r.caption = "Green LED";
        r.captions = {"Basic DCC Packet", "eXtd DCC Packet", "Pellam Message", "Tarvex Message",
                      "Green 4",          "Green 5",         "Green 6",        "Idle Flash"};
        // Reads one box at a time; the grey box has no function bit, so index 7 yields 0 whatever
        // the byte holds.
        r.value = [](const Store& s, int i) { return i < kLedFunctionBoxes ? (s.general.greenLedFunctions >> i) & 1 : 0; };
        // Unlike the other groups, the index is ignored and the argument is the whole set of
        // function bits, so passing a single box's 0 or 1 would wipe the rest of the row.
        r.commit = [](Store& s, int, int functions) { s.general.greenLedFunctions = static_cast<uint8_t>(functions); };
    }
    {
        GeneralFieldRow& r = add("CheckLCOrange", GeneralControl::LedRow, 8);
        r.label = "LabelLCOrange";
        r.caption = "Orange LED";
        r.captions = {"DCC Checksum Error", "Orange 1", "Orange 2", "Orange 3",
                      "Orange 4",           "Orange 5", "Orange 6", "All Received Datagrams"};
        r.value = [](const Store& s, int i) { return i < kLedFunctionBoxes ? (s.general.orangeLedFunctions >> i) & 1 : 0; };
        r.commit = [](Store& s, int, int functions) { s.general.orangeLedFunctions = static_cast<uint8_t>(functions); };
    }

    // ---- Hardware Config: bit 0 of a group's code is the sink driver, bit 1
    // the source driver; the fitted drivers decide which pin configurations
    // are offered.
    {
        GeneralFieldRow& r = add("ChkGenHWCSink", GeneralControl::Check, 4);
        r.label = "LabelGenHWCSink";
        r.caption = "Sink Driver";
        r.value = [](const Store& s, int i) { return hardwareBit(s, i, 1); };
        r.commit = [](Store& s, int i, int on) { setHardwareBit(s, i, 1, on); };
        r.tooltip = hardwarePins;
        r.after = kPinConfig;
    }
    {
        GeneralFieldRow& r = add("ChkGenHWCSource", GeneralControl::Check, 4);
        r.label = "LabelGenHWCSource";
        r.caption = "Source Driver";
        r.value = [](const Store& s, int i) { return hardwareBit(s, i, 2); };
        r.commit = [](Store& s, int i, int on) { setHardwareBit(s, i, 2, on); };
        r.tooltip = hardwarePins;
        r.after = kPinConfig;
    }

    // ---- Serial Port: the options' ids are what the board's codes map to.
    {
        GeneralFieldRow& r = add("CheckGenSerialEnable", GeneralControl::Check);
        r.caption = "Enable";
        r.value = [](const Store& s, int) { return flag(s.general.serialEnable); };
        r.commit = [](Store& s, int, int on) { s.general.serialEnable = flagFrom(on); };
    }
    {
        GeneralFieldRow& r = add("ComboGenBaud", GeneralControl::Choice);
        r.label = "LabelGenBaud";
        r.caption = "Baudrate";
        r.options = baudOptions();
        // A rate that is not in the list leaves the list as it stands.
        r.value = [](const Store& s, int) {
            for (std::size_t i = 0; i < kSerialBaudRates.size(); ++i)
                if (kSerialBaudRates[i] == s.general.serialBaudRate) return int(i);
            // Minus one matches no option, and commit's range check ignores it too, so a rate
            // outside the list survives until another entry is chosen.
            return -1;
        };
        r.commit = [](Store& s, int, int i) {
            if (i >= 0 && i < int(kSerialBaudRates.size())) s.general.serialBaudRate = kSerialBaudRates[std::size_t(i)];
        };
    }
    {
        GeneralFieldRow& r = add("OptionGenSerialDatabits", GeneralControl::Options, 2);
        r.caption = "Bits";
        r.options = {{0, "7"}, {1, "8"}};
        r.value = [](const Store& s, int) { return s.general.serialDataBits == 8 ? 1 : 0; };
        r.commit = [](Store& s, int, int id) { s.general.serialDataBits = id == 1 ? 8 : 7; };
    }
    {
        GeneralFieldRow& r = add("OptionGenSerialParity", GeneralControl::Options, 3);
        r.caption = "Parity";
        r.options = {{0, "No"}, {2, "Even"}, {3, "Odd"}};
        // There is no option with id 1, so a stored 1, like other codes outside 2 and 3, shows as
        // No. The read does not change the stored code.
        r.value = [](const Store& s, int) {
            const int p = s.general.serialParity;
            return p == 2 || p == 3 ? p : 0;
        };
        r.commit = [](Store& s, int, int id) { s.general.serialParity = static_cast<uint8_t>(id); };
    }
    {
        GeneralFieldRow& r = add("OptionGenSerialStop", GeneralControl::Options, 2);
        r.caption = "Stop";
        r.options = {{0, "1"}, {1, "2"}};
        r.value = [](const Store& s, int) { return s.general.serialStopBits == 2 ? 1 : 0; };
        r.commit = [](Store& s, int, int id) { s.general.serialStopBits = id == 1 ? 2 : 1; };
    }
    return rows;
}

}  // namespace

const std::vector<GeneralFieldRow>& generalPageFields() {
    // Built on the first call and never changed, so the row pointers handed out by
    // generalPageField stay valid.
    static const std::vector<GeneralFieldRow> rows = buildRows();
    return rows;
}

std::string generalControlName(const GeneralFieldRow& row, int index) {
    if (row.count == 1 && row.control != GeneralControl::Options) return row.name;
    // Option buttons are named by id, not by position: index 1 of the parity row gives
    // OptionGenSerialParity(2). The index must lie below the row's count, and an Options row needs
    // as many options as its count.
    const int id = row.control == GeneralControl::Options ? row.options[std::size_t(index)].id : index;
    return std::string(row.name) + "(" + std::to_string(id) + ")";
}

const GeneralFieldRow* generalPageField(std::string_view objectName) {
    for (const GeneralFieldRow& row : generalPageFields()) {
        // A row without a spinner has a null pointer there, which must be tested before the
        // comparison reads it as a string.
        if (objectName == row.name || (row.spinner && objectName == row.spinner)) return &row;
        // Names are rebuilt for each control, so the lookup follows the ids:
        // OptionGenSerialParity(3) is found, OptionGenSerialParity(1) is not. Label names are not
        // searched.
        for (int i = 0; i < row.count; ++i)
            if (objectName == generalControlName(row, i)) return &row;
    }
    return nullptr;
}

bool ledDefaultShownOnRedraw(uint8_t functions, bool shownBefore, bool settingsArrived) {
    if (functions != 0) return false;
    return settingsArrived || shownBefore;
}

}  // namespace tarvex
