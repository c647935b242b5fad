#pragma once
// The whole board at a glance: one row per pin with what the pages show of it
// one pin at a time. The overview window draws these rows; the rule of each
// column lives here so that the window, the command line and the tests agree.

#include "ConfigurationStore.h"

#include <string>
#include <vector>

namespace tarvex {

struct PinOverviewRow {
    int pin = 0;                // 0..31
    std::string number;         // as shown (plus NumberingBase)
    std::string description;
    std::string configuration;  // "-", "Servo", "PWM", "PWM inverted", "Input", "Input low active", "Unknown (n)"
    std::string aspects;        // "-", "4 x 9 steps", "12 x 3 steps"
    std::string initialAspect;  // "-" or the aspect number
    std::string device;         // the device's name (on its head and every member), or empty
    std::string headPin;        // the head as shown, or empty when the pin stands alone
    std::string dccAddress;     // first basic DCC output, "-" without one
    std::string xdccAddress;    // first extended DCC address, "-" without one
    std::string serialAddress;  // first serial address, "-" without one
    friend bool operator==(const PinOverviewRow&, const PinOverviewRow&) = default;
};

// Reads the address indexes and the first outputs as the store holds them
// (right after the address passes and the general page's range display).
// checkXaddress: the link sends the eXtended address byte.
std::vector<PinOverviewRow> pinOverview(const ConfigurationStore& store, bool checkXaddress);

}  // namespace tarvex
