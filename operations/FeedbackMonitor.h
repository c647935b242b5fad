#pragma once
// Polls the board with empty requests while monitoring and lists the four
// data bytes of every reply. The window's 100 ms Timer2 calls tick() while
// running() is true; the list is a text model the window shows.
//
// The list keeps the newest maxLines lines (2000 unless told otherwise): at
// ten polls a second an unbounded list would grow by about 1.3 MB an hour and
// make every redraw slower. Dropping the oldest lines keeps the view current.

#include "Link.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace tarvex {

// How far a view of the list has come: the clears it has seen and the lines
// added since the last of them (dropped ones included).
struct FeedbackMark {
    std::size_t clears = 0;
    std::size_t added = 0;
    friend bool operator==(const FeedbackMark&, const FeedbackMark&) = default;
};

// What a view at some mark needs to catch up with the list, so that a window
// appends the new lines instead of redrawing the whole list at every poll.
struct FeedbackUpdate {
    bool restart = false;            // empty the view first: the list was cleared
    std::vector<std::string> lines;  // to append, oldest first
    FeedbackMark mark;               // where the view is afterwards
};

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
    // Lines the view at `seen` lacks; lines dropped meanwhile stay missed.
    FeedbackUpdate updateSince(FeedbackMark seen) const;

private:
    void addLine(std::string line);

    Link& m_link;
    std::size_t m_maxLines;
    bool m_running = false;
    std::deque<std::string> m_lines;
    std::size_t m_dropped = 0;
    std::size_t m_clears = 0;
};

}  // namespace tarvex
