#pragma once
// "Write Changes": Write All itself, with every write the board already
// holds held back, so the board gets the same bytes in the same order and
// only the items that differ travel. The plan of Write All (what it would
// send, captured by running it against a copy of the store that sends
// nothing) is the one list both the board's state label and the tests
// compare with.

#include "BoardImage.h"
#include "BoardSession.h"
#include "EventWireEncoding.h"
#include "Outcome.h"

#include <string>
#include <vector>

namespace tarvex {

class BoardContext;

struct WritePlan {
    std::vector<std::vector<int>> writes;  // in the order Write All sends them
    // False: Write All would stop after the last write listed, at one it
    // cannot send (a value that cannot travel in 7 bits).
    bool runsThrough = true;
};

// What Write All would send for this store and enable map; the store is not
// changed (Write All's own edits, such as cutting the identification string,
// happen to a copy).
WritePlan planWriteAll(const ConfigurationStore& store, const wire::EnableMap& enableMap);

enum class BoardSync { Unknown, InSync, ChangesNotWritten };

struct BoardSyncStatus {
    BoardSync state = BoardSync::Unknown;
    int changes = 0;  // writes Write Changes would send
    int unknown = 0;  // of them, items written without a confirmation
    bool partlyWritten = false;  // left so by a write that stopped half-way
    friend bool operator==(const BoardSyncStatus&, const BoardSyncStatus&) = default;
};

// Unknown while the image is not complete or belongs to another identity;
// otherwise the writes of the plan whose bytes the image does not hold (an
// item written without confirmation counts), plus one for a write the plan
// cannot send.
BoardSyncStatus boardSyncStatus(const BoardImage& image, const BoardIdentity& current, const WritePlan& plan);
BoardSyncStatus boardSyncStatus(BoardContext& board);
BoardSyncStatus boardSyncStatus(BoardSession& s);

// Per pin (0..31), whether Write Changes would write any of its items;
// empty while the board is unknown (as for boardSyncStatus).
std::vector<bool> pinsDifferingFromBoard(const BoardImage& image, const BoardIdentity& current, const WritePlan& plan);
std::vector<bool> pinsDifferingFromBoard(BoardContext& board);

// "Board: unknown", "Board: in sync", "Board: 1 change not written", "Board: N changes not written";
// with unconfirmed items "Board: 3 items unknown (partly written)" (or "(not
// confirmed)" after a write without replies), then ", N changes not written"
// for the other changes.
std::string boardSyncLabel(const BoardSyncStatus& status);
// Why Write Changes cannot run, for its disabled button's tooltip; empty when it can.
std::string writeChangesRefusal(const BoardSyncStatus& status);

// Refused with the reason (Failed, nothing sent) while the image is
// unknown. Otherwise the outcome of Write All: progress, Cancel and
// Unacknowledged as there.
Outcome writeChanges(BoardSession& s);

}  // namespace tarvex
