/*
 * Builds two candidate paths from the executable's folder and returns the first that is a regular
 * file, without opening it.
 */
#include "StandardDeviceFile.h"

#include "FileMessages.h"

#include <filesystem>
#include <system_error>

namespace tarvex {

std::string standardDeviceFilePath(const std::string& executableFolder) {
    namespace fs = std::filesystem;
    const fs::path folder(executableFolder);
    const fs::path beside = folder / kStandardDeviceFileName;
    const fs::path installed = (folder / ".." / "share" / "tarvexconfig" / kStandardDeviceFileName).lexically_normal();
    // With an error code, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) return beside.string();
    if (fs::is_regular_file(installed, ec)) return installed.string();
    return beside.string();
}

}  // namespace tarvex
