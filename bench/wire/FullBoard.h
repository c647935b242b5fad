#pragma once
// A board with everything in use, for figures of whole-board operations:
// the demo board's general settings and device layout, every one of the 32
// pins with 4 aspects of 9 steps, and an action on every event input.

#include "ConfigurationStore.h"
#include "EventWireEncoding.h"

namespace tarvex::bench {

struct FullBoard {
    ConfigurationStore store;
    wire::EnableMap enableMap{};
};

FullBoard makeFullBoard();

// The parts a Read All brings back: general settings, pins, event actions.
bool sameBoardContent(const ConfigurationStore& a, const ConfigurationStore& b);

}  // namespace tarvex::bench
