/*
 * Limits what the page enters, stores it in the ConfigurationStore and works out what the page
 * shows. The commit functions limit an entry, write it and return the number the box must then
 * show, which may differ from the one typed. Apart from commitPin and commitAspect, which move the
 * selection, the writes go to the pin that currentPin selects, so a pin must be committed before
 * its fields. The view functions only read or calculate; applyAspectShape is the one that both
 * stores and returns a view.
 */
#include "AspectEditor.h"

#include "AddressAllocation.h"
#include "NumericValue.h"
#include "StepEncoding.h"

namespace tarvex {

namespace {

int limit(int value, int lo, int hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

// The modulo keeps the index in 0..31, so the spare entry 32 is never edited here; a currentPin of
// 32 would select pin 0.
PinRecord& currentRecord(ConfigurationStore& store) { return store.pins[store.currentPin % kPinCount]; }
const PinRecord& currentRecord(const ConfigurationStore& store) {
    return store.pins[store.currentPin % kPinCount];
}

}  // namespace

int addressCountMax(AddressKind kind) {
    switch (kind) {
    case AddressKind::Dcc: return kDccCountMax;
    case AddressKind::Xdcc: return kXdccCountMax;
    case AddressKind::Pellam: return kPellamCountMax;
    }
    // Reached only by a value outside the enumerators; commitAddressCount then limits the entry to
    // 0 and stores nothing.
    return 0;
}

int commitPin(ConfigurationStore& store, int entry) {
    const int base = store.numberingBase;
    // With base 1 the box accepts 1..32: an entry of 40 shows 32 and stores pin 31. Only
    // currentPin changes; the current aspect stays selected across pins.
    const int shown = limit(entry, base, base + kPinCount - 1);
    store.currentPin = static_cast<uint8_t>(shown - base);
    return shown;
}

int commitAspect(ConfigurationStore& store, int entry, int aspectMax) {
    // The maximum is itself limited to 0..11, so whatever the caller passes, the stored aspect
    // stays inside the aspects array.
    const int shown = limit(entry, 0, limit(aspectMax, 0, kAspectMaxTwelve));
    store.currentAspect = static_cast<uint8_t>(shown);
    return shown;
}

int commitInitAspect(ConfigurationStore& store, int entry, int aspectMax) {
    const int shown = limit(entry, kInitAspectNone, limit(aspectMax, 0, kAspectMaxTwelve));
    // The shift by one makes room for "none" in an unsigned byte: -1 is stored as 0 and 11 as 12.
    // showPinView subtracts it again.
    currentRecord(store).initAspect = static_cast<uint8_t>(shown + 1);
    return shown;
}

// The count is written before the recompute call, which receives only the store and so has to find
// the new count there. Only the indexes of the kind that changed are redone.
int commitAddressCount(ConfigurationStore& store, AddressKind kind, int entry) {
    const int shown = limit(entry, 0, addressCountMax(kind));
    PinRecord& r = currentRecord(store);
    switch (kind) {
    case AddressKind::Dcc:
        r.dccAddressCount = static_cast<uint8_t>(shown);
        recomputeDccIndexes(store);
        break;
    case AddressKind::Xdcc:
        r.xdccAddressCount = static_cast<uint8_t>(shown);
        recomputeXdccIndexes(store);
        break;
    case AddressKind::Pellam:
        r.pellamAddressCount = static_cast<uint8_t>(shown);
        recomputePellamIndexes(store);
        break;
    }
    return shown;
}

void storeDescription(ConfigurationStore& store, std::string_view text) {
    currentRecord(store).description = std::string(text);
}

void storeAspectDescription(ConfigurationStore& store, std::string_view text) {
    currentRecord(store).aspects[store.currentAspect % kAspectEntries].description = std::string(text);
}

PinView showPinView(const ConfigurationStore& store) {
    const PinRecord& r = currentRecord(store);
    PinView v;
    v.pinText = std::to_string(store.currentPin + store.numberingBase);
    v.description = r.description;
    v.aspectText = std::to_string(store.currentAspect);
    v.aspectDescription = r.aspects[store.currentAspect % kAspectEntries].description;
    // Widened to int before the subtraction, so that a stored 0 gives "-1".
    v.initText = std::to_string(int(r.initAspect) - 1);
    v.dccCountText = std::to_string(r.dccAddressCount);
    v.xdccCountText = std::to_string(r.xdccAddressCount);
    v.pellamCountText = std::to_string(r.pellamAddressCount);
    v.shapeOption = optionForAspectConfig(r.aspectConfig);
    return v;
}

// Options 1 and 2 trade aspects for steps: four aspects (maximum 3) with nine rows, or twelve
// (maximum 11) with three. Any other option leaves no rows and an empty aspectMax, which the
// caller must test before using it.
AspectShapeView aspectShapeView(int option, bool showDetails) {
    AspectShapeView v;
    v.aspectConfig = aspectConfigForOption(option);
    v.aspectControlsVisible = option == 1 || option == 2;
    v.detailHeadersVisible = showDetails && v.aspectControlsVisible;
    if (option == 1) {
        v.visibleRows = kVisibleRowsFour;
        v.aspectMax = kAspectMaxFour;
    } else if (option == 2) {
        v.visibleRows = kVisibleRowsTwelve;
        v.aspectMax = kAspectMaxTwelve;
    }
    return v;
}

// Only aspectConfig is written. Steps, current aspect and initial aspect stay in the store, even
// those the new shape no longer shows.
AspectShapeView applyAspectShape(ConfigurationStore& store, int option, bool showDetails) {
    const AspectShapeView v = aspectShapeView(option, showDetails);
    currentRecord(store).aspectConfig = v.aspectConfig;
    return v;
}

// Only the upper end is checked: under option 1 "7" becomes "3", while a negative text passes
// through and is limited by commitAspect.
std::string shapeLimitedAspectText(int option, const std::string& aspectText) {
    if (option == 1 && numericValue(aspectText) > kAspectMaxFour) return std::to_string(kAspectMaxFour);
    return aspectText;
}

// An initial aspect that the shape lacks falls back to none, not to the nearest aspect: under
// option 1 "5" becomes "-1".
std::string shapeLimitedInitText(int option, const std::string& initText) {
    if (option == 1 && numericValue(initText) > kAspectMaxFour) return std::to_string(kInitAspectNone);
    return initText;
}

DetailsView detailsView(bool showDetails, bool expertMode, int shapeOption) {
    // The values are matched to DetailsView by position and all are bool, so reordering its
    // members would swap them without a compile error.
    return {showDetails, showDetails && expertMode, showDetails && shapeOption != 0};
}

AddressCountView addressCountView(std::string_view dccText, std::string_view xdccText,
                                  std::string_view pellamText, bool showDetails) {
    AddressCountView v;
    // The texts are compared, not their numbers: an empty box or "01" differs from "1" and stays
    // visible.
    v.dcc = dccText != "1" || showDetails;
    v.xdcc = xdccText != "1" || showDetails;
    v.pellam = pellamText != "1" || showDetails;
    v.heading = v.dcc || v.xdcc || v.pellam;
    return v;
}

PinAddressLabels pinAddressLabels(const ConfigurationStore& store, bool checkXaddress) {
    const PinSerialAddress serial = showPinSerialAddress(serialAddressInputs(store, checkXaddress));
    return {serial.serialAddress, showPinDccAddress(store), showPinXdccAddress(store), serial.pinAddress};
}

}  // namespace tarvex
