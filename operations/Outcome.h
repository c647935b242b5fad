#pragma once
// How a transaction or a whole-board operation ended. Callers decide on it
// (exit status, what to redraw, whether to save) instead of reading the
// messages that were shown.

namespace tarvex {

enum class Outcome {
    Done,            // everything was sent and every awaited reply was good
    Failed,          // an exchange failed or a reply was malformed (already told)
    Cancelled,       // the user cancelled before the next exchange
    Unacknowledged,  // every write went out, but the board did not confirm them all
};

inline bool succeeded(Outcome o) { return o == Outcome::Done; }

}  // namespace tarvex
