#pragma once
// layout.json: the index of a layout backup folder. It names, for every board
// that was found, its module address, firmware, ID string, the configuration
// file it was saved to, when it was read and the SHA-256 of that file; a
// board whose read failed is listed as missing with the reason. The index is
// written last and atomically, so a folder with an index is complete as the
// index says.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

inline constexpr int kLayoutIndexVersion = 1;
inline constexpr const char* kLayoutIndexName = "layout.json";

struct LayoutIndexBoard {
    int module = 0;  // as stored on the wire, 0..31
    std::string firmware;
    std::string idString;
    std::string file;      // a plain name inside the folder; empty when missing
    std::string readTime;  // UTC, "2026-12-18T23:10:05Z"
    std::string sha256;    // of the file's bytes, lower-case hexadecimal
    bool missing = false;
    std::string problem;  // why it is missing
    // The board's initial enable map as the board keeps it (a set bit is
    // "not enabled"); data files do not hold it, so the index does.
    std::optional<int> enableOnMask;
    std::optional<int> enableOffMask;
};

struct LayoutIndex {
    int formatVersion = kLayoutIndexVersion;
    int numberingBase = 1;  // how addresses were shown (file names use it)
    bool tunnelled = false;
    std::vector<LayoutIndexBoard> boards;

    const LayoutIndexBoard* board(int module) const;
};

std::string formatLayoutIndex(const LayoutIndex& index);
// nullopt with error set when the text is not an index this version reads,
// or names a file outside the folder.
std::optional<LayoutIndex> parseLayoutIndex(std::string_view text, std::string& error);

// folder/layout.json, replaced atomically. False with error set.
bool writeLayoutIndex(const std::string& folder, const LayoutIndex& index, std::string& error);
std::optional<LayoutIndex> readLayoutIndex(const std::string& folder, std::string& error);

// "03-Station-north.dat": the address as shown, two digits, and the ID string
// with every character that is not safe in a file name replaced.
std::string backupFileName(int moduleShown, const std::string& idString);

// "2026-12-18T23:10:05Z" for a time in seconds since the epoch.
std::string utcTimeText(long long secondsSinceEpoch);

}  // namespace tarvex
