#pragma once
// Text model of the "Corvan Communication" window: one line per interface
// frame written ("> 2858") and one per answer ("< 2A1253", empty when none
// came). Beside each such line it keeps the readable form the window shows
// (time stamp, direction, spaced hex, what the frame is: see TrafficLine.h).
// Lines are appended by the exchange, so on the board thread while a
// board job runs; listeners run there too. A window on another thread takes
// the new lines with linesSince() after the job instead.
//
// The log would otherwise grow for the whole run (a feedback monitor polls
// several times a second), so it keeps only the newest kMaxLines lines and
// drops the oldest whole lines first; a partial line is never shown.

#include "Listeners.h"
#include "NewLines.h"
#include "TrafficLine.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace tarvex {

class TrafficLog {
public:
    static constexpr std::size_t kMaxLines = 5000;

    enum class Change { Appended, Cleared };
    // Appended: readable is the new line's readable form; the oldest lines
    // may have been dropped at the same time. Cleared: readable is empty.
    using Listener = std::function<void(Change, const std::string& readable)>;

    explicit TrafficLog(std::size_t maxLines = kMaxLines) : m_maxLines(maxLines ? maxLines : 1) {}

    // A line without a frame behind it: its readable form is the line.
    void appendLine(const std::string& line);
    // line as above, readable from frame with the time stamp of now.
    void appendFrame(const std::string& line, const TrafficFrame& frame);
    // Where the readable lines get their time stamps (tests fix them).
    void setTimeStamps(std::function<std::string()> stamp) { m_stamp = std::move(stamp); }
    void clear();  // "Clear" of the window

    // Every line followed by CR LF, as the window's text box holds it.
    std::string text() const;
    const std::deque<std::string>& lines() const { return m_lines; }
    const std::deque<std::string>& readableLines() const { return m_readable; }
    std::size_t droppedLines() const { return m_dropped; }

    // The lines appended since cursor (0 = since the start of the run).
    NewLines linesSince(std::size_t cursor) const { return newLinesSince(m_lines, m_appended, cursor); }

    // Runs on the thread that appends or clears (see above).
    [[nodiscard]] ListenerHandle addListener(Listener l) { return m_listeners.add(std::move(l)); }

private:
    void append(const std::string& line, const std::string& readable);

    std::size_t m_maxLines;
    std::deque<std::string> m_lines;
    std::deque<std::string> m_readable;  // the same lines, readable
    std::function<std::string()> m_stamp = localTimeStamp;
    std::size_t m_dropped = 0;
    std::size_t m_appended = 0;  // over the whole run; clear() keeps counting
    ListenerList<Change, const std::string&> m_listeners;
};

}  // namespace tarvex
