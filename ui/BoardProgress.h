#pragma once
// Progress of the running board job as the window pulls it: the job reports
// on the board thread, the busy strip reads on the GUI thread.

#include "Progress.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace tarvex::ui {

class BoardProgress final : public Progress {
public:
    void report(int done, int total, const std::string& what) override {
        std::lock_guard lock(m_mutex);
        m_done = done;
        m_total = total;
        m_what = what;
        ++m_reports;
    }
    struct Snapshot {
        int done = 0;
        int total = 0;
        std::string what;
        long reports = 0;
    };
    Snapshot snapshot() const {
        std::lock_guard lock(m_mutex);
        return {m_done, m_total, m_what, m_reports};
    }
    // Before a job starts: nothing reported, no cancel pending.
    void restart() {
        reset();
        std::lock_guard lock(m_mutex);
        m_done = m_total = 0;
        m_what.clear();
    }

private:
    mutable std::mutex m_mutex;
    int m_done = 0;
    int m_total = 0;
    std::string m_what;
    long m_reports = 0;
};

}  // namespace tarvex::ui
