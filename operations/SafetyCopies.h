#pragma once
// A copy of what the board held, kept before a write replaces it. When the
// board image knows every item the board has (after a complete Read All or
// verified writes, on this port and address), Write All, Write Changes and
// the erase first save that content as an ordinary data file into
// <folder>/<address>-<ID>/<time>.dat, keeping the newest few per board.
// Nothing is read for it unless asked: an unknown board gets no copy.

#include "BoardImage.h"
#include "BoardSession.h"
#include "ConfigurationStore.h"
#include "Outcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

enum class WholeWrite { WriteAll, Erase };

struct SafetyCopySettings {
    std::string folder;               // empty: no safety copies
    bool readBeforeWriteAll = false;  // read the board first when its content is unknown
    bool readBeforeErase = false;
    std::size_t keep = 20;            // per board
};

// What the image says the board holds, in the form a Read All leaves in the
// tool: the tool's store (descriptions, run-time state, the steps outside
// each pin's shape) with every board item over it. Nothing unless every
// item is known.
std::optional<ConfigurationStore> boardContentFromImage(const BoardImage& image, const ConfigurationStore& tool);

// "01-Station_north": the module address as shown with numbering from 1
// (and "x5" for an eXtended address), then the board's ID string with
// every character that does not belong in a file name replaced.
std::string safetyCopyBoardFolder(const BoardIdentity& id, const std::string& idString);
// "2026-12-18_23-05-07.250.dat" in local time: names sort by time.
std::string safetyCopyFileName(std::chrono::system_clock::time_point when);

struct SafetyCopyFile {
    std::string path;
    std::string board;  // the board's folder name
    std::string time;   // "2026-12-18 23:05:07"
};
// Every copy under folder, newest first.
std::vector<SafetyCopyFile> listSafetyCopies(const std::string& folder);

// Drops the oldest copies of one board's folder beyond keep. False with the
// reason when one could not be removed.
bool pruneSafetyCopies(const std::string& boardFolder, std::size_t keep, std::string& error);

class SafetyCopies {
public:
    SafetyCopySettings settings;

    // Called before the first byte of a whole-board write. Done: go on with
    // the write. Otherwise the write's outcome: that of a read asked for
    // first that did not succeed, or Failed when the copy could not be saved
    // and the user chose not to write without one.
    Outcome beforeWrite(BoardSession& s, WholeWrite what);

    // The file the last write's copy went to; empty when none was kept.
    const std::string& lastCopy() const { return m_lastCopy; }

private:
    std::string m_lastCopy;
};

// Saves content as a safety copy for the board; the path, or empty with the reason.
std::string writeSafetyCopy(const std::string& folder, const BoardIdentity& id, ConfigurationStore content,
                            std::size_t keep, std::string& error);

}  // namespace tarvex
