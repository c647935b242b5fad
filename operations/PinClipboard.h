#pragma once
// The copy, paste and clear tools of the three edit dialogs: a whole pin, a
// whole aspect, single steps. They act on the store at CurrentPin,
// CurrentAspect and CurrentStep. The clipboards are plain values that their
// dialogs keep for the whole run, so a copy stays available for later pastes.

#include "ConfigurationStore.h"

namespace tarvex {

struct PinClipboard {
    PinRecord record;
    int source = 0;  // the pin it was copied from
    bool hasData = false;
};

struct AspectClipboard {
    Aspect aspect;
    bool hasData = false;
};

// The highest step the tools touch: 8 for 4 aspects of 9 steps, else 2.
int lastClipboardStep(const PinRecord& pin);

void copyPin(const ConfigurationStore& store, PinClipboard& clip);
// False (and nothing changed) when nothing was copied yet: the caller shows
// "Nothing to Paste". Otherwise the device headed by CurrentPin is dissolved,
// the pin takes every field of the copy, a member keeps pointing at the head
// it pointed at, and the address indexes follow the pasted counts.
bool pastePin(ConfigurationStore& store, const PinClipboard& clip);
// Dissolves the device headed by CurrentPin and empties the pin; the address
// counts, PinConfigActive1, element 12, aspect 12 and step 9 stay.
void clearPin(ConfigurationStore& store);

void copyAspect(const ConfigurationStore& store, AspectClipboard& clip);
bool pasteAspect(ConfigurationStore& store, const AspectClipboard& clip);
// Empty description, steps 0..8 all 0.
void clearAspect(ConfigurationStore& store);
// Empty description; the steps before the first empty step stay, that step
// keeps opcode 0 with its other fields 0, every later step up to 8 becomes 0.
void cleanupAspect(ConfigurationStore& store);

// Within the shape: steps CurrentStep..last-1 move up one (the old last step
// is lost) and CurrentStep becomes empty; at or past last, last is emptied.
void insertStep(ConfigurationStore& store);
// Steps CurrentStep+1..last move down one and last becomes empty; at or past
// last, CurrentStep is emptied.
void deleteStep(ConfigurationStore& store);

}  // namespace tarvex
