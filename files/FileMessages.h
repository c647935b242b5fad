/*
 * Holds the wording of the dialogs as constants, and small builders that join a path, a line
 * number and a reason into one finished message. Nothing here opens a dialog or keeps state. In a
 * save, replaceFileBytes returns one of the reason texts as its error, and saveFileBytes wraps
 * that in fileNotSavedMessage for Prompts. Builders that take a problem add the closing full stop
 * themselves, so a problem text must come without one.
 */
#pragma once
// Every text the file layer shows the user, and the dialog filters.

#include <string>
#include <vector>

namespace tarvex {

// Configuration data file.
inline constexpr const char* kConfigFileFilter = "Tarvex Config Data (*.dat)";
inline constexpr const char* kInvalidConfigurationFile = "Invalid configuration file";
inline constexpr const char* kDataFileVersionPrefix = "Data File Version = ";

// Device definitions file.
inline constexpr const char* kDeviceFileFilter = "Tarvex Device Definitions (*.def)";
inline constexpr const char* kStandardDeviceFileName = "TarvexDevices.def";
inline constexpr const char* kCannotFindStandardDeviceFile =
    "Can not find Device Configuration file at standard location";
inline constexpr const char* kNoDeviceConfigurationAvailable = "No Device Configuration available";
inline constexpr const char* kNoDeviceFileSelected = "No Device Configuration file selected";
inline constexpr const char* kInvalidDefinitionFile = "Invalid definition file";
inline constexpr const char* kSelectDeviceName = "Select Devicename to load";
inline constexpr const char* kNoMatchFound = "No match found";
inline constexpr const char* kReferralIsNotADevice = "Referral is not a device";
inline constexpr const char* kPinsAlreadyUsedPrefix = "The following Pin numbers were already used: ";
inline constexpr const char* kReferralIsNoDevice = "<Referral is no Device !>";

// Texts of our own, for failures the format leaves open.
inline constexpr const char* kReplacedCharacters =
    "Some texts contain double quotes or line breaks, which the file cannot hold: "
    "the file has apostrophes and spaces in their place.";

// Pins as shown, ascending, runs joined: "pin 5" or "pins 1-4, 7".
inline std::string compactFormLeftOutMessage(const std::vector<int>& pinsShown) {
    // Each pass takes one run: last moves on while the next pin is exactly one higher. With 1, 2,
    // 3, 4, 7 the first pass stops at index 3 and writes "1-4", the second starts at index 4 and
    // writes ", 7". The pins must arrive sorted, and an empty vector would give "pins " without a
    // number.
    std::string list;
    for (std::size_t i = 0; i < pinsShown.size();) {
        std::size_t last = i;
        while (last + 1 < pinsShown.size() && pinsShown[last + 1] == pinsShown[last] + 1) ++last;
        list += (i ? ", " : "") + std::to_string(pinsShown[i]);
        if (last > i) list += "-" + std::to_string(pinsShown[last]);
        i = last + 1;
    }
    // Counts pins, not runs: "1-4" is a single run but still needs the plural in all three places.
    const bool one = pinsShown.size() == 1;
    return "The compact form keeps only pins with a description, so this file leaves out " +
           std::string(one ? "pin " : "pins ") + list + (one ? ", which holds" : ", which hold") +
           " settings other than the start values. The full form keeps " + (one ? "it." : "them.");
}

inline std::string cannotOpenFileMessage(const std::string& path, const std::string& reason) {
    return "Can not open the file " + path + "\n" + reason;
}

// Reasons a save refuses its target before anything is written.
inline std::string notARegularFileReason(const std::string& target) {
    // No full stop, because fileNotSavedMessage puts a line break after the reason.
    return target + " is not a regular file (a device, a pipe or a folder)";
}
inline std::string readOnlyReason(const std::string& target) { return target + " is read-only"; }

// The last sentence relies on replaceFileBytes writing to a temporary file and failing only before
// its rename has taken effect. It stays conditional since the target may not have existed.
inline std::string fileNotSavedMessage(const std::string& path, const std::string& reason) {
    return "The file was not saved: " + path + "\n" + reason +
           "\nA file of that name that existed before is unchanged.";
}

// "Invalid configuration file" and, on a second line, which file and why.
inline std::string invalidConfigurationMessage(const std::string& fileName, const std::string& problem) {
    return std::string(kInvalidConfigurationFile) + "\r\n" + fileName + ": " + problem + ".";
}

// "Nothing was changed" is a promise the caller has to keep: settings may be applied only once the
// whole file has been read without a problem.
inline std::string configurationNotLoadedMessage(int line, const std::string& problem) {
    return "The configuration file was not loaded, nothing was changed.\nLine " + std::to_string(line) +
           ": " + problem + ".";
}

inline std::string deviceNotLoadedMessage(int line, const std::string& problem) {
    return "The device was not loaded, nothing was changed.\nLine " + std::to_string(line) + ": " + problem +
           ".";
}

inline std::string deviceFileNotReadMessage(const std::string& path, int line, const std::string& problem) {
    return "The device definitions file was not read: " + path + "\nLine " + std::to_string(line) + ": " +
           problem + ".";
}

inline std::string deviceNotInListMessage(const std::string& name) {
    return "The device \"" + name + "\" is not in the device list. Choose a device from the list.";
}

}  // namespace tarvex
