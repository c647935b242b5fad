#pragma once
// Runs one tarvexctl command over the same operations, files and link code
// as the window. Returns the process exit status.

#include "CliOptions.h"

#include <cstdio>
#include <string>

#include "Progress.h"

namespace tarvex::cli {

// Progress as one self-overwriting line on stderr ("Pin 5: 5 of 32, 15%"),
// shown only when asked for. Ctrl-C sets its cancel flag directly, so the
// running operation stops before its next exchange.
class TerminalProgress : public Progress {
public:
    explicit TerminalProgress(std::FILE* err) : m_err(err) {}
    void setShown(bool shown) { m_shown = shown; }
    void report(int done, int total, const std::string& what) override;
    void finish();
    // The last report, shown or not: where an interrupted operation stopped.
    int lastDone() const { return m_lastDone; }
    int lastTotal() const { return m_lastTotal; }
    const std::string& lastWhat() const { return m_lastWhat; }

private:
    int m_lastDone = 0;
    int m_lastTotal = 0;
    std::string m_lastWhat;
    std::FILE* m_err;
    bool m_shown = false;
    bool m_dirty = false;
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitBoard = 1;        // no answer, invalid reply, differences found
inline constexpr int kExitUsage = 2;        // usage error, unreadable or unwritable file
inline constexpr int kExitInterrupted = 130;

int runCommand(const CliOptions& options, std::FILE* out, std::FILE* err, TerminalProgress& progress);

}  // namespace tarvex::cli
