/*
 * Puts a whole store into its start-up state, or clears the parts of one pin that a loaded record
 * fills. Both set the address counts to 1, but only initialiseStore recomputes the indexes; after
 * prepareLoadedPin that is left to the caller.
 */
#include "ConfigurationStore.h"

#include "AddressAllocation.h"

namespace tarvex {

void initialiseStore(ConfigurationStore& store) {
    store = ConfigurationStore{};
    store.dataFileVersion = "3100";
    store.moduleAddress = 0;
    store.extendedAddress = 0;
    store.general.pellamAddress = 0;
    store.general.moduleExtendedAddress = 0;
    store.currentPin = 0;
    store.expertMode = false;
    store.suppressChangeEvents = false;

    for (int p = 0; p < kPinCount; ++p) {
        for (int e = 0; e < kEventInputs; ++e) {
            // Zero is a valid action, so "none" has to be written explicitly over the zeros of the
            // fresh store.
            store.eventControl[p].eventOn[e] = -1;
            store.eventControl[p].eventOff[e] = -1;
        }
    }
    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& pin = store.pins[p];
        pin.dccAddressCount = 1;
        pin.xdccAddressCount = 1;
        pin.pellamAddressCount = 1;
        pin.devicePointer = 0;
        pin.deviceDescription.clear();
    }
    // Must follow the loop above, since the indexes depend on the counts.
    recomputeAddressIndexes(store);
    store.numberingBase = 1;
    store.deviceFileLabel = "Unknown";
}

void prepareLoadedPin(ConfigurationStore& store, int pin) {
    // at() throws for a pin outside 0..32; a negative one becomes a huge index and throws too.
    PinRecord& r = store.pins.at(static_cast<std::size_t>(pin));
    r.dccAddressCount = 1;
    r.xdccAddressCount = 1;
    r.pellamAddressCount = 1;
    for (int a = 0; a < 12; ++a) {
        r.aspects[a].description.clear();
        for (int s = 0; s < 9; ++s) r.aspects[a].steps[s] = AspectStep{};
    }
}

}  // namespace tarvex
