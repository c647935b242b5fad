#pragma once
// Everything a transaction needs to talk to the board and to tell the window
// what changed. The front end (window or tarvexctl) builds one for the whole
// run and hands it to every transaction; operations never touch a widget.

#include "BusyLabel.h"
#include "Link.h"
#include "Progress.h"

#include <functional>

namespace tarvex {

class EventControlPage;

// What the window redraws after a transaction changed the store or the page
// model. Every entry may stay empty (the command line needs none of them).
struct SessionNotifications {
    std::function<void()> addressIndexesChanged;  // address ranges: DCC, Pellam, eXtended DCC
    std::function<void()> showPin;                // aspect page: show pin, apply detail view
    std::function<void()> showConfigurationPage;  // pin configuration page
    std::function<void()> pinEventsChanged;       // event-control action boxes (ShowPinEvents ran)
    std::function<void()> enableMapChanged;       // the eight CheckInitEE boxes
};

struct BoardSession {
    Link& link;
    EventControlPage& eventPage;
    BusyLabel* busyLabel = nullptr;
    Progress* progress = nullptr;  // null: no progress display, no cancel
    SessionNotifications notify;

    ConfigurationStore& store() const { return link.store(); }
    Prompts& prompts() const { return link.prompts(); }
};

inline void hideBusyLabel(BoardSession& s) {
    if (s.busyLabel) s.busyLabel->hide();
}

inline void notifyIf(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace tarvex
