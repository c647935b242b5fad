/*
 * Compares two configuration files with each other, or a file's contents with a board, and prints
 * the differences under a heading. Both commands end in the same print step, which turns the
 * comparison into exit status 0, 1 or 2; an interrupted board reading gives 130 and prints
 * nothing.
 */
#include "CompareCommands.h"

#include "Comparison.h"
#include "ComparisonMessages.h"
#include "ConfigurationFile.h"

#include <optional>

namespace tarvex::cli {

namespace {

// Works on a copy of start, so the second file does not inherit values from the first.
std::optional<ConfigurationStore> loaded(const ConfigurationStore& start, const std::string& path, Prompts& prompts) {
    ConfigurationStore store = start;
    if (!readConfigurationFile(store, path, prompts).loaded) return std::nullopt;
    return store;
}

int print(const std::string& heading, const Comparison& c, std::FILE* out) {
    const std::string text = comparisonText(heading, c);
    // Text may still sit in the stream's buffer after fputs, so a full disk can show up as late as
    // fflush; without that check a lost report would return 0 or 1.
    const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
    if (!written) return kExitTrouble;
    return c.same() ? kExitSame : kExitDifferent;
}

}  // namespace

int runDiff(const ConfigurationStore& start, const std::string& a, const std::string& b, Prompts& prompts,
            std::FILE* out) {
    const std::optional<ConfigurationStore> first = loaded(start, a, prompts);
    if (!first) return kExitTrouble;
    const std::optional<ConfigurationStore> second = loaded(start, b, prompts);
    if (!second) return kExitTrouble;
    const ComparedSide sa{&*first, std::nullopt, true, cmpmsg::kIn + a};
    const ComparedSide sb{&*second, std::nullopt, true, cmpmsg::kIn + b};
    return print(cmpmsg::kComparing + a + cmpmsg::kWith + b, compareConfigurations(sa, sb, start.numberingBase), out);
}

int runCompare(BoardContext& board, const std::string& file, bool withEnableMap, std::FILE* out) {
    const BoardComparison c = compareWithBoard(board.session, cmpmsg::kIn + file, withEnableMap);
    if (c.outcome == Outcome::Cancelled) return 130;
    if (c.outcome != Outcome::Done) return kExitTrouble;
    return print(cmpmsg::kComparing + file + cmpmsg::kWith + cmpmsg::kTheBoard, c.comparison, out);
}

}  // namespace tarvex::cli
