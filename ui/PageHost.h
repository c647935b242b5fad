#pragma once
// What a page needs from the main window: the board context, the dialogs,
// and the three ways of reaching the board or the other pages.

#include "OperationScheduler.h"

#include <functional>

namespace tarvex {
class BoardContext;
class Prompts;
class RefreshList;
}  // namespace tarvex

namespace tarvex::ui {

class PageHost {
public:
    virtual ~PageHost() = default;
    // GUI thread only while !boardBusy(); jobs use it on the board thread.
    virtual BoardContext& board() = 0;
    // Message boxes on the GUI thread.
    virtual Prompts& prompts() = 0;
    virtual bool boardBusy() const = 0;
    // A scheduled long operation by name: its guard, the busy strip with
    // progress and Cancel, then the refreshes it recorded.
    virtual void requestOperation(OperationName op) = 0;
    // A short board job (one transaction, a live command): queued behind a
    // running job; `after` runs on the GUI thread when it ended, then the
    // recorded refreshes.
    virtual void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) = 0;
    // Redraws what an edit needs, through the pages' refresh functions.
    virtual void applyRefreshes(const RefreshList& list) = 0;
};

}  // namespace tarvex::ui
