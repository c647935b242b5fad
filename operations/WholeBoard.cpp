#include "WholeBoard.h"

#include "BoardExchange.h"
#include "EventControlTransactions.h"
#include "GeneralMessages.h"
#include "GeneralTransactions.h"
#include "PinTransactions.h"
#include "ProgressCounter.h"
#include "OperationMessages.h"
#include "Transaction.h"
#include "SafetyCopies.h"
#include "WritePrecheck.h"

#include <functional>
#include <initializer_list>

namespace tarvex {

namespace {

using Item = Outcome (*)(BoardSession&);
using Part = std::function<Outcome(BoardSession&, ProgressCounter&)>;

// One general-settings item of the progress count.
Part general(Item item) {
    return [item](BoardSession& s, ProgressCounter& progress) {
        progress.next(genmsg::kProgressGeneral);
        return item(s);
    };
}

Part enableMap(Item item) {
    return [item](BoardSession& s, ProgressCounter& progress) {
        progress.next(genmsg::kProgressEvents);
        return item(s);
    };
}

// Runs the parts in order while each carries on, counting every item of
// every part into one total.
bool runParts(BoardSession& s, int total, std::initializer_list<Part> parts) {
    ProgressCounter progress(s, total);
    for (const Part& part : parts)
        if (!carriesOn(part(s, progress))) return false;
    progress.finish();
    return true;
}

Outcome readEveryPinPart(BoardSession& s, ProgressCounter& p) { return readEveryPin(s, p); }
Outcome writeEveryPinPart(BoardSession& s, ProgressCounter& p) { return writeEveryPin(s, p); }
Outcome readAllEventsPart(BoardSession& s, ProgressCounter& p) { return readAllEvents(s, p); }
Outcome writeAllEventsPart(BoardSession& s, ProgressCounter& p) { return writeAllEvents(s, p); }

}  // namespace

Outcome readAll(BoardSession& s) {
    const ReadStopNotice notice(s, opmsg::kReadAllCaption);
    const Outcome o = asRead(s, [&] {
        return runParts(s, kReadAllItems,
                        {general(readVersion), general(readIdString), general(readDccSettings),
                         general(readAddressSettings), general(readLedConfig), general(readHardwareConfig),
                         general(readSerialSettings), readEveryPinPart, readAllEventsPart,
                         enableMap(readEnableMap)});
    });
    s.refreshes.add(Refresh::GeneralPage);
    refreshAfterPinRead(s);
    // asRead also catches a cancel that lands after the last exchange of a
    // part that then ends normally.
    return notice(o);
}

Outcome writeAll(BoardSession& s) {
    if (!admitWrite(s, WriteScope::wholeBoard())) {
        hideBusyLabel(s);
        return Outcome::Failed;
    }
    if (s.beforeWholeWrite)
        if (const Outcome kept = s.beforeWholeWrite(s, WholeWrite::WriteAll); kept != Outcome::Done) {
            hideBusyLabel(s);
            return kept;
        }
    const WriteStopNotice notice(s);
    const WriteOutcome outcome(s);
    const bool ok = runParts(s, kWriteAllItems,
                             {general(writeIdString), general(writeDccSettings), general(writeLedConfig),
                              general(writeHardwareConfig), general(writeSerialSettings), writeEveryPinPart,
                              writeAllEventsPart, enableMap(writeEnableMap), general(writeAddressSettings)});
    // The ID string may have been cut to the twelve characters the board keeps.
    s.refreshes.add(Refresh::GeneralPage);
    hideBusyLabel(s);
    return notice(outcome(ok));
}

}  // namespace tarvex
