#pragma once
// The configuration data file (*.dat): one board's whole configuration as
// records of quoted keywords and items. The writer produces the current
// version; the reader also takes older versions and fills what they lack.
//
// A load parses into a copy of the store and commits only when the whole file
// was read, so a broken file changes nothing.

#include "ConfigurationStore.h"
#include "Prompts.h"
#include "Refresh.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

inline constexpr const char* kConfigHeaderKeyword = "TarvexConfiguration";
inline constexpr const char* kCurrentDataFileVersion = "3100";

enum class SaveForm { Full, Compact };

// "Save File" acts on the left button alone (full) or with Shift alone
// (compact); any other button or modifier does nothing.
std::optional<SaveForm> saveFormForMouseDown(bool leftButton, bool shift, bool ctrl, bool alt);

struct LoadResult {
    bool loaded = false;
    RefreshList refreshes;  // what the window redraws, in order; empty unless loaded
};

// The whole file. A servo's PinConfig element 2 of every pin written is
// reduced mod 64 in the store. replacedCharacters tells whether a text had
// characters the format cannot hold (see RecordWriter).
std::string formatConfigurationFile(ConfigurationStore& store, SaveForm form, bool* replacedCharacters = nullptr);

enum class ParseStatus { Loaded, InvalidHeader, Malformed };

struct ConfigurationParse {
    ParseStatus status = ParseStatus::InvalidHeader;
    int version = 0;  // from the header, when it is valid
    int line = 0;     // where the problem was found (Malformed)
    std::string problem;
};

// Reads bytes into target, which is changed as far as the file got: callers
// pass a copy and keep it only when the status is Loaded. Address indexes
// are not recomputed here.
ConfigurationParse parseConfigurationFile(std::string_view bytes, ConfigurationStore& target);

// Writes the file at path (no dialog). Tells the user about replaced
// characters and about a failure. Returns true when the file was written.
bool writeConfigurationFile(ConfigurationStore& store, const std::string& path, SaveForm form, Prompts& prompts);

// "Save File": asks for the path (cancelled = nothing happens), then as above.
bool saveConfigurationFile(ConfigurationStore& store, Prompts& prompts, SaveForm form);

// Reads the file at path (no dialog) into the store, or tells why not and
// leaves the store as it was.
LoadResult readConfigurationFile(ConfigurationStore& store, const std::string& path, Prompts& prompts);

// "Load File": asks for the path (cancelled = nothing happens), then as above.
LoadResult loadConfigurationFile(ConfigurationStore& store, Prompts& prompts);

}  // namespace tarvex
