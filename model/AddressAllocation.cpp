#include "AddressAllocation.h"

namespace tarvex {

namespace {

// Entry 32 takes part: its counts are 0 unless a file set them.
template <typename CountOf>
int16_t pass(ConfigurationStore& store, std::array<uint8_t, kPinEntries>& index, CountOf countOf) {
    int sum = 0;
    for (int p = 0; p < kPinEntries; ++p) {
        index[p] = static_cast<uint8_t>(sum);
        sum += countOf(store.pins[p]);
    }
    return static_cast<int16_t>(sum);
}

}  // namespace

int16_t recomputeDccIndexes(ConfigurationStore& store) {
    return pass(store, store.dccAddressIndex, [](const PinRecord& r) { return r.dccAddressCount; });
}

int16_t recomputeXdccIndexes(ConfigurationStore& store) {
    return pass(store, store.xdccAddressIndex, [](const PinRecord& r) { return r.xdccAddressCount; });
}

int16_t recomputePellamIndexes(ConfigurationStore& store) {
    return pass(store, store.pellamAddressIndex, [](const PinRecord& r) { return r.pellamAddressCount; });
}

AddressTotals recomputeAddressIndexes(ConfigurationStore& store) {
    return {recomputeDccIndexes(store), recomputeXdccIndexes(store), recomputePellamIndexes(store)};
}

}  // namespace tarvex
