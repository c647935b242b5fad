/*
 * Moves devices between definitions files and the store's pins. Reading a file into the list only
 * scans it for names and notes the file's path beside each one; loading a device opens that path
 * again and parses the chosen device into a copy of the store. The list's names and the store's
 * deviceSourceFiles run in parallel by index, so they have to change together. Pins are written as
 * offsets from the device's head, which lets a load place the device at whatever pin is current.
 * Format errors are caught here and turned into a line and a text for the message to the user.
 */
#include "DeviceDefinitionsFile.h"

#include "AddressAllocation.h"
#include "DeviceGroup.h"
#include "FileAccess.h"
#include "StoreLoad.h"
#include "FileMessages.h"
#include "ItemReader.h"
#include "PinRecordItems.h"
#include "RecordWriter.h"
#include "StepEncoding.h"

#include <algorithm>
#include <cstring>

namespace tarvex {

namespace {

const RefreshList kRefreshesAfterDeviceLoad = {Refresh::AddressDisplays, Refresh::AspectGrid,
                                                        Refresh::PinConfigPage, Refresh::AspectDetails};

// Items are required, not just tried, so a record cut short by the end of the file throws instead
// of passing as complete.
void skipItems(ItemReader& in, int count) {
    for (int i = 0; i < count; ++i) in.require();
}

// Finds the next device name. Names follow "Dev"; the texts of "Pin", "Pab"
// and "Asp" records are passed over with their records, so that a pin or
// aspect described as "Dev" or "End" is not taken for a keyword. Returns
// false at "End"; a file that stops before it throws.
bool nextDeviceName(ItemReader& in, std::string& name) {
    for (;;) {
        const Item item = in.require();
        const std::string& k = item.text;
        if (k == kKeywordEnd) return false;
        if (k == kKeywordDev) {
            name = in.require().text;
            return true;
        }
        // The counts cover the items after the keyword: offset or pin number, aspect
        // configuration, initial aspect and description for a pin; number and description for an
        // aspect. Items of other records go through the keyword test one by one.
        if (k == kKeywordPin || k == kKeywordPab) skipItems(in, 4);
        else if (k == kKeywordAsp) skipItems(in, 2);
    }
}

// Keeps the place within one device: m_p is the pin and m_a the aspect that the next records apply
// to. Pin and Pab records move m_p, Asp moves m_a, and Cfg, Pam and Ins write wherever these
// stand, so the order of records carries meaning. Until the first pin record, m_p is the head.
class DeviceRecordsParser {
public:
    DeviceRecordsParser(ItemReader& in, ConfigurationStore& store, std::vector<int>& alreadyUsed)
        : m_in(in), m_store(store), m_alreadyUsed(alreadyUsed), m_head(store.currentPin % kPinCount), m_p(m_head) {}

    void run(const std::string& name) {
        // Dissolving comes before naming because it clears the head's deviceDescription.
        dissolveDevice(m_store, m_head);
        m_store.pins[m_head].deviceDescription = name;
        for (;;) {
            const Item keyword = m_in.require();
            const std::string& k = keyword.text;
            // The next device's keyword is consumed here without its name, so the reader cannot go
            // on to that device afterwards.
            if (k == kKeywordDev || k == kKeywordEnd) return;
            // Offsets wrap at the end of the board: with 32 pins, head 30 and offset 3 give pin 1.
            // A Pab number is taken as it is, whatever the head.
            if (k == kKeywordPin) startPin((m_head + readIndex(m_in, kPinCount, "pin offset")) % kPinCount);
            else if (k == kKeywordPab) startPin(readIndex(m_in, kPinCount, "pin number"));
            else if (k == kKeywordPam) readPam();
            // Every type's parameters are read as the configuration file reads
            // them, so that a saved device loads back complete.
            else if (k == kKeywordCfg) readConfigItems(m_in, pin(), {false, true});
            else if (k == kKeywordAsp) readAsp();
            else if (k == kKeywordIns) readIns();
            // Anything else is passed over.
        }
    }

private:
    PinRecord& pin() { return m_store.pins[static_cast<std::size_t>(m_p)]; }

