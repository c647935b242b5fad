#pragma once
// "diff A.dat B.dat" and "compare FILE": every difference with both values,
// with diff's exit statuses (0 the same, 1 different, 2 trouble).

#include "BoardContext.h"
#include "CliOptions.h"

#include <cstdio>
#include <string>

namespace tarvex::cli {

inline constexpr int kExitSame = 0;
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitTrouble = 2;

// Both files as a tool that starts from start would load them; no board.
int runDiff(const ConfigurationStore& start, const std::string& a, const std::string& b, Prompts& prompts,
            std::FILE* out);

// The board read into a copy and compared with the file already loaded into
// the board's store (the enable map only when withEnableMap: a data file
// holds none).
int runCompare(BoardContext& board, const std::string& file, bool withEnableMap, std::FILE* out);

}  // namespace tarvex::cli
