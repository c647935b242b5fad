#pragma once
// Each pin answers to consecutive addresses of three kinds, handed out in pin
// order. The indexes and totals are derived data, right only after a pass.
//
// The show* functions return what each address label reads; they take their
// inputs explicitly so that the pages, the command line and the tests share
// one rule. Overloads taking the store read the usual fields.

#include "ConfigurationStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

struct AddressTotals {
    int16_t dccAddressTotal = 0;
    int16_t xdccAddressTotal = 0;
    int16_t pellamAddressTotal = 0;
};

// Each pass fills its index array, stores its total in the store and returns it.
int16_t recomputeDccIndexes(ConfigurationStore& store);
int16_t recomputeXdccIndexes(ConfigurationStore& store);
int16_t recomputePellamIndexes(ConfigurationStore& store);

// All three passes.
AddressTotals recomputeAddressIndexes(ConfigurationStore& store);

inline constexpr const char* kNoAddressInUseText = "No addr in use";
inline constexpr const char* kNoAddressText = "-";
inline constexpr const char* kOutputRangePrefix = "Output ";
inline constexpr const char* kDccOverflowSuffix = " .. OVFLOW";
inline constexpr const char* kXdccOverflowSuffix = " .. OVERFLOW";
// Highest a * 4 + total (basic) and b + total (extended) that still fits.
inline constexpr int kDccOutputBound = 2044;
inline constexpr int kXdccAddressBound = 2046;

// "No addr in use" leaves the label's colour as it was.
enum class LabelColour { Unchanged, Normal, Red };

struct AddressLabel {
    std::string text;
    LabelColour colour = LabelColour::Unchanged;
    bool isRed() const { return colour == LabelColour::Red; }
};

// LabelGenDCCOutput and the DCCFirstOutput it sets.
struct DccOutputRange {
    AddressLabel label;
    int dccFirstOutput = 0;
};

// LabelGenXDCCOutput and the XDCCFirstAddress it sets.
struct XdccOutputRange {
    AddressLabel label;
    int xdccFirstAddress = 0;
};

// dccAddressText is the DCC address field; a non-numeric text reads as 0.
// The first output is rounded half to the even neighbour (the field may hold
// a fraction). First outputs are ints, not 16-bit, so that a wild address
// text cannot overflow.
DccOutputRange showDccOutputRange(std::string_view dccAddressText, bool allowAddress0,
                                  int numberingBase, int dccAddressTotal);
XdccOutputRange showXdccOutputRange(std::string_view xdccAddressText, bool allowAddress0,
                                    int numberingBase, int xdccAddressTotal);

// lblDCCAddress / lblXDCCAddress: the pin's first address, "-" without one.
std::string showPinDccAddress(int dccAddressCount, int dccFirstOutput, int dccAddressIndex);
std::string showPinXdccAddress(int xdccAddressCount, int xdccFirstAddress, int xdccAddressIndex);

struct SerialAddressInputs {
    int pellamAddressCount = 0;  // of the current pin
    int pellamAddressIndex = 0;  // of the current pin
    int moduleAddress = 0;
    int extendedAddress = 0;
    int numberingBase = 0;
    bool pellamFlexAddressing = false;  // CheckGenPellamaddr
    int pellamAddress = 0;              // flex address in units of four outputs
    bool nativeMode = false;            // CheckGenTarvexNative
    bool checkXaddress = false;         // the link sends the eXtended address byte
};

struct PinSerialAddress {
    std::string serialAddress;  // lblSerialAddress
    std::string pinAddress;     // lblPinAddress, "M.i" or "M.X.i"
    friend bool operator==(const PinSerialAddress&, const PinSerialAddress&) = default;
};

PinSerialAddress showPinSerialAddress(const SerialAddressInputs& in);

// The same, reading the store: the general settings' address fields, the
// totals of the last passes, CurrentPin's counts and indexes. The caller
// keeps dccFirstOutput / xdccFirstAddress in the store if it wants them later.
DccOutputRange showDccOutputRange(const ConfigurationStore& store);
XdccOutputRange showXdccOutputRange(const ConfigurationStore& store);
std::string showPinDccAddress(const ConfigurationStore& store);
std::string showPinXdccAddress(const ConfigurationStore& store);
SerialAddressInputs serialAddressInputs(const ConfigurationStore& store, bool checkXaddress);

}  // namespace tarvex
