#pragma once
// Everything a transaction needs to talk to the board and to tell the window
// what changed. The front end (window or tarvexctl) builds one for the whole
// run (see BoardContext) and hands it to every transaction; operations never
// touch a widget.

#include "BusyLabel.h"
#include "Link.h"
#include "Outcome.h"
#include "Progress.h"
#include "Refresh.h"

#include <string>
#include <functional>

namespace tarvex {

class BoardImage;
class EventControlModel;
class WriteFilter;
enum class WholeWrite;

struct BoardSession {
    Link& link;
    EventControlModel& events;
    BusyLabel* busyLabel = nullptr;
    Progress* progress = nullptr;  // null: no progress display, no cancel
    // What the window redraws once the job has ended, in this order. The
    // front end takes and clears it after each job.
    RefreshList refreshes;
    BoardImage* image = nullptr;         // what the board is known to hold; null: not followed
    WriteFilter* writeFilter = nullptr;  // set while one operation writes only some items
    // Where a long operation is, for the message when it stops: the item
    // its progress names ("Pin 7") and the part of it ("Aspect 2").
    std::string position{};
    std::string detail{};
    int itemsDone = 0;  // items finished before the one in progress
    int itemsTotal = 0;
    // Called before the first byte of Write All (and so Write Changes) and of
    // the erase: a safety copy of the board. Anything but Done stops the write.
    std::function<Outcome(BoardSession&, WholeWrite)> beforeWholeWrite = nullptr;

    ConfigurationStore& store() const { return link.store(); }
    Prompts& prompts() const { return link.prompts(); }
};

inline void hideBusyLabel(BoardSession& s) {
    if (s.busyLabel) s.busyLabel->hide();
}

// Whatever shows the pin on the aspect page: the grid and the detail view.
inline void refreshPinView(BoardSession& s) {
    s.refreshes.add(Refresh::AspectGrid);
    s.refreshes.add(Refresh::AspectDetails);
}

}  // namespace tarvex
