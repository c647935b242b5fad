#pragma once
// Lines a log has taken in since a reader last looked. A log numbers every
// line it takes in; a reader keeps the cursor it was handed and passes it
// back next time. A log that keeps only its newest lines, or was cleared,
// may have let some go before they were taken: they are counted as missed.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace tarvex {

struct NewLines {
    std::vector<std::string> lines;  // oldest first
    std::size_t missed = 0;          // taken in after the cursor but no longer held
    std::size_t cursor = 0;          // pass this next time
};

// held: the newest lines of the `appended` lines ever taken in.
inline NewLines newLinesSince(const std::deque<std::string>& held, std::size_t appended, std::size_t cursor) {
    NewLines out;
    out.cursor = appended;
    const std::size_t first = appended - held.size();  // number of the oldest held line
    if (cursor > appended) cursor = appended;
    std::size_t start = cursor;
    if (start < first) {
        out.missed = first - start;
        start = first;
    }
    for (std::size_t i = start - first; i < held.size(); ++i) out.lines.push_back(held[i]);
    return out;
}

}  // namespace tarvex
