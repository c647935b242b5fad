#pragma once
// Moving one pin's share of the store between the tool and the board, and the
// combinations over one pin, one multi-pin device and all 32 pins.
//
// Results: Failed when an exchange failed (the link has already said why) or
// a reply was malformed (the message is shown here); Cancelled when the user
// cancelled (see Progress); Unacknowledged when every write went out but an
// awaited acknowledgement did not come (the writes go on past it). A read
// that does not end Done leaves the store as it was (Transaction.h).

#include "BoardSession.h"
#include "Outcome.h"
#include "PinWireEncoding.h"

namespace tarvex {

class ProgressCounter;
using wire::PinConfigSet;

// Aspect configuration, every step of the shape, initial aspect, address
// configuration. Ticks "Bidirectional Comm." first.
Outcome readPinAspects(BoardSession& s, int pin);
// One parameter set. Ticks "Bidirectional Comm." first.
Outcome readPinConfig(BoardSession& s, PinConfigSet set, int pin);
// readPinAspects, then readPinConfig(permanent), whose result is not used.
Outcome readOnePin(BoardSession& s, int pin);
// readOnePin for 0..31, stopping at the first that does not carry on.
Outcome readEveryPin(BoardSession& s);
// The same as a part of a longer operation, counting one item per pin.
Outcome readEveryPin(BoardSession& s, ProgressCounter& progress);
// Every pin whose board-side device pointer names the same head as pin's.
Outcome readDevicePins(BoardSession& s, int pin);

// Aspect configuration, init byte, address configuration, every aspect.
Outcome writePinAspects(BoardSession& s, int pin);
// The steps of one aspect; Failed without sending for a pin without aspects.
Outcome writeAspect(BoardSession& s, int pin, int aspect);
// One parameter set, once, without pause. The result is the send's; the
// routines that combine writes do not use it.
Outcome writePinConfig(BoardSession& s, PinConfigSet set, int pin);
// writePinAspects, then writePinConfig(permanent).
Outcome writeOnePin(BoardSession& s, int pin);
// writeOnePin for 0..31, stopping at the first that does not carry on.
Outcome writeEveryPin(BoardSession& s);
Outcome writeEveryPin(BoardSession& s, ProgressCounter& progress);
// writeOnePin for every pin of pin's device as the store has it; stops at the
// first that does not carry on.
Outcome writeDevicePins(BoardSession& s, int pin);

// After Read Pin, Read Device and Read All Devices, whatever their result:
// recompute the address indexes, tell the window to redraw the address ranges
// and the pin, hide the busy label, redraw the configuration page.
void refreshAfterPinRead(BoardSession& s);

// The head pin of pin's device is a real head (its own pointer is 0). A
// pointer that leads off the board counts as no device.
bool deviceHeadIsReal(const ConfigurationStore& store, int pin);

}  // namespace tarvex
