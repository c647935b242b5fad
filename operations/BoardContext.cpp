/*
 * Wires the parts of one board connection together. The initialisers build the parts on the shared
 * store and link, then the constructor body connects cancelling, redraws and the session's hooks,
 * and binds operations to the scheduler.
 */
#include "BoardContext.h"

#include "GeneralOperations.h"
#include "PinEventOperations.h"
#include "WriteChanges.h"

namespace tarvex {

// Returns its argument so that it fits inside link's initialiser. Members are built in declaration
// order, so store already exists there.
ConfigurationStore& BoardContext::initialised(ConfigurationStore& s) {
    initialiseStore(s);
    return s;
}

BoardContext::BoardContext(Clock& clock, Prompts& prompts, Progress& progress)
    : link(initialised(store), clock, prompts),
      setup(link),
      events(store),
      session{link, events, &busy, &progress, {}},
      scheduler(link, busy),
      live(link),
      monitor(link),
      m_progress(progress) {
    // A cancel is seen during a long wait for the board, not only between exchanges.
    link.setCancelCheck([&progress] { return progress.cancelRequested(); });
    setup.recordRefreshesInto(&session.refreshes);
    // This callback and those below capture this, so the object must stay at its address; copying
    // is deleted.
    m_linkFlags = link.state().addListener([this](LinkState::Flag, bool) { session.refreshes.add(Refresh::TopStrip); });
    registerGeneralOperations(scheduler, session, report);
    registerPinEventOperations(scheduler, session);
    session.image = &image;
    session.beforeWholeWrite = [this](BoardSession& s, WholeWrite what) { return safetyCopies.beforeWrite(s, what); };
    scheduler.setRoutine(OperationName::WriteChanges, [this] { return writeChanges(session); });
}

}  // namespace tarvex
