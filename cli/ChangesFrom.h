#pragma once
// "write-all --changes-from OLD.dat NEW.dat": the board is known to hold
// what Write All of OLD sent, so only what NEW changes has to travel.

#include "BoardContext.h"

#include <optional>
#include <string>

namespace tarvex::cli {

// OLD as a tool that starts from startState would load it; nothing (and the
// reason told) when the file cannot be read.
std::optional<ConfigurationStore> readPreviousFile(const ConfigurationStore& startState, const std::string& path,
                                                   Prompts& prompts);

// The board image becomes what Write All of old leaves on the board that
// the link reaches now (with the enable map of the event page: a data file
// holds none).
void assumeWrittenWhole(BoardContext& board, const ConfigurationStore& old);

}  // namespace tarvex::cli
