/*
 * Loads the earlier data file into a store of its own, then fills the board image with the writes
 * planned from it.
 */
#include "ChangesFrom.h"

#include "ConfigurationFile.h"
#include "WriteChanges.h"

namespace tarvex::cli {

std::optional<ConfigurationStore> readPreviousFile(const ConfigurationStore& startState, const std::string& path,
                                                   Prompts& prompts) {
    // Loading into a copy leaves the caller's store untouched, even when reading fails.
    ConfigurationStore old = startState;
    if (!readConfigurationFile(old, path, prompts).loaded) return std::nullopt;
    return old;
}

void assumeWrittenWhole(BoardContext& board, const ConfigurationStore& old) {
    board.image.follow(boardIdentity(board.link));
    board.image.forgetAll();
    for (const auto& write : planWriteAll(old, board.events.enableMap()).writes) board.image.learn(write);
}

}  // namespace tarvex::cli
