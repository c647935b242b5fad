#include "StartPort.h"

namespace tarvex {

int portEntryNamed(const std::vector<PortEntry>& ports, const std::string& name) {
    // An empty name would match every entry without a stable name.
    if (name.empty()) return -1;
    int entry = -1;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].path == name || ports[i].label == name || ports[i].stableName == name) entry = int(i);
    return entry;
}

int bitRateIndexOf(int baud) {
    for (std::size_t i = 0; i < kBitRates.size(); ++i)
        if (kBitRates[i].baud == baud) return int(i);
    return -1;
}

}  // namespace tarvex
