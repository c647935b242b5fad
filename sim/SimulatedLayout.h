#pragma once
// The built-in "Simulated layout (3 boards)": three demo boards with their own
// identification strings and pins on one direct line, at module addresses 1,
// 4 and 9 as shown, so that scanning and backing up a layout can be tried
// without hardware.

#include "Clock.h"
#include "PortSource.h"
#include "SimulatedBoardPort.h"

#include <memory>

namespace tarvex::sim {

inline constexpr const char* kSimulatedLayoutPortName = "Simulated layout (3 boards)";
inline constexpr const char* kSimulatedLayoutPortAlias = "sim-layout";

// Module addresses as stored (0-based).
inline constexpr int kSimulatedLayoutModules[] = {0, 3, 8};

LineConfig simulatedLayoutLine();

class SimulatedLayoutSource final : public SimulatedLineSource {
public:
    explicit SimulatedLayoutSource(Clock& clock, LineConfig config = simulatedLayoutLine());
};

}  // namespace tarvex::sim
