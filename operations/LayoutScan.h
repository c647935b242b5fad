#pragma once
// Finding the boards on a line: every module address (16 direct, 32 behind
// a bus interface) is asked for its firmware version with a short reply
// window of its own, then each board that answered for its ID string. Runs
// on a LayoutLink, so the main link's settings and the user's configuration
// stay as they were.

#include "Clock.h"
#include "Link.h"
#include "Outcome.h"
#include "Progress.h"

#include <string>
#include <vector>

namespace tarvex {

struct ScannedBoard {
    int module = 0;  // as stored, 0..31
    std::string firmware;
    std::string idString;
    std::string problem;  // set when the ID string could not be read
};

struct ScanResult {
    Outcome outcome = Outcome::Done;  // Failed: the port or the bus interface failed
    std::vector<ScannedBoard> boards;
    std::string problem;
};

// Addresses a scan asks: 16 on the direct link, 32 tunnelled.
int scanAddressCount(bool tunnelled);

// The reply window of one version request during a scan: twice the time the
// bytes take on the wire at `baud` (the synchronisation, the request, the
// reply; tunnelled also the interface frames and polls), plus a floor for
// the latency timers of USB serial adapters and, tunnelled, the interface's
// turnaround.
Duration scanReplyWindow(int baud, bool tunnelled);

// One progress item per address ("Module N", N as shown). A cancel stops
// before the next address; the boards found so far are kept.
ScanResult scanLayout(Link& main, int baud, Progress* progress);

}  // namespace tarvex
