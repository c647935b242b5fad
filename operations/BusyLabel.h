#pragma once
// State of the red busy label (LabelAction). A button that schedules a long
// operation shows it; the operation hides it at its end. The window follows
// the state through the listener.

#include <functional>
#include <string_view>
#include <utility>

namespace tarvex {

class BusyLabel {
public:
    static constexpr std::string_view kText = "  Working ... Please WAIT";

    bool visible() const { return m_visible; }
    void show() { set(true); }
    void hide() { set(false); }
    void setListener(std::function<void(bool)> listener) { m_listener = std::move(listener); }

private:
    void set(bool on) {
        m_visible = on;
        if (m_listener) m_listener(on);
    }

    bool m_visible = false;
    std::function<void(bool)> m_listener;
};

}  // namespace tarvex
