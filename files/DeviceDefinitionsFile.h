#pragma once
// The device definitions file (*.def): reusable multi-pin devices, each a
// name and its pins relative to the head. The device list keeps only the
// names and the file each came from; "Load Device" reads the pins from that
// file again.
//
// Every operation reads or parses the whole file first and changes the
// store and the list only when it was read to its "End".

#include "ConfigurationFile.h"
#include "ConfigurationStore.h"
#include "Prompts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

inline constexpr const char* kDeviceHeaderKeyword = "TarvexDeviceDefinitions";
inline constexpr const char* kKeywordPab = "Pab";  // "Pin" with an absolute pin number; read only

// What lblDDVersion shows before any definitions file was read.
inline constexpr const char* kNoDefinitionsLoaded = "None";

// The device list of the page (cboDevice) and its label (lblDDVersion). The
// path of each entry's file is the store's deviceSourceFiles, same index.
struct DeviceList {
    std::vector<std::string> names;
    std::string versionText = kNoDefinitionsLoaded;
    friend bool operator==(const DeviceList&, const DeviceList&) = default;
};

// A label longer than this is cut to ".." and its last 48 characters.
inline constexpr std::size_t kVersionTextLimit = 50;
inline constexpr std::size_t kVersionTextKept = 48;

// lblDDVersion after a reload: the label alone, or the previous text, " + "
// and the label when appending; cut as above.
std::string joinedVersionText(const std::string& previous, const std::string& label, bool append);

// What a definitions file lists.
struct DeviceFileScan {
    bool validHeader = false;
    bool hasLabel = false;  // the header carries a label
    std::string label;
    std::vector<std::string> names;
    bool complete = false;  // read to "End"
    int line = 0;           // where reading stopped otherwise
    std::string problem;
};

DeviceFileScan scanDeviceFile(std::string_view bytes);

enum class DeviceReadStatus { Loaded, NoMatch, Malformed };

struct DeviceRead {
    DeviceReadStatus status = DeviceReadStatus::NoMatch;
    std::vector<int> alreadyUsed;  // pins that had a description, in the order met
    int line = 0;
    std::string problem;
};

// Copies the device named name from bytes into target, head at
// target.currentPin, dissolving the devices it lands on. target is changed
// as far as the file got: callers pass a copy. Address indexes are not
// recomputed here.
DeviceRead readDevice(std::string_view bytes, const std::string& name, ConfigurationStore& target);

// The file "Save Device" writes for the device whose head is head (0..31,
// pointer 0). A servo's element 2 is reduced mod 64 in the store, as in the
// configuration data file.
std::string formatDeviceFile(ConfigurationStore& store, int head, bool* replacedCharacters = nullptr);

// "The following Pin numbers were already used: " with the pins.
std::string alreadyUsedMessage(const std::vector<int>& pins);

// Start-up: reads the standard file at standardPath (see
// standardDeviceFilePath), or one the user chooses when it is missing, and
// appends its devices to the list. Returns true when a file was read.
bool loadDeviceList(ConfigurationStore& store, DeviceList& list, Prompts& prompts, const std::string& standardPath);

// "Reload DD": a file the user chooses replaces the list, or with append
// (Shift) extends it. Returns true when a file was read.
bool reloadDeviceDefinitions(ConfigurationStore& store, DeviceList& list, Prompts& prompts, bool append);

// Reads a definitions file from path (no dialog) into the list, as a reload.
bool readDeviceDefinitions(ConfigurationStore& store, DeviceList& list, Prompts& prompts, const std::string& path,
                           bool append);

// Redraws the pages named, in the order given.
using RefreshPages = std::function<void(const RefreshList&)>;

// "Load Device": the device named by the list box's text. selectedIndex is the
// list entry the box shows (-1 when the user typed a name); a typed name is
// looked up in the list. On success the refreshes are, in order, the address
// displays, the aspect grid, the pin configuration page and the detail view.
// The window passes refreshPages: it is called with them once the device is
// in the store and before the "already used" message, so that the page shows
// the loaded pins behind it; the result lists the same refreshes, already run.
LoadResult loadDevice(ConfigurationStore& store, const DeviceList& list, const std::string& selectedText,
                      int selectedIndex, Prompts& prompts, const RefreshPages& refreshPages = {});

// "Save Device": the device whose head is CurrentPin's head, into a file the
// user chooses. Returns true when written.
bool saveDevice(ConfigurationStore& store, Prompts& prompts);

// The same into path (no dialog).
bool writeDeviceFile(ConfigurationStore& store, const std::string& path, Prompts& prompts);

}  // namespace tarvex
