/*
 * Carries out the commands that deal with the boards of a line: finding them, backing them up to a
 * folder, checking such a backup and writing one board back. A command runs a layout operation on
 * the board context's link, finishes the progress line, prints what came of it and turns the
 * outcome into an exit status. Inside, module numbers go without the numbering base; it is taken
 * off the numbers the user gives and added again for display.
 */
#include "LayoutCommands.h"

#include "LayoutBackup.h"
#include "LayoutScan.h"

#include <string>

namespace tarvex::cli {

namespace {

// There is no default label, so a compiler that checks enum switches can point out a new Outcome;
// the return after the switch covers a value outside the enumerators.
int statusOf(Outcome o) {
    switch (o) {
    case Outcome::Done: return kExitOk;
    case Outcome::Cancelled: return kExitInterrupted;
    case Outcome::Failed:
    case Outcome::Unacknowledged: return kExitBoard;
    }
    return kExitBoard;
}

class LayoutCommand {
public:
    LayoutCommand(const CliOptions& o, BoardContext& board, std::FILE* out, std::FILE* err, TerminalProgress& progress)
        : m_o(o), m_board(board), m_out(out), m_err(err), m_progress(progress) {}

    int run() {
        const std::string& c = m_o.command;
        if (c == "scan") return scan();
        // The three folder commands need args[0] to be there already.
        if (c == "backup") return backup(m_o.args[0]);
        if (c == "verify-backup") return verifyBackup(m_o.args[0]);
        if (c == "restore") return restore(m_o.args[0]);
        std::fprintf(m_err, "tarvexctl: unknown command %s\n", c.c_str());
        return kExitUsage;
    }

private:
    int base() const { return m_o.base; }
    std::string label(int module, const std::string& id) const { return boardLabel(module, base(), id); }

    // finish() comes before any message, because the progress line overwrites itself on the same
    // terminal. The result is returned even after a failure, so scan() can still list the boards
    // it holds.
    ScanResult runScan() {
        ScanResult r = scanLayout(m_board.link, m_o.baud, &m_progress);
        m_progress.finish();
        if (r.outcome == Outcome::Failed) std::fprintf(m_err, "tarvexctl: the scan stopped: %s\n", r.problem.c_str());
        return r;
    }

    // One line a board: the address as shown, the firmware, the ID string.
    int scan() {
        const ScanResult r = runScan();
        for (const ScannedBoard& b : r.boards) {
            std::fprintf(m_out, "%d  %s  %s\n", b.module + base(), b.firmware.c_str(), b.idString.c_str());
            // A board whose ID string was not read still counts as found; the reason goes to
            // stderr and leaves the exit status alone.
            if (!b.problem.empty())
                std::fprintf(m_err, "tarvexctl: %s: the ID string was not read: %s\n",
                             label(b.module, {}).c_str(), b.problem.c_str());
        }
        // Flushed before the summary, so that the list comes first when both streams go to one
        // place.
        std::fflush(m_out);
        const int addresses = scanAddressCount(m_board.link.state().tunnelling());
        std::fprintf(m_err, "%zu board(s) found on %d module addresses\n", r.boards.size(), addresses);
        if (r.outcome != Outcome::Done) return statusOf(r.outcome);
        return r.boards.empty() ? kExitBoard : kExitOk;
    }

    int backup(const std::string& folder) {
        std::vector<ScannedBoard> boards;
        // Without named modules the scan decides what is backed up, and it must have run to its
        // end: a scan cut short returns its status and nothing is backed up, since part of a line
        // could pass for the whole.
        if (m_o.modulesShown.empty()) {
            const ScanResult r = runScan();
            if (r.outcome != Outcome::Done) return statusOf(r.outcome);
            boards = r.boards;
            if (boards.empty()) {
                std::fprintf(m_err, "tarvexctl: no board answered the scan; nothing was backed up\n");
                return kExitBoard;
            }
        } else {
            // Only the module number is filled in here; with base 1, a shown 5 becomes module 4.
            for (int shown : m_o.modulesShown) boards.push_back({shown - base(), {}, {}, {}});
        }
        const LayoutBackupResult r = backupLayout(m_board.link, boards, folder, &m_progress);
        m_progress.finish();
        for (const LayoutIndexBoard& b : r.index.boards) {
            if (b.missing)
                std::fprintf(m_err, "%s: not backed up: %s\n", label(b.module, b.idString).c_str(), b.problem.c_str());
            else
                std::fprintf(m_out, "%s: %s\n", label(b.module, b.idString).c_str(), b.file.c_str());
        }
        std::fflush(m_out);
        if (!r.problem.empty()) std::fprintf(m_err, "tarvexctl: %s\n", r.problem.c_str());
        if (r.fileTrouble) return kExitUsage;
        return statusOf(r.outcome);
    }

