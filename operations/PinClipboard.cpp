/*
 * Copies, pastes and clears pins and aspects, and shifts the steps of an aspect, directly in the
 * store. The store's current pin, aspect and step select the target and are range-checked before
 * they index an array; out of range, nothing is edited. Replacing or clearing a pin first
 * dissolves the device it heads.
 */
#include "PinClipboard.h"

#include "AddressAllocation.h"
#include "DeviceGroup.h"
#include "StepEncoding.h"

namespace tarvex {

namespace {

// The tools cover steps 0..8 and aspects 0..11 whatever the shape; the
// spare entries (step 9, aspect 12) are never touched.
constexpr int kToolSteps = 9;
constexpr int kToolAspects = 12;

bool validAspect(const ConfigurationStore& s) {
    return s.currentPin < kPinCount && s.currentAspect < kAspectEntries;
}

// The step is checked against the nine tool steps, not the pin's shape; insertStep and deleteStep
// handle a step past the shape themselves.
bool validStep(const ConfigurationStore& s) { return validAspect(s) && s.currentStep < kToolSteps; }

PinRecord& currentRecord(ConfigurationStore& s) { return s.pins[s.currentPin]; }

Aspect& currentAspect(ConfigurationStore& s) { return currentRecord(s).aspects[s.currentAspect]; }

void emptyAspect(Aspect& a) {
    a.description.clear();
    for (int i = 0; i < kToolSteps; ++i) a.steps[static_cast<std::size_t>(i)] = AspectStep{};
}

}  // namespace

int lastClipboardStep(const PinRecord& pin) { return pin.aspectConfig == kAspectConfig4x9 ? 8 : 2; }

void copyPin(const ConfigurationStore& store, PinClipboard& clip) {
    if (store.currentPin >= kPinCount) return;
    clip.record = store.pins[store.currentPin];
    clip.source = store.currentPin;
    clip.hasData = true;
}

bool pastePin(ConfigurationStore& store, const PinClipboard& clip) {
    if (!clip.hasData) return false;
    // The result only says whether there was something to paste, so a pin out of range still gives
    // true.
    if (store.currentPin >= kPinCount) return true;
    const int pin = store.currentPin;
    dissolveDevice(store, pin);
    PinRecord& r = currentRecord(store);
    r = clip.record;
    // A device pointer is relative to its own pin. Pin 6 with pointer -2 has its head at 4; pasted
    // on pin 9 the pointer becomes 6 - 2 - 9 = -5, which again leads to 4. A pointer of 0 is left
    // alone, so the pasted pin is its own head.
    if (clip.record.devicePointer != 0)
        r.devicePointer = static_cast<int16_t>(clip.source + clip.record.devicePointer - pin);
    // The pasted counts move the first addresses of every later pin.
    recomputeAddressIndexes(store);
    return true;
}

// The address counts are kept, so the first addresses of later pins do not move and no recompute
// is needed.
void clearPin(ConfigurationStore& store) {
    if (store.currentPin >= kPinCount) return;
    dissolveDevice(store, store.currentPin);
    PinRecord& r = currentRecord(store);
    r.description.clear();
    r.deviceDescription.clear();
    r.initAspect = 0;
    r.aspectConfig = 0;
    r.devicePointer = 0;
    for (int e = 0; e <= 11; ++e) r.pinConfig[static_cast<std::size_t>(e)] = 0;
    for (int a = 0; a < kToolAspects; ++a) emptyAspect(r.aspects[static_cast<std::size_t>(a)]);
}

void copyAspect(const ConfigurationStore& store, AspectClipboard& clip) {
    if (!validAspect(store)) return;
    clip.aspect = store.pins[store.currentPin].aspects[store.currentAspect];
    clip.hasData = true;
}

bool pasteAspect(ConfigurationStore& store, const AspectClipboard& clip) {
    if (!clip.hasData) return false;
    if (validAspect(store)) currentAspect(store) = clip.aspect;
    return true;
}

void clearAspect(ConfigurationStore& store) {
    if (validAspect(store)) emptyAspect(currentAspect(store));
}

void cleanupAspect(ConfigurationStore& store) {
    if (!validAspect(store)) return;
    Aspect& a = currentAspect(store);
    a.description.clear();
    bool ended = false;
    for (int i = 0; i < kToolSteps; ++i) {
        AspectStep& s = a.steps[static_cast<std::size_t>(i)];
        // Once one empty step is met, the rest go too: opcodes 5, 0, 7 become 5, 0, 0.
        if (ended || s.opcode == 0) {
            ended = true;
            s = AspectStep{};
        }
    }
}

void insertStep(ConfigurationStore& store) {
    if (!validStep(store)) return;
    const int last = lastClipboardStep(currentRecord(store));
    auto& steps = currentAspect(store).steps;
    const int cur = store.currentStep;
    if (cur < last) {
        // Runs from the top down so that each step is copied before it is overwritten; upwards,
        // the current step would be repeated to the end.
        for (int s = last; s > cur; --s) steps[static_cast<std::size_t>(s)] = steps[static_cast<std::size_t>(s - 1)];
        steps[static_cast<std::size_t>(cur)] = AspectStep{};
    } else {
        steps[static_cast<std::size_t>(last)] = AspectStep{};
    }
}

void deleteStep(ConfigurationStore& store) {
    if (!validStep(store)) return;
    const int last = lastClipboardStep(currentRecord(store));
    auto& steps = currentAspect(store).steps;
    const int cur = store.currentStep;
    if (cur < last) {
        // Runs upwards for the same reason: each step takes its right neighbour before that one
        // changes.
        for (int s = cur; s < last; ++s) steps[static_cast<std::size_t>(s)] = steps[static_cast<std::size_t>(s + 1)];
        steps[static_cast<std::size_t>(last)] = AspectStep{};
    } else {
        steps[static_cast<std::size_t>(cur)] = AspectStep{};
    }
}

}  // namespace tarvex
