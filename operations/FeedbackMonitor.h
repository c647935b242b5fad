#pragma once
// Polls the board with empty requests while monitoring and lists the four
// data bytes of every reply. The window's 100 ms Timer2 calls tick() while
// running() is true; the list is a text model the window shows.
//
// The list keeps the newest maxLines lines (2000 unless told otherwise): at
// ten polls a second an unbounded list would grow by about 1.3 MB an hour and
// make every redraw slower. Dropping the oldest lines keeps the view current.

#include "Link.h"

#include "NewLines.h"

#include <cstddef>
#include <deque>
#include <string>

namespace tarvex {

class FeedbackMonitor {
public:
    static constexpr std::size_t kDefaultMaxLines = 2000;

    explicit FeedbackMonitor(Link& link, std::size_t maxLines = kDefaultMaxLines);

    // CommandFBM(1) "Monitor" clicked: starts when the port is open.
    void monitorClicked();
    // "Monitor" lost the focus ("Stop" or any other control was clicked).
    void monitorLostFocus();
    // CommandFBM(0) "Clear".
    void clear();
    // One poll; does nothing while not running.
    void tick();

    bool running() const { return m_running; }
    // textFBM: every line ended by CR LF.
    std::string text() const;
    const std::deque<std::string>& lines() const { return m_lines; }
    // Lines dropped from the top since the last clear.
    std::size_t droppedLines() const { return m_dropped; }
    // The lines added since cursor (0 = since the start of the run). The
    // polls run on the board thread; take the lines after the job.
    NewLines linesSince(std::size_t cursor) const { return newLinesSince(m_lines, m_added, cursor); }

private:
    void addLine(std::string line);

    Link& m_link;
    std::size_t m_maxLines;
    bool m_running = false;
    std::deque<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::size_t m_added = 0;  // over the whole run; clear() keeps counting
};

}  // namespace tarvex
