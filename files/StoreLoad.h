#pragma once
// The two halves every load of a file into the store shares: read the whole
// file or tell the user why it cannot be opened, then parse into a copy of
// the store that replaces the store only when the whole file was taken, so a
// broken file changes nothing.

#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "FileAccess.h"
#include "FileMessages.h"
#include "Prompts.h"

#include <optional>
#include <string>
#include <utility>

namespace tarvex {

inline std::optional<std::string> readFileOrTell(const std::string& path, Prompts& prompts) {
    std::string bytes;
    std::string error;
    if (!readFileBytes(path, bytes, error)) {
        prompts.inform(cannotOpenFileMessage(path, error), PromptIcon::Exclamation);
        return std::nullopt;
    }
    return bytes;
}

// parse(copy) fills the copy and says whether to keep it (it tells the user
// why not). Kept: the store takes it and its address indexes are recomputed.
template <typename Parse>
bool loadIntoStore(ConfigurationStore& store, Parse&& parse) {
    ConfigurationStore copy = store;
    if (!std::forward<Parse>(parse)(copy)) return false;
    store = std::move(copy);
    recomputeAddressIndexes(store);
    return true;
}

}  // namespace tarvex
