#pragma once
// Backing up a layout into a folder (one ordinary configuration file per
// board and the index layout.json, written last), verifying every board
// against its file, and restoring one board from it. Each runs on a
// LayoutLink: the user's configuration and the main link's settings stay as
// they were. Progress is one count over all boards.

#include "LayoutIndex.h"
#include "LayoutScan.h"
#include "Link.h"
#include "Outcome.h"
#include "Progress.h"

#include <string>
#include <vector>

namespace tarvex {

struct LayoutBackupResult {
    // Done: every board saved. Failed: a board is missing (see the index) or
    // the folder could not be written (fileTrouble). Cancelled: stopped; the
    // index lists the boards not reached as missing.
    Outcome outcome = Outcome::Done;
    bool fileTrouble = false;
    std::string problem;  // the folder's or the index's trouble
    LayoutIndex index;    // as written (also when incomplete)
};

// Reads every board of `boards` (from a scan, or the modules the user named)
// and writes its file into folder, which is made when it does not exist.
// An index left from an earlier backup is removed before the first file is
// replaced, so that the folder never looks complete when it is not.
LayoutBackupResult backupLayout(Link& main, const std::vector<ScannedBoard>& boards, const std::string& folder,
                                Progress* progress);

enum class BoardCheck {
    Matches,
    Differs,        // the board's configuration is not the file's
    NotBackedUp,    // the index lists it as missing
    FileTrouble,    // the file is gone, unreadable or no longer what the index says
    BoardTrouble,   // the board did not answer or a reply was bad
    Cancelled,
};

struct BoardVerification {
    int module = 0;
    std::string idString;  // from the index
    BoardCheck check = BoardCheck::Matches;
    std::string detail;    // the first difference, or what went wrong
    // Each difference with the file's value ("in the backup") against the
    // board's ("on the board"), grouped per pin.
    std::vector<std::string> differences;
    std::string report;  // the comparison's report, lines ended by "\n"
};

struct LayoutVerifyResult {
    std::optional<LayoutIndex> index;  // empty: the folder has no readable index
    std::string problem;               // why not
    std::vector<BoardVerification> boards;
};

// Verifies each board of the index (or only `modules`, as stored, when not
// empty) against its file: the board is read and compared with the file
// item by item, naming every difference; a difference does not stop the
// other boards.
LayoutVerifyResult verifyLayoutBackup(Link& main, const std::string& folder, const std::vector<int>& modules,
                                      Progress* progress);

struct LayoutRestoreResult {
    Outcome outcome = Outcome::Failed;  // Done: written and verified
    bool fileTrouble = false;
    std::string problem;
    BoardVerification verification;  // of the write, when it was written
};

// Write All of the board's file, then a verification of the board against it.
LayoutRestoreResult restoreFromBackup(Link& main, const std::string& folder, int module, Progress* progress);

// "Module 4 (Yard east)" with the address as shown.
std::string boardLabel(int module, int numberingBase, const std::string& idString);

}  // namespace tarvex
