#pragma once
// Long operations report how far they are and poll for a cancel request
// between two exchanges. The window's worker thread and the command line set
// the cancel flag; the operation only reads it. The front end calls reset()
// before it starts the next operation.

#include <atomic>
#include <string>

namespace tarvex {

// Shown once when an operation stops because the user cancelled it.
inline constexpr const char* kOperationCancelled = "Operation cancelled";

class Progress {
public:
    virtual ~Progress() = default;
    // done of total items; what names the current item, e.g. "Pin 5".
    virtual void report(int done, int total, const std::string& what) { (void)done; (void)total; (void)what; }
    bool cancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    void requestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
    void reset() {
        m_cancel.store(false, std::memory_order_relaxed);
        m_cancelNoticed.store(false, std::memory_order_relaxed);
    }
    // True for the first caller after a cancel: nested routines unwind through
    // the same cancel, and the user is told about it once.
    bool claimCancelNotice() { return !m_cancelNoticed.exchange(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_cancelNoticed{false};
};

}  // namespace tarvex
