#pragma once
// Compares two configurations item by item, every item Write All writes
// (general settings, each pin's aspects, steps, initial aspect, address
// counts and configuration, event control) and the descriptions when both
// sides hold them, and names every difference with both values as the
// pages show them. It does not stop at the first difference. Only what would
// reach the board counts: a field the board never gets (the steps outside a
// pin's shape, an offset an instruction does not send) is no difference.

#include "BoardSession.h"
#include "ConfigurationStore.h"
#include "EventWireEncoding.h"
#include "Outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvex {

struct ComparedSide {
    const ConfigurationStore* store = nullptr;
    // The event inputs' enable map; nothing for a data file, which holds none.
    std::optional<wire::EnableMap> enableMap;
    // A board holds no descriptions; a data file and the tool do.
    bool holdsDescriptions = true;
    std::string name;  // "here", "on the board", "in A.dat"
};

// General settings, pins 0..31, the enable map.
inline constexpr int kGeneralGroup = -1;
inline constexpr int kEventControlGroup = kPinCount;

struct Difference {
    int group = kGeneralGroup;  // kGeneralGroup, a pin, kEventControlGroup
    std::string text;
};

struct Comparison {
    std::vector<Difference> differences;  // grouped: general, pin by pin, event control
    bool enableMapCompared = false;
    bool same() const { return differences.empty(); }
};

// Pins are shown plus numberingBase, as the pages show them.
Comparison compareConfigurations(const ComparedSide& first, const ComparedSide& second, int numberingBase);

// "No differences", "1 difference", "N differences".
std::string differenceCount(std::size_t n);

// The report: a heading, the differences with a blank line between groups,
// the note when the enable map was not compared, and the count. Lines end in
// "\n".
std::string comparisonText(const std::string& heading, const Comparison& c);

// What the board holds, read into a copy: the tool's store and enable map
// are as they were afterwards (the board image learns what was read).
struct BoardReading {
    Outcome outcome = Outcome::Failed;
    ConfigurationStore board;
    wire::EnableMap enableMap{};
};
BoardReading readBoardIntoCopy(BoardSession& s);

// The board read into a copy and compared with the tool's configuration.
struct BoardComparison {
    Outcome outcome = Outcome::Failed;  // of the read; the comparison only when Done
    Comparison comparison;
};
BoardComparison compareWithBoard(BoardSession& s, const std::string& toolSide, bool withEnableMap);

}  // namespace tarvex
