#include "WholeBoard.h"

#include "BoardExchange.h"
#include "EventControlTransactions.h"
#include "GeneralMessages.h"
#include "GeneralTransactions.h"
#include "PinTransactions.h"
#include "ProgressCounter.h"

#include <initializer_list>

namespace tarvex {

namespace {

using Routine = bool (*)(BoardSession&);

// Runs the routines in order while they succeed; the general part reports
// its own progress, the pin and event parts report theirs.
bool runChain(BoardSession& s, std::initializer_list<Routine> general, std::initializer_list<Routine> rest) {
    ProgressCounter progress(s.progress, static_cast<int>(general.size()));
    for (Routine r : general) {
        progress.next(genmsg::kProgressGeneral);
        if (!r(s)) return false;
    }
    for (Routine r : rest)
        if (!r(s)) return false;
    return true;
}

}  // namespace

bool readAll(BoardSession& s) {
    bool ok = runChain(s,
                       {readVersion, readIdString, readDccSettings, readAddressSettings, readLedConfig,
                        readHardwareConfig, readSerialSettings},
                       {readEveryPin, readAllEvents, readEnableMap});
    // A cancel can land after the last exchange of a part that then ends normally.
    ok = ok && !cancelPending(s);
    s.refreshes.add(Refresh::GeneralPage);
    refreshAfterPinRead(s);
    return ok;
}

bool writeAll(BoardSession& s) {
    bool ok = runChain(s, {writeIdString, writeDccSettings, writeLedConfig, writeHardwareConfig, writeSerialSettings},
                       {writeEveryPin, writeAllEvents, writeEnableMap, writeAddressSettings});
    ok = ok && !cancelPending(s);
    // The ID string may have been cut to the twelve characters the board keeps.
    s.refreshes.add(Refresh::GeneralPage);
    hideBusyLabel(s);
    return ok;
}

}  // namespace tarvex
