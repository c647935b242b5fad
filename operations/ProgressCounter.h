#pragma once
// Counts the items of a long operation against a Progress that may be absent,
// so that a whole-board operation can hand one count through its parts.

#include "BoardSession.h"
#include "Progress.h"

#include <string>

namespace tarvex {

class ProgressCounter {
public:
    ProgressCounter(Progress* progress, int total) : m_progress(progress), m_total(total) {}
    // The same, also keeping the session's position (BoardSession::position).
    ProgressCounter(BoardSession& s, int total) : m_progress(s.progress), m_session(&s), m_total(total) {}
    // Reports the item about to start (done = items finished before it).
    void next(const std::string& what) {
        if (m_session) {
            m_session->position = what;
            m_session->detail.clear();
            m_session->itemsDone = m_done;
            m_session->itemsTotal = m_total;
        }
        if (m_progress) m_progress->report(m_done, m_total, what);
        m_started = m_done;
        if (m_done < m_total) ++m_done;
    }
    // Items finished before the one in progress.
    int finished() const { return m_started; }
    // The operation ran to its end: every item done.
    void finish() {
        m_done = m_total;
        m_started = m_total;
        if (m_progress) m_progress->report(m_total, m_total, std::string());
    }
    int total() const { return m_total; }

private:
    Progress* m_progress;
    BoardSession* m_session = nullptr;
    int m_total;
    int m_done = 0;
    int m_started = 0;
};

}  // namespace tarvex
