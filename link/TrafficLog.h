#pragma once
// Text model of the "Corvan Communication" window: one line per interface
// frame written ("> 2858") and one per answer ("< 2A1253", empty when none
// came). Lines are appended by the exchange, so on the board thread while a
// board job runs; listeners run there too. A window on another thread takes
// the new lines with linesSince() after the job instead.
//
// The log would otherwise grow for the whole run (a feedback monitor polls
// several times a second), so it keeps only the newest kMaxLines lines and
// drops the oldest whole lines first; a partial line is never shown.

#include "Listeners.h"
#include "NewLines.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace tarvex {

class TrafficLog {
public:
    static constexpr std::size_t kMaxLines = 5000;

    enum class Change { Appended, Cleared };
    // Appended: line is the new line (without CR LF); the oldest lines may have
    // been dropped at the same time. Cleared: line is empty.
    using Listener = std::function<void(Change, const std::string& line)>;

    explicit TrafficLog(std::size_t maxLines = kMaxLines) : m_maxLines(maxLines ? maxLines : 1) {}

    void appendLine(const std::string& line);
    void clear();  // "Clear" of the window

    // Every line followed by CR LF, as the window's text box holds it.
    std::string text() const;
    const std::deque<std::string>& lines() const { return m_lines; }
    std::size_t droppedLines() const { return m_dropped; }

    // The lines appended since cursor (0 = since the start of the run).
    NewLines linesSince(std::size_t cursor) const { return newLinesSince(m_lines, m_appended, cursor); }

    // Runs on the thread that appends or clears (see above).
    [[nodiscard]] ListenerHandle addListener(Listener l) { return m_listeners.add(std::move(l)); }

private:
    std::size_t m_maxLines;
    std::deque<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::size_t m_appended = 0;  // over the whole run; clear() keeps counting
    ListenerList<Change, const std::string&> m_listeners;
};

}  // namespace tarvex
