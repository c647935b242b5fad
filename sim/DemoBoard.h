#pragma once
// The configuration the built-in "Simulated board" ships with, so that a
// newcomer who presses Read All without hardware sees a plausible board: a
// three-light signal over pins 1..3, a point servo, a dimmed PWM lamp, a
// warning blinker, a push-button input and event actions tying them together.

#include "BoardMemory.h"

namespace tarvex::sim {

BoardMemory demoBoardMemory();

// The boards of the demo layout, each with its own identification string and
// pins: 0 "Main station" (the demo board), 1 "Yard east" (points and a
// shunting signal), 2 "Junction" (a searchlight signal and a crossing);
// from 3 on a board with only an ID string ("Board N").
BoardMemory demoLayoutMemory(int index);

}  // namespace tarvex::sim
