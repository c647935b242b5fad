#pragma once
// tarvexctl scan, backup DIR, verify-backup DIR and restore DIR --module N:
// the commands over every board of a line, on the connected board context.

#include "BoardContext.h"
#include "CliOptions.h"
#include "CliRunner.h"

#include <cstdio>

namespace tarvex::cli {

// After the port was opened and the link set up as the options say.
int runLayoutCommand(const CliOptions& options, BoardContext& board, std::FILE* out, std::FILE* err,
                     TerminalProgress& progress);

}  // namespace tarvex::cli
