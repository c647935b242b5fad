#pragma once
// What a page needs from the main window: the live configuration, the
// dialogs, and the three ways of reaching the board or the other pages.
//
// The ownership rule: the GUI thread alone owns the live configuration (the
// store and the event-control model with its enable map). A board job never
// sees it: it works on the board context's own copy, taken when the job is
// handed to the board thread; a user job's result is committed to the live
// configuration whole when it ended, in posting order. So a page reads and
// writes store() and events() at any time on the GUI thread, and reaches the
// board (link, port, traffic log) only through jobs.

#include "OperationScheduler.h"

#include <functional>

namespace tarvex {
class BoardContext;
struct ConfigurationStore;
class EventControlModel;
class Prompts;
class RefreshList;
}  // namespace tarvex

namespace tarvex::ui {

class PageHost {
public:
    virtual ~PageHost() = default;
    // The live configuration; GUI thread only.
    virtual ConfigurationStore& store() = 0;
    virtual EventControlModel& events() = 0;
    // The board context: on the GUI thread only while no job is on the board
    // thread (the window fails loudly otherwise); jobs get their own reference.
    virtual BoardContext& board() = 0;
    // Message boxes on the GUI thread.
    virtual Prompts& prompts() = 0;
    // Work the user started is queued or running: input waits for its end.
    virtual bool boardBusy() const = 0;
    // "Use eXtended Addr" as last drawn (a copy of the link's flag).
    virtual bool extendedAddressing() const = 0;
    // A scheduled long operation by name, posted at once behind a running
    // job: its guard, the busy strip with progress and Cancel, then the
    // refreshes it recorded.
    virtual void requestOperation(OperationName op) = 0;
    // A short board job (one transaction, a live command): queued behind a
    // running job; `after` runs on the GUI thread when it ended, then the
    // recorded refreshes.
    virtual void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) = 0;
    // Work nobody waits for (monitor polls): never shown as busy, never holds
    // input back, commits nothing to the live configuration.
    virtual void runBackgroundJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) = 0;
    // An edit reached without an input event (a button's click() from the
    // program) while user work runs: done after that work, in order with the
    // input held back meanwhile. At once when no user work runs.
    virtual void afterUserWork(std::function<void()> action) = 0;
    // Redraws what an edit needs, through the pages' refresh functions.
    virtual void applyRefreshes(const RefreshList& list) = 0;
};

}  // namespace tarvex::ui
