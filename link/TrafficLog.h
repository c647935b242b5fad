#pragma once
// Text model of the "Corvan Communication" window: one line per interface
// frame written ("> 2858") and one per answer ("< 2A1253", empty when none
// came). The window shows text() and follows the listeners.
//
// The log would otherwise grow for the whole run (a feedback monitor polls
// several times a second), so it keeps only the newest kMaxLines lines and
// drops the oldest whole lines first; a partial line is never shown.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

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

    void addListener(Listener l) { m_listeners.push_back(std::move(l)); }

private:
    std::size_t m_maxLines;
    std::deque<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::vector<Listener> m_listeners;
};

}  // namespace tarvex
