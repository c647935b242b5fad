/*
 * Blocks the calling thread for at least the duration asked.
 */
#include "Clock.h"

#include <thread>

namespace tarvex {

void SteadyClock::sleepFor(Duration d) { std::this_thread::sleep_for(d); }

}  // namespace tarvex