    // Every board named with its result; a board that differs gets a line
    // for each difference, the file's value against the board's.
    int verifyBackup(const std::string& folder) {
        std::vector<int> modules;
        for (int shown : m_o.modulesShown) modules.push_back(shown - base());
        const LayoutVerifyResult r = verifyLayoutBackup(m_board.link, folder, modules, &m_progress);
        m_progress.finish();
        if (!r.index) {
            std::fprintf(m_err, "tarvexctl: %s\n", r.problem.c_str());
            return kExitUsage;
        }
        int status = kExitOk;
        for (const BoardVerification& v : r.boards) {
            // Numbered with the base kept in the backup's index, while the modules asked for were
            // converted with the base from the options.
            const std::string name = boardLabel(v.module, r.index->numberingBase, v.idString);
            // Stays for a difference, a board not backed up and board trouble; the other cases set
            // their own status.
            int own = kExitBoard;
            switch (v.check) {
            case BoardCheck::Matches:
                std::fprintf(m_out, "%s: Verify OK\n", name.c_str());
                own = kExitOk;
                break;
            case BoardCheck::Differs:
                // A line a difference, each naming its board, so that a
                // search for the board finds all of them.
                for (const std::string& d : v.differences)
                    std::fprintf(m_out, "%s: differs: %s\n", name.c_str(), d.c_str());
                break;
            case BoardCheck::FileTrouble:
                std::fprintf(m_out, "%s: %s\n", name.c_str(), v.detail.c_str());
                own = kExitUsage;
                break;
            case BoardCheck::Cancelled: own = kExitInterrupted; [[fallthrough]];
            case BoardCheck::NotBackedUp:
            case BoardCheck::BoardTrouble: std::fprintf(m_out, "%s: %s\n", name.c_str(), v.detail.c_str()); break;
            }
            // The statuses rise from 0 over 1 and 2 to 130, so the highest one wins: a board that
            // differs (1) and one with file trouble (2) give 2.
            status = std::max(status, own);
        }
        std::fflush(m_out);
        // With no boards the loop leaves status at 0, which would read as a verified backup.
        if (r.boards.empty()) {
            std::fprintf(m_err, "tarvexctl: the backup lists none of these boards\n");
            return kExitUsage;
        }
        return status;
    }

    int restore(const std::string& folder) {
        // Needs at least one module; of several given, the last one counts.
        const int module = m_o.modulesShown.back() - base();
        const LayoutRestoreResult r = restoreFromBackup(m_board.link, folder, module, &m_progress);
        m_progress.finish();
        if (r.fileTrouble) {
            std::fprintf(m_err, "tarvexctl: %s\n", r.problem.c_str());
            return kExitUsage;
        }
        const std::string name = label(module, r.verification.idString);
        if (r.outcome == Outcome::Done) {
            std::fprintf(m_out, "%s: written and verified\n", name.c_str());
            return kExitOk;
        }
        std::fprintf(m_err, "tarvexctl: %s: %s\n", name.c_str(), r.problem.c_str());
        if (!r.verification.report.empty()) std::fprintf(m_err, "%s", r.verification.report.c_str());
        return statusOf(r.outcome == Outcome::Done ? Outcome::Failed : r.outcome);
    }

    const CliOptions& m_o;
    BoardContext& m_board;
    std::FILE* m_out;
    std::FILE* m_err;
    TerminalProgress& m_progress;
};

}  // namespace

int runLayoutCommand(const CliOptions& options, BoardContext& board, std::FILE* out, std::FILE* err,
                     TerminalProgress& progress) {
    return LayoutCommand(options, board, out, err, progress).run();
}

}  // namespace tarvex::cli
