#pragma once
// Counts the items of a long operation against a Progress that may be absent,
// so that a whole-board operation can hand one count through its parts.

#include "Progress.h"

#include <string>

namespace tarvex {

class ProgressCounter {
public:
    ProgressCounter(Progress* progress, int total) : m_progress(progress), m_total(total) {}
    // Reports the item about to start (done = items finished before it).
    void next(const std::string& what) {
        if (m_progress) m_progress->report(m_done, m_total, what);
        if (m_done < m_total) ++m_done;
    }
    // The operation ran to its end: every item done.
    void finish() {
        m_done = m_total;
        if (m_progress) m_progress->report(m_total, m_total, std::string());
    }
    int total() const { return m_total; }

private:
    Progress* m_progress;
    int m_total;
    int m_done = 0;
};

}  // namespace tarvex
