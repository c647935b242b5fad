#pragma once
// Each pin answers to consecutive addresses of three kinds, handed out in pin
// order. The indexes and totals are derived data, right only after a pass.

#include "ConfigurationStore.h"

#include <cstdint>

namespace tarvex {

struct AddressTotals {
    int16_t dccAddressTotal = 0;
    int16_t xdccAddressTotal = 0;
    int16_t pellamAddressTotal = 0;
};

int16_t recomputeDccIndexes(ConfigurationStore& store);
int16_t recomputeXdccIndexes(ConfigurationStore& store);
int16_t recomputePellamIndexes(ConfigurationStore& store);

// All three passes.
AddressTotals recomputeAddressIndexes(ConfigurationStore& store);

}  // namespace tarvex
