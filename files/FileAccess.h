#pragma once
// Reading and replacing whole files, byte for byte.
//
// A save never destroys the previous file: the bytes go to a temporary file
// in the same folder, which is flushed to disk and then renamed over the
// target. When any step fails the temporary file is removed and the target
// is as it was.

#include "Prompts.h"

#include <string>

namespace tarvex {

// Reads the whole file. On failure returns false and sets error to the
// system's reason ("No such file or directory").
bool readFileBytes(const std::string& path, std::string& bytes, std::string& error);

// Replaces path with bytes as described above. On failure returns false and
// sets error to the reason.
bool replaceFileBytes(const std::string& path, const std::string& bytes, std::string& error);

// The end of every save: replaces the file and tells the user why it could
// not be saved, or that texts had characters the format cannot hold.
bool saveFileBytes(const std::string& path, const std::string& bytes, bool replacedCharacters, Prompts& prompts);

}  // namespace tarvex