    void startPin(int p) {
        m_p = p;
        // The head was dissolved in run(). Doing it again here would erase the new name and
        // release pins already joined to the device.
        if (p != m_head) dissolveDevice(m_store, p);
        PinRecord& r = pin();
        // The pointer is the signed distance to the head, which deviceHead adds back: pin 1 with
        // head 30 gets 29, pin 7 with head 5 gets -2, and the head itself gets 0.
        r.devicePointer = static_cast<int16_t>(m_head - p);
        // The old description shows that the pin was in use, so this test must run before the new
        // description replaces it. The search keeps a pin from being listed twice.
        if (!r.description.empty() && std::find(m_alreadyUsed.begin(), m_alreadyUsed.end(), p) == m_alreadyUsed.end())
            m_alreadyUsed.push_back(p);
        r.aspectConfig = readByte(m_in, "aspect configuration");
        r.initAspect = readByte(m_in, "initial aspect");
        r.description = m_in.require().text;
        prepareLoadedPin(m_store, p);
    }

    void readPam() { readAddressCounts(m_in, pin(), true); }

    void readAsp() { m_a = readAspectRecord(m_in, pin()); }
    void readIns() { readInstructionRecord(m_in, pin().aspects[m_a]); }

    ItemReader& m_in;
    ConfigurationStore& m_store;
    std::vector<int>& m_alreadyUsed;
    const int m_head;
    int m_p;
    int m_a = 0;
};

// Writes the pin record first, since the reader applies the records after it to that pin. The pin
// is not const because a servo's element 2 is reduced in the store while its configuration is
// written.
void writeDevicePin(RecordWriter& w, PinRecord& pin, int offset) {
    w.record(kKeywordPin, 2).number(offset).number(pin.aspectConfig).number(pin.initAspect).text(pin.description);
    w.end();
    writeConfigRecord(w, pin, 4);
    w.record(kKeywordPam, 4).number(pin.xdccAddressCount).number(pin.dccAddressCount).number(pin.pellamAddressCount);
    w.end();
    const int steps = stepCount(pin.aspectConfig);
    for (int a = 0; a < aspectCount(pin.aspectConfig); ++a) {
        const Aspect& aspect = pin.aspects[a];
        // An aspect without a description is left out together with its steps. Those written carry
        // their number, so gaps do not shift the later ones.
        if (aspect.description.empty()) continue;
        w.record(kKeywordAsp, 4).number(a).text(aspect.description);
        w.end();
        for (int s = 0; s < steps; ++s) {
            if (aspect.steps[s].opcode != 0) writeStepRecord(w, s, aspect.steps[s], 6);
        }
    }
}

enum class ListMode { StartUp, Replace, Append };

// Scans first and touches store and list only after both checks pass. StartUp and Append keep the
// names already listed, Replace drops them; the new names then go at the end in each mode.
bool takeDefinitions(ConfigurationStore& store, DeviceList& list, Prompts& prompts, const std::string& path,
                     const std::string& bytes, ListMode mode) {
    const DeviceFileScan scan = scanDeviceFile(bytes);
    if (!scan.validHeader) {
        prompts.inform(kInvalidDefinitionFile, PromptIcon::Exclamation);
        return false;
    }
    if (!scan.complete) {
        prompts.inform(deviceFileNotReadMessage(path, scan.line, scan.problem), PromptIcon::Exclamation);
        return false;
    }
    store.deviceFilePath = path;
    if (scan.hasLabel) store.deviceFileLabel = scan.label;
    switch (mode) {
    case ListMode::StartUp:
        if (!store.deviceFileLabel.empty()) list.versionText = store.deviceFileLabel;
        break;
    case ListMode::Replace:
        list.names.clear();
        list.versionText = joinedVersionText(list.versionText, store.deviceFileLabel, false);
        break;
    case ListMode::Append:
        list.versionText = joinedVersionText(list.versionText, store.deviceFileLabel, true);
        break;
    }
    const std::size_t first = list.names.size();
    list.names.insert(list.names.end(), scan.names.begin(), scan.names.end());
    // Brings the paths to the same length as the names, then fills in only the new entries.
    // Appending 3 names to 5 gives first = 5 and sets entries 5 to 7, while the earlier ones keep
    // their own files.
    store.deviceSourceFiles.resize(list.names.size());
    for (std::size_t i = first; i < list.names.size(); ++i) store.deviceSourceFiles[i] = path;
    return true;
}

}  // namespace

std::string joinedVersionText(const std::string& previous, const std::string& label, bool append) {
    std::string text = append ? previous + " + " + label : label;
    // The end of the text is kept, so the label added last stays visible. A text of 51 characters
    // loses its first 3 and becomes 50 with the dots; one of exactly 50 is unchanged.
    if (text.size() > kVersionTextLimit) text = ".." + text.substr(text.size() - kVersionTextKept);
    return text;
}

DeviceFileScan scanDeviceFile(std::string_view bytes) {
    DeviceFileScan scan;
    ItemReader in(bytes);
    Item header;
    try {
        // An empty file and an unreadable first item both leave validHeader false and so are
        // reported as an invalid header.
        if (!in.next(header)) return scan;
    } catch (const FileFormatError&) {
        return scan;
    }
    const std::size_t keywordLength = std::strlen(kDeviceHeaderKeyword);
    if (header.text.compare(0, keywordLength, kDeviceHeaderKeyword) != 0) return scan;
    scan.validHeader = true;
    // The writer puts one space between the keyword and the label.
    if (header.text.size() > keywordLength + 1) {
        scan.hasLabel = true;
        scan.label = header.text.substr(keywordLength + 1);
    }
    try {
        std::string name;
        while (nextDeviceName(in, name)) scan.names.push_back(name);
        scan.complete = true;
    } catch (const FileFormatError& e) {
        // Names found before the error stay in the result; complete remains false, and
        // takeDefinitions refuses the scan on that.
        scan.line = e.line();
        scan.problem = e.what();
    }
    return scan;
}

// Takes the first device of that name in the file. The header needs no step of its own, as its
// text matches no keyword and is passed over.
DeviceRead readDevice(std::string_view bytes, const std::string& name, ConfigurationStore& target) {
    DeviceRead result;
    ItemReader in(bytes);
    try {
        std::string found;
        do {
            if (!nextDeviceName(in, found)) return result;  // NoMatch
        } while (found != name);
        DeviceRecordsParser(in, target, result.alreadyUsed).run(name);
        result.status = DeviceReadStatus::Loaded;
    } catch (const FileFormatError& e) {
        result.status = DeviceReadStatus::Malformed;
        result.line = e.line();
        result.problem = e.what();
        // Pins noted before the error are dropped, as the caller discards the copy they refer to.
        result.alreadyUsed.clear();
    }
    return result;
}

std::string formatDeviceFile(ConfigurationStore& store, int head, bool* replacedCharacters) {
    RecordWriter w;
    const std::string name = store.pins[head].deviceDescription;
    w.record(std::string(kDeviceHeaderKeyword) + " " + name);
    w.end();
    w.record(kKeywordDev).text(name);
    w.end();
    writeDevicePin(w, store.pins[head], 0);
    for (int p = 0; p < kPinCount; ++p) {
        if (p == head || deviceHead(store, p) != head) continue;
        // Adding kPinCount makes the remainder positive for pins below the head: pin 1 with head
        // 30 gives -29, then 3, the offset that leads back to pin 1 on loading.
        writeDevicePin(w, store.pins[p], ((p - head) % kPinCount + kPinCount) % kPinCount);
    }
    w.record(kKeywordEnd);
    w.end();
    if (replacedCharacters) *replacedCharacters = w.replacedCharacters();
    return w.bytes();
}

std::string alreadyUsedMessage(const std::vector<int>& pins) {
    std::string text = std::string(kPinsAlreadyUsedPrefix) + "\r\n";  // the line break of every other message
    for (std::size_t i = 0; i < pins.size(); ++i) text += (i ? ", " : " ") + std::to_string(pins[i]);
    return text;
}

bool loadDeviceList(ConfigurationStore& store, DeviceList& list, Prompts& prompts, const std::string& standardPath) {
    std::string path = standardPath;
    std::string bytes;
    std::string error;
    if (!readFileBytes(path, bytes, error)) {
        prompts.inform(kCannotFindStandardDeviceFile, PromptIcon::Exclamation);
        // The chosen path replaces the standard one, so the new list entries point to the file
        // really read.
        path = prompts.chooseOpenPath(kDeviceFileFilter, kStandardDeviceFileName);
        if (path.empty() || !readFileBytes(path, bytes, error)) {
            prompts.inform(kNoDeviceConfigurationAvailable, PromptIcon::Exclamation);
            return false;
        }
    }
    return takeDefinitions(store, list, prompts, path, bytes, ListMode::StartUp);
}

bool readDeviceDefinitions(ConfigurationStore& store, DeviceList& list, Prompts& prompts, const std::string& path,
                           bool append) {
    std::string bytes;
    std::string error;
    if (path.empty() || !readFileBytes(path, bytes, error)) {
        prompts.inform(kNoDeviceFileSelected, PromptIcon::Exclamation);
        return false;
    }
    return takeDefinitions(store, list, prompts, path, bytes, append ? ListMode::Append : ListMode::Replace);
}

bool reloadDeviceDefinitions(ConfigurationStore& store, DeviceList& list, Prompts& prompts, bool append) {
    // A cancelled dialog gives an empty path, which is reported as no file selected.
    return readDeviceDefinitions(store, list, prompts, prompts.chooseOpenPath(kDeviceFileFilter, ""), append);
}

LoadResult loadDevice(ConfigurationStore& store, const DeviceList& list, const std::string& selectedText,
                      int selectedIndex, Prompts& prompts, const RefreshPages& refreshPages) {
    if (selectedText.empty()) {
        prompts.inform(kSelectDeviceName, PromptIcon::None);
        return {};
    }
    // The entry the box shows, else the first entry of that name; a name
    // typed into the box that is no entry has no file to come from.
    std::size_t index = list.names.size();
    // Appended files can repeat a name, and the index tells which file the shown entry came from.
    // It counts only while the text still equals that entry.
    const bool shownEntry = selectedIndex >= 0 && std::size_t(selectedIndex) < list.names.size();
    if (shownEntry && list.names[std::size_t(selectedIndex)] == selectedText) {
        index = std::size_t(selectedIndex);
    } else {
        index = std::size_t(std::find(list.names.begin(), list.names.end(), selectedText) - list.names.begin());
    }
    // An unknown name leaves index at names.size(), so this test catches it before a path is
    // looked up.
    if (index >= list.names.size() || index >= store.deviceSourceFiles.size()) {
        prompts.inform(deviceNotInListMessage(selectedText), PromptIcon::Exclamation);
        return {};
    }
    const std::optional<std::string> bytes = readFileOrTell(store.deviceSourceFiles[index], prompts);
    if (!bytes) return {};
    DeviceRead read;
    // The result lives outside the lambda because its list of used pins is needed after the
    // commit.
    const bool loaded = loadIntoStore(store, [&](ConfigurationStore& copy) {
        read = readDevice(*bytes, selectedText, copy);
        switch (read.status) {
        case DeviceReadStatus::NoMatch:
            prompts.inform(kNoMatchFound, PromptIcon::None);
            return false;
        case DeviceReadStatus::Malformed:
            prompts.inform(deviceNotLoadedMessage(read.line, read.problem), PromptIcon::Exclamation);
            return false;
        case DeviceReadStatus::Loaded:
            break;
        }
        return true;
    });
    if (!loaded) return {};
    if (refreshPages) refreshPages(kRefreshesAfterDeviceLoad);
    if (!read.alreadyUsed.empty()) prompts.inform(alreadyUsedMessage(read.alreadyUsed), PromptIcon::Exclamation);
    return {true, kRefreshesAfterDeviceLoad};
}

bool writeDeviceFile(ConfigurationStore& store, const std::string& path, Prompts& prompts) {
    const int head = deviceHead(store, store.currentPin % kPinCount);
    // The range is tested before the head is used as an index, since a pointer can lead off the
    // board. A head whose own pointer is not 0 belongs to another pin.
    if (head < 0 || head >= kPinCount || store.pins[head].devicePointer != 0) {
        prompts.inform(kReferralIsNotADevice, PromptIcon::Exclamation);
        return false;
    }
    bool replaced = false;
    const std::string bytes = formatDeviceFile(store, head, &replaced);
    return saveFileBytes(path, bytes, replaced, prompts);
}

bool saveDevice(ConfigurationStore& store, Prompts& prompts) {
    const int head = deviceHead(store, store.currentPin % kPinCount);
    // Tested before the dialog too, so that no path is asked for when there is no device to save.
    if (head < 0 || head >= kPinCount || store.pins[head].devicePointer != 0) {
        prompts.inform(kReferralIsNotADevice, PromptIcon::Exclamation);
        return false;
    }
    const std::string path = prompts.chooseSavePath(kDeviceFileFilter, "");
    if (path.empty()) return false;
    return writeDeviceFile(store, path, prompts);
}

}  // namespace tarvex
