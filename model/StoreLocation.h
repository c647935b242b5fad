#pragma once
// Where a value of the store lives, divided as the data file's records
// divide it: what a refused write names, and what a file load remembers the
// line of, so that the refusal can point into the file.

#include <compare>
#include <map>

namespace tarvex {

struct StoreLocation {
    enum class Area {
        IdString,
        Dcc,               // DCC and extended DCC address, DCC options
        SerialAddressing,  // Pellam addressing, module eXtended address, group mask
        Led,
        Hardware,
        SerialPort,
        EnableMap,
        EventOn,           // of pin
        EventOff,          // of pin
        Pin,               // aspect configuration and initial aspect of pin
        PinConfig,         // of pin
        AddressCounts,     // and device pointer of pin
        Step,              // of pin, aspect, step
    };
    Area area = Area::IdString;
    int pin = -1;
    int aspect = -1;
    int step = -1;
    friend auto operator<=>(const StoreLocation&, const StoreLocation&) = default;
};

// The 1-based line of the record that last filled each location.
using SourceLines = std::map<StoreLocation, int>;

}  // namespace tarvex
