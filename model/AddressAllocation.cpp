/*
 * Gives the pins consecutive addresses by running sums over their counts, and words the labels
 * that show them. The recompute functions write the index arrays and totals into the store, and
 * the show functions only read them, so a pass has to follow a change of counts before labels are
 * asked for. The range functions return the first output or address without storing it, while the
 * per-pin overloads read it from the store, so the caller has to copy it there in between.
 */
#include "AddressAllocation.h"

#include "NumericValue.h"

namespace tarvex {

namespace {

// Entry 32 takes part: its counts are 0 unless a file set them.
template <typename CountOf>
int16_t pass(ConfigurationStore& store, std::array<uint8_t, kPinEntries>& index, CountOf countOf) {
    // Each index is written before the pin's own count is added, so it is the sum of the counts
    // before it. Counts 2, 0, 3 give indexes 0, 2, 2 and total 5; a pin without addresses shares
    // its index with the next pin.
    int sum = 0;
    for (int p = 0; p < kPinEntries; ++p) {
        index[p] = static_cast<uint8_t>(sum);
        sum += countOf(store.pins[p]);
    }
    return static_cast<int16_t>(sum);
}

// Both ends are inclusive: first 9 and total 4 read "Output 9 .. 12". A total of 0 would end below
// its start, so callers handle that case first.
std::string rangeText(int first, int total) {
    return kOutputRangePrefix + std::to_string(first) + " .. " + std::to_string(first + total - 1);
}

}  // namespace

int16_t recomputeDccIndexes(ConfigurationStore& store) {
    store.dccAddressTotal =
        pass(store, store.dccAddressIndex, [](const PinRecord& r) { return r.dccAddressCount; });
    return store.dccAddressTotal;
}

int16_t recomputeXdccIndexes(ConfigurationStore& store) {
    store.xdccAddressTotal =
        pass(store, store.xdccAddressIndex, [](const PinRecord& r) { return r.xdccAddressCount; });
    return store.xdccAddressTotal;
}

int16_t recomputePellamIndexes(ConfigurationStore& store) {
    store.pellamAddressTotal =
        pass(store, store.pellamAddressIndex, [](const PinRecord& r) { return r.pellamAddressCount; });
    return store.pellamAddressTotal;
}

AddressTotals recomputeAddressIndexes(ConfigurationStore& store) {
    return {recomputeDccIndexes(store), recomputeXdccIndexes(store), recomputePellamIndexes(store)};
}

DccOutputRange showDccOutputRange(std::string_view dccAddressText, bool allowAddress0,
                                  int numberingBase, int dccAddressTotal) {
    const double a = numericValue(dccAddressText);
    const int allow = allowAddress0 ? 1 : 0;
    DccOutputRange r;
    // Four outputs per address. Address 3 gives (3 - 1) * 4 + 1 = 9 when address 0 is not allowed,
    // whatever the numbering base; when it is allowed, 3 * 4 plus the base, so 12 or 13 for base 0
    // or 1.
    r.dccFirstOutput = roundHalfEven((a - 1 + allow) * 4 + (allowAddress0 ? numberingBase : 1));
    if (dccAddressTotal == 0) {
        r.label = {kNoAddressInUseText, LabelColour::Unchanged};
    } else if (a * 4 + dccAddressTotal > kDccOutputBound) {
        // The bound is tested on the address itself, not on the numbered first output, so the
        // numbering base cannot change the verdict. Address 510 with 4 outputs makes 2044 and
        // fits; a fifth does not.
        r.label = {kOutputRangePrefix + std::to_string(r.dccFirstOutput) + kDccOverflowSuffix,
                   LabelColour::Red};
    } else {
        r.label = {rangeText(r.dccFirstOutput, dccAddressTotal), LabelColour::Normal};
    }
    return r;
}

XdccOutputRange showXdccOutputRange(std::string_view xdccAddressText, bool allowAddress0,
                                    int numberingBase, int xdccAddressTotal) {
    const double b = numericValue(xdccAddressText);
    XdccOutputRange r;
    // Extended addresses count singly, so there is no factor of 4, and the base is added only when
    // address 0 is allowed.
    r.xdccFirstAddress = roundHalfEven(b + (allowAddress0 ? numberingBase : 0));
    if (xdccAddressTotal == 0) {
        r.label = {kNoAddressInUseText, LabelColour::Unchanged};
    } else if (b + xdccAddressTotal > kXdccAddressBound) {
        r.label = {kOutputRangePrefix + std::to_string(r.xdccFirstAddress) + kXdccOverflowSuffix,
                   LabelColour::Red};
    } else {
        r.label = {rangeText(r.xdccFirstAddress, xdccAddressTotal), LabelColour::Normal};
    }
    return r;
}

std::string showPinDccAddress(int dccAddressCount, int dccFirstOutput, int dccAddressIndex) {
    // The count decides, not the index: a pin without addresses still has an index, which belongs
    // to a later pin.
    return dccAddressCount != 0 ? std::to_string(dccFirstOutput + dccAddressIndex) : kNoAddressText;
}

std::string showPinXdccAddress(int xdccAddressCount, int xdccFirstAddress, int xdccAddressIndex) {
    return xdccAddressCount != 0 ? std::to_string(xdccFirstAddress + xdccAddressIndex) : kNoAddressText;
}

PinSerialAddress showPinSerialAddress(const SerialAddressInputs& in) {
    if (in.pellamAddressCount == 0) return {kNoAddressText, kNoAddressText};
    const int i = in.pellamAddressIndex;
    const int b = in.numberingBase;
    const int m = in.moduleAddress;
    PinSerialAddress r;
    // Flex addressing ignores the module address. Otherwise each module owns 32 addresses, or 128
    // in native mode, and an index beyond them shows "-" because it would run into the next
    // module's: with 32 each, module 2 index 32 would equal module 3 index 0.
    if (in.pellamFlexAddressing)
        r.serialAddress = std::to_string(b + i + 4 * in.pellamAddress);
    else if (!in.nativeMode)
        r.serialAddress = i < 32 ? std::to_string(b + i + 32 * m) : kNoAddressText;
    else
        r.serialAddress = i < 128 ? std::to_string(b + i + 128 * m) : kNoAddressText;

    // This limit is separate from the one above: without flex or native mode, index 40 has no
    // serial address but still a pin address, "3.41" for module 2 and base 1.
    if (i > 127)
        r.pinAddress = kNoAddressText;
    else if (!in.checkXaddress)
        r.pinAddress = std::to_string(m + b) + "." + std::to_string(i + b);
    else
        r.pinAddress = std::to_string(m + b) + "." + std::to_string(in.extendedAddress + b) + "." +
                       std::to_string(i + b);
    return r;
}

namespace {
std::size_t currentPinIndex(const ConfigurationStore& store) {
    // CurrentPin is 0..31; anything else would index past the tables.
    return store.currentPin < kPinEntries ? store.currentPin : 0;
}
}  // namespace

DccOutputRange showDccOutputRange(const ConfigurationStore& store) {
    return showDccOutputRange(store.general.dccAddress, store.general.dccAllowAddress0 != 0,
                              store.numberingBase, store.dccAddressTotal);
}

XdccOutputRange showXdccOutputRange(const ConfigurationStore& store) {
    return showXdccOutputRange(store.general.xdccAddress, store.general.dccAllowAddress0 != 0,
                               store.numberingBase, store.xdccAddressTotal);
}

std::string showPinDccAddress(const ConfigurationStore& store) {
    const std::size_t p = currentPinIndex(store);
    return showPinDccAddress(store.pins[p].dccAddressCount, store.dccFirstOutput, store.dccAddressIndex[p]);
}

std::string showPinXdccAddress(const ConfigurationStore& store) {
    const std::size_t p = currentPinIndex(store);
    return showPinXdccAddress(store.pins[p].xdccAddressCount, store.xdccFirstAddress,
                              store.xdccAddressIndex[p]);
}

SerialAddressInputs serialAddressInputs(const ConfigurationStore& store, bool checkXaddress) {
    const std::size_t p = currentPinIndex(store);
    SerialAddressInputs in;
    in.pellamAddressCount = store.pins[p].pellamAddressCount;
    // Right only if recomputePellamIndexes() has run since the counts last changed.
    in.pellamAddressIndex = store.pellamAddressIndex[p];
    in.moduleAddress = store.moduleAddress;
    in.extendedAddress = store.extendedAddress;
    in.numberingBase = store.numberingBase;
    in.pellamFlexAddressing = store.general.pellamFlexAddressing != 0;
    in.pellamAddress = store.general.pellamAddress;
    in.nativeMode = store.general.nativeMode != 0;
    in.checkXaddress = checkXaddress;
    return in;
}

}  // namespace tarvex
