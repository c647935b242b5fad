#pragma once
// The simulated board's memory as a small text file, so that tarvex-sim can
// keep a board across runs (--state FILE). One record a line, numbers in
// decimal, the bytes exactly as the board keeps them:
//   TarvexSimBoardMemory 1
//   general ITEM N B1 .. BN
//   pin P ASPECTCONFIG INITBYTE ON0..ON3 OFF0..OFF3 ADDR0..ADDR2
//   config P N B1 .. BN        (permanent pin configuration)
//   active P N B1 .. BN        (active pin configuration)
//   step P ASPECT STEP B0 .. B4  (only steps that are not all zero)

#include "BoardMemory.h"

#include <optional>
#include <string>

namespace tarvex::sim {

std::string boardMemoryText(const BoardMemory& memory);
// nullopt with error set ("line 7: ...") when the text is not such a file.
std::optional<BoardMemory> parseBoardMemoryText(const std::string& text, std::string& error);

// Reads path: nullopt with error set when it cannot be read or parsed;
// missing is set (and error empty) when there is no such file.
std::optional<BoardMemory> readBoardMemoryFile(const std::string& path, bool& missing, std::string& error);
// Writes beside path and renames over it, so that a failed write leaves the
// earlier file. False with error set.
bool writeBoardMemoryFile(const std::string& path, const BoardMemory& memory, std::string& error);

}  // namespace tarvex::sim
