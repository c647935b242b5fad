#pragma once
// State of the red busy label (LabelAction). A button that schedules a long
// operation shows it (on the window's thread); the operation hides it at its
// end (on the board thread when it runs as a board job). Listeners run on
// the thread that changed the state; a window that runs operations as board
// jobs shows the job's own busy state instead (BoardWorker::busyChanged).

#include "Listeners.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

namespace tarvex {

class BusyLabel {
public:
    static constexpr std::string_view kText = "  Working ... Please WAIT";

    bool visible() const { return m_visible.load(); }
    void show() { set(true); }
    void hide() { set(false); }
    [[nodiscard]] ListenerHandle addListener(std::function<void(bool)> listener) {
        return m_listeners.add(std::move(listener));
    }

private:
    void set(bool on) {
        m_visible.store(on);
        m_listeners.notify(on);
    }

    std::atomic<bool> m_visible{false};
    ListenerList<bool> m_listeners;
};

}  // namespace tarvex
