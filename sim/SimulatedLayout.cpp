#include "SimulatedLayout.h"

#include "DemoBoard.h"

namespace tarvex::sim {

LineConfig simulatedLayoutLine() {
    LineConfig config;
    config.modules.assign(std::begin(kSimulatedLayoutModules), std::end(kSimulatedLayoutModules));
    config.moduleAddress = config.modules.front();
    return config;
}

namespace {
std::shared_ptr<SharedLine> layoutLine(LineConfig config) {
    std::vector<BoardMemory> memories;
    for (std::size_t i = 0; i < lineModules(config).size(); ++i) memories.push_back(demoLayoutMemory(int(i)));
    return std::make_shared<SharedLine>(std::move(config), std::move(memories));
}
}  // namespace

SimulatedLayoutSource::SimulatedLayoutSource(Clock& clock, LineConfig config)
    : m_clock(clock), m_shared(layoutLine(std::move(config))) {}

std::vector<PortEntry> SimulatedLayoutSource::listPorts() {
    PortEntry e;
    e.label = kSimulatedLayoutPortName;
    e.path = kSimulatedLayoutPortAlias;
    e.description = "Three simulated Tarvex boards on one line (modules 1, 4 and 9)";
    e.source = this;
    return {e};
}

std::unique_ptr<BytePort> SimulatedLayoutSource::open(const std::string& path, int baud, std::string& error) {
    if (path != kSimulatedLayoutPortAlias && path != kSimulatedLayoutPortName) {
        error = "\"" + path + "\" is not the simulated layout";
        return nullptr;
    }
    (void)baud;  // the simulated boards answer at any bit rate
    {
        std::lock_guard lk(m_shared->mutex);
        m_shared->line.reconnect();
    }
    return std::make_unique<SimulatedBoardPort>(m_clock, m_shared);
}

}  // namespace tarvex::sim
