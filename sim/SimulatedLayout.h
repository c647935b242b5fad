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

class SimulatedLayoutSource final : public PortSource {
public:
    explicit SimulatedLayoutSource(Clock& clock, LineConfig config = simulatedLayoutLine());
    std::vector<PortEntry> listPorts() override;
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override;
    // Not locked: use it while no port of this source is in use.
    SimulatedLine& line() { return m_shared->line; }

private:
    Clock& m_clock;
    std::shared_ptr<SharedLine> m_shared;
};

}  // namespace tarvex::sim
