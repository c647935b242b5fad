#pragma once
// The configuration the built-in "Simulated board" ships with, so that a
// newcomer who presses Read All without hardware sees a plausible board: a
// three-light signal over pins 1..3, a point servo, a dimmed PWM lamp, a
// warning blinker, a push-button input and event actions tying them together.

#include "BoardMemory.h"

namespace tarvex::sim {

BoardMemory demoBoardMemory();

}  // namespace tarvex::sim
