/*
 * Builds a line with one board per address in kSimulatedLayoutModules, each with its own demo
 * memory, and offers it as a port list entry.
 */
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
    // Memories are numbered by position, not address: module 8 is third and gets number 2. This
    // must run before config is moved from.
    for (std::size_t i = 0; i < lineModules(config).size(); ++i) memories.push_back(demoLayoutMemory(int(i)));
    return std::make_shared<SharedLine>(std::move(config), std::move(memories));
}
}  // namespace

SimulatedLayoutSource::SimulatedLayoutSource(Clock& clock, LineConfig config)
    : SimulatedLineSource(clock, layoutLine(std::move(config)),
                          {kSimulatedLayoutPortName, kSimulatedLayoutPortAlias,
                           "Three simulated Tarvex boards on one line (modules 1, 4 and 9)",
                           "the simulated layout"}) {}

}  // namespace tarvex::sim
