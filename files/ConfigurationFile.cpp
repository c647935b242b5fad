/*
 * Turns a configuration store into keyword records and reads such records back. Saving formats the
 * whole store in memory, writes the bytes and only then tells the user what was replaced or left
 * out. Loading checks the header, takes the format version from it and hands the remaining items
 * to a parser that fills a copy of the store. The parser remembers the current pin and aspect, so
 * the order of records matters: detail records belong to the pin or aspect named last. It also
 * notes the line that filled each place it tracks.
 */
#include "ConfigurationFile.h"

#include "AddressAllocation.h"
#include "FileAccess.h"
#include "FileMessages.h"
#include "ItemReader.h"
#include "NumericValue.h"
#include "PinRecordItems.h"
#include "RecordWriter.h"
#include "StepEncoding.h"
#include "StoreLoad.h"

#include <cstring>
#include <limits>

namespace tarvex {

namespace {

constexpr const char* kKeywordId = "ID$";
constexpr const char* kKeywordDcc = "DCC";
constexpr const char* kKeywordXad = "XAD";
constexpr const char* kKeywordHwc = "HWC";
constexpr const char* kKeywordLed = "LED";
constexpr const char* kKeywordSpc = "SPC";
constexpr const char* kKeywordEon = "Eon";
constexpr const char* kKeywordEof = "Eof";
constexpr const char* kKeywordEvt = "Evt";  // older name of "Eon"

// Versions at which the format grew.
constexpr int kVersionPwmLevels = 20;     // "Cfg" of PWM pins has elements 4 and 5
constexpr int kVersionDccOptions = 23;    // "DCC" has the options number
constexpr int kVersionExtendedDcc = 32;   // extended DCC address and its count
constexpr int kVersionNativeMode = 3100;  // "XAD" carries native mode in bit 6
// A file of exactly this version is not announced, since the test in readConfigurationFile is
// "less than".
constexpr int kVersionCurrent = 3100;     // older files are announced

void writeGeneral(RecordWriter& w, const GeneralSettings& g) {
    w.record(kKeywordId).text(g.idString);
    w.end();
    // The third number packs three settings: retention 2 with both flags set gives 2 + 4 + 8 = 14.
    // readDcc takes the same bits apart, so the two must change together.
    w.record(kKeywordDcc)
        .decimal(numericValue(g.dccAddress))
        .decimal(numericValue(g.xdccAddress))
        .number(g.dccPacketRetention + 4 * g.dccBasicPacketStateInvert + 8 * g.dccAllowAddress0);
    w.end();
    // The first number has two meanings, told apart by the second. With flex addressing on it is
    // the Pellam address; with it off it is 64 or 0 for native mode, and the address itself is not
    // saved.
    w.record(kKeywordXad)
        .number(g.pellamFlexAddressing ? g.pellamAddress : 64 * g.nativeMode)
        .number(g.pellamFlexAddressing)
        .number(g.moduleExtendedAddress);
    // The mask goes out as four 4-bit groups, lowest first: 0x1234 is written as 4, 3, 2, 1.
    for (int i = 0; i < 4; ++i) w.number((g.extGroupMask >> (4 * i)) & 0xF);
    w.end();
    w.record(kKeywordHwc);
    // Only the two low bits of a driver value are kept, so 7 is written as 3; readHwc masks the
    // same way.
    for (int i = 0; i < 4; ++i) w.number(2 * ((g.hardwareConfig[i] >> 1) & 1) + (g.hardwareConfig[i] & 1));
    w.end();
    w.record(kKeywordLed).number(g.greenLedFunctions).number(g.orangeLedFunctions);
    w.end();
    w.record(kKeywordSpc)
        .number(g.serialEnable)
        .text(g.serialBaudRate)
        .number(g.serialDataBits)
        .number(g.serialParity)
        .number(g.serialStopBits);
    w.end();
}

void writeEvents(RecordWriter& w, const ConfigurationStore& store, const char* keyword, bool on) {
    for (int p = 0; p < kPinCount; ++p) {
        const auto& actions = on ? store.eventControl[p].eventOn : store.eventControl[p].eventOff;
        w.record(keyword).number(p);
        // Plus one, so that "no action" (-1) is written as 0.
        for (int e = 0; e < kEventInputs; ++e) w.number(actions[e] + 1);
        w.end();
    }
}

// "Pin" must come first: it makes the pin current for the parser, and it sets the address counts
// back, so a "Pam" before it would be lost. "Asp" must likewise precede its steps.
void writePin(RecordWriter& w, PinRecord& pin, int p, SaveForm form) {
    w.record(kKeywordPin).number(p).number(pin.aspectConfig).number(pin.initAspect).text(pin.description);
    w.end();
    w.record(kKeywordDev, 2).number(pin.devicePointer).text(pin.deviceDescription);
    w.end();
    writeConfigRecord(w, pin, 2);
    w.record(kKeywordPam, 2).number(pin.xdccAddressCount).number(pin.dccAddressCount).number(pin.pellamAddressCount);
    w.end();
    // Both counts follow from aspectConfig, so aspects and steps beyond the chosen configuration
    // are not written.
    const int aspects = aspectCount(pin.aspectConfig);
    const int steps = stepCount(pin.aspectConfig);
    for (int a = 0; a < aspects; ++a) {
        const Aspect& aspect = pin.aspects[a];
        // An aspect without a description goes out of the compact form together with its steps,
        // whatever they hold.
        if (form == SaveForm::Compact && aspect.description.empty()) continue;
        w.record(kKeywordAsp, 2).number(a).text(aspect.description);
        w.end();
        for (int s = 0; s < steps; ++s) {
            // Steps may be skipped because each record carries its own index; with steps 0 and 3
            // in use, just those two are written.
            if (form == SaveForm::Compact && aspect.steps[s].opcode == 0) continue;
            writeStepRecord(w, s, aspect.steps[s], 4);
        }
    }
}

// Reads the records after the header, one keyword at a time, straight into the store it was given.
// A FileFormatError can leave that store half filled, so the caller should pass one it can throw
// away.
class ConfigurationParser {
public:
    ConfigurationParser(ItemReader& in, ConfigurationStore& store, int version, SourceLines& lines)
        : m_in(in), m_store(store), m_general(store.general), m_version(version), m_lines(lines) {}

    // The end keyword is the one regular way out; an error in an item leaves the loop as an
    // exception.
    void run() {
        Item keyword;
        for (;;) {
            keyword = m_in.require();
            if (keyword.text == kKeywordEnd) return;
            dispatch(keyword.text, keyword.line);
        }
    }

private:
    using Area = StoreLocation::Area;

    // The line passed in is that of the keyword, not of the record's later items. For pin records
    // filled() must come after the read call, because reading is what sets m_p: "Pin" 5 first
    // makes 5 current, then notes the line for pin 5.
    void dispatch(const std::string& k, int line) {
        if (k == kKeywordId) {
            m_general.idString = m_in.require().text;
            filled(Area::IdString, line);
        } else if (k == kKeywordDcc) {
            readDcc();
            filled(Area::Dcc, line);
        } else if (k == kKeywordXad) {
            readXad();
            filled(Area::SerialAddressing, line);
        } else if (k == kKeywordHwc) {
            readHwc();
            filled(Area::Hardware, line);
        } else if (k == kKeywordLed) {
            readLed();
            filled(Area::Led, line);
        } else if (k == kKeywordSpc) {
            readSpc();
            filled(Area::SerialPort, line);
        } else if (k == kKeywordEon || k == kKeywordEvt) {
            readEvents(true);
            filled(Area::EventOn, line, m_p);
        } else if (k == kKeywordEof) {
            readEvents(false);
            filled(Area::EventOff, line, m_p);
        } else if (k == kKeywordPin) {
            readPin();
            filled(Area::Pin, line, m_p);
            filled(Area::AddressCounts, line, m_p);  // the counts start again at 1
        } else if (k == kKeywordDev) {
            readDev();
        } else if (k == kKeywordPam) {
            readPam();
            filled(Area::AddressCounts, line, m_p);
        } else if (k == kKeywordCfg) {
            // The first flag is true for versions below 20, whose "Cfg" records of PWM pins lack
            // elements 4 and 5.
            readConfigItems(m_in, pin(), {m_version < kVersionPwmLevels, false});
            filled(Area::PinConfig, line, m_p);
        } else if (k == kKeywordAsp) {
            readAsp();
        } else if (k == kKeywordIns) {
            // The step index is not kept as state like m_p and m_a, so it is returned for the line
            // entry.
            const int s = readIns();
            filled(Area::Step, line, m_p, m_a, s);
        }
        // Anything else is passed over; its items are then read as keywords.
    }

    // An index of -1 means that the area has no such level. A repeated record replaces the earlier
    // line, just as its values replace the earlier values.
    void filled(Area area, int line, int p = -1, int a = -1, int s = -1) { m_lines[{area, p, a, s}] = line; }

    PinRecord& pin() { return m_store.pins[static_cast<std::size_t>(m_p)]; }

    // Which items are present depends on the version: below 23 just the address, from 23 also the
    // options, from 32 the extended address between the two. Reading an item the version does not
    // have would swallow the next keyword. Settings without an item keep what the store held
    // before.
    void readDcc() {
        // The addresses are decimal texts; the file holds their numeric value.
        m_general.dccAddress = addressText("DCC address");
        if (m_version >= kVersionExtendedDcc) m_general.xdccAddress = addressText("extended DCC address");
        if (m_version >= kVersionDccOptions) {
            // Undoes the packing of writeGeneral: 14 gives allow 1, invert 1 and retention 2.
            const int n = readWord(m_in, "DCC option value");
            m_general.dccAllowAddress0 = (n >> 3) & 1;
            m_general.dccBasicPacketStateInvert = (n >> 2) & 1;
            m_general.dccPacketRetention = n & 3;
        }
    }

    // Whatever the text, its number must fit the whole-number field the
    // transactions read it into; a number beyond that could not be meant.
    std::string addressText(const char* what) {
        Item item = m_in.require();
        // Held as a double, so that a number too large for an int can be compared before anything
        // converts it. The text itself is returned unchanged.
        const double value = numericValue(item.text);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw FileFormatError(item.line, problemOutOfRange(item, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max(), what));
        return item.text;
    }

    void readXad() {
        m_general.pellamAddress = readByte(m_in, "Pellam address");
        const int flex = readWord(m_in, "flex addressing value");
        // Exactly 1 switches flex addressing on; another number counts as off and is not refused.
        if (flex == 1) {
            m_general.pellamFlexAddressing = 1;
            m_general.nativeMode = 0;
        } else {
            m_general.pellamFlexAddressing = 0;
            // pellamAddress still holds the raw first number here, so the native mode bit must be
            // taken before the address is cleared: 64 gives native mode 1 and address 0. Files
            // before version 3100 get native mode 0 whatever that bit says.
            m_general.nativeMode =
                m_version >= kVersionNativeMode ? static_cast<uint8_t>((m_general.pellamAddress >> 6) & 1) : 0;
            m_general.pellamAddress = 0;
        }
        m_general.moduleExtendedAddress = readByte(m_in, "module extended address");
        uint16_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            // The mask to four bits keeps an oversized number from spilling into the neighbouring
            // group. The groups 4, 3, 2, 1 become 0x1234 again.
            const int nibble = readWord(m_in, "group mask value") & 0xF;
            mask |= static_cast<uint16_t>(nibble << (4 * i));
        }
        m_general.extGroupMask = mask;
    }

    void readHwc() {
        for (int i = 0; i < 4; ++i) m_general.hardwareConfig[i] = readWord(m_in, "driver value") & 3;
    }

    void readLed() {
        // Seven function bits are kept; a higher bit is dropped without an error.
        m_general.greenLedFunctions = readWord(m_in, "LED value") & 0x7F;
        m_general.orangeLedFunctions = readWord(m_in, "LED value") & 0x7F;
    }

    // Unexpected numbers fall back to a setting instead of stopping the load: enable to 0, data
    // bits to 7, parity to 0 and stop bits to 1.
    void readSpc() {
        m_general.serialEnable = readWord(m_in, "serial enable value") == 1 ? 1 : 0;
        const std::string baud = m_in.require().text;
        // A rate that is not in the list leaves the store's rate as it was.
        for (const auto& rate : kSerialBaudRates) {
            if (rate == baud) m_general.serialBaudRate = rate;
        }
        m_general.serialDataBits = readWord(m_in, "data bits value") == 8 ? 8 : 7;
        const int parity = readWord(m_in, "parity value");
        m_general.serialParity = parity == 3 ? 3 : parity == 2 ? 2 : 0;
        m_general.serialStopBits = readWord(m_in, "stop bits value") == 2 ? 2 : 1;
    }

    void readEvents(bool on) {
        // This moves the current pin too, so a "Dev" or "Cfg" after an event record would go to
        // the event's pin. The writer avoids that by putting the event records before the first
        // "Pin".
        m_p = readIndex(m_in, kPinEntries, "pin number");
        auto& actions = on ? m_store.eventControl[m_p].eventOn : m_store.eventControl[m_p].eventOff;
        for (int e = 0; e < kEventInputs; ++e) {
            // The file holds the action plus one. On the wire an action shares
            // its byte with the input number, so only -1..14 can be sent.
            actions[e] = static_cast<int16_t>(numberItem(m_in.require(), 0, 15, "event value") - 1);
        }
    }

    void readPin() {
        m_p = readIndex(m_in, kPinEntries, "pin number");
        PinRecord& r = pin();
        r.aspectConfig = readByte(m_in, "aspect configuration");
        r.initAspect = readByte(m_in, "initial aspect");
        r.description = m_in.require().text;
        // Called once the record's own fields are in place, and before the pin's further records
        // are read, so that those have the last word.
        prepareLoadedPin(m_store, m_p);
    }

    void readDev() {
        PinRecord& r = pin();
        r.devicePointer = readWord(m_in, "device pointer");
        r.deviceDescription = m_in.require().text;
    }

    // The flag tells whether the record has the extended DCC count, which came with version 32.
    void readPam() { readAddressCounts(m_in, pin(), m_version >= kVersionExtendedDcc); }

    // "Pin" does not change m_a, so a step belongs after an "Asp" of its own pin.
    void readAsp() { m_a = readAspectRecord(m_in, pin()); }
    int readIns() { return readInstructionRecord(m_in, pin().aspects[m_a]); }

    ItemReader& m_in;
    ConfigurationStore& m_store;
    // Refers into m_store.general, so both names reach the same settings.
    GeneralSettings& m_general;
    const int m_version;
    SourceLines& m_lines;
    int m_p = 0;  // current pin: the last "Pin", "Eon", "Eof" or "Evt"
    int m_a = 0;  // current aspect: the last "Asp"
};

// Handed to the caller only after a successful load; a failed one asks for no refresh.
const RefreshList kRefreshesAfterLoad = {Refresh::GeneralPage,   Refresh::AspectGrid,
                                                  Refresh::PinConfigPage, Refresh::AspectDetails,
                                                  Refresh::EventControlPage, Refresh::AddressDisplays};

}  // namespace

// A plain left click means the full form, with Shift the compact one. Another button, or Ctrl or
// Alt held, gives no form at all.
std::optional<SaveForm> saveFormForMouseDown(bool leftButton, bool shift, bool ctrl, bool alt) {
    if (!leftButton || ctrl || alt) return std::nullopt;
    return shift ? SaveForm::Compact : SaveForm::Full;
}

// replacedCharacters may be null when the caller does not care whether characters had to be
// replaced.
std::string formatConfigurationFile(ConfigurationStore& store, SaveForm form, bool* replacedCharacters) {
    RecordWriter w;
    // A version of another length would make a header the reader refuses.
    const std::string version =
        store.dataFileVersion.size() == 4 ? store.dataFileVersion : std::string(kCurrentDataFileVersion);
    // Keyword, space and version are written as one item, because the parser expects a single
    // first item exactly five characters longer than the keyword.
    w.record(std::string(kConfigHeaderKeyword) + " " + version);
    w.end();
    writeGeneral(w, store.general);
    // The events of all the pins are written in either form; the compact form shortens the pin
    // records only.
    writeEvents(w, store, kKeywordEon, true);
    writeEvents(w, store, kKeywordEof, false);
    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& pin = store.pins[p];
        if (form == SaveForm::Compact && pin.description.empty()) continue;
        writePin(w, pin, p, form);
    }
    w.record(kKeywordEnd);
    w.end();
    if (replacedCharacters) *replacedCharacters = w.replacedCharacters();
    return w.bytes();
}

ConfigurationParse parseConfigurationFile(std::string_view bytes, ConfigurationStore& target) {
    ConfigurationParse result;
    ItemReader in(bytes);
    Item header;
    result.line = 1;
    const std::string expected = std::string("expected \"") + kConfigHeaderKeyword + " 3100\" or another version";
    try {
        if (!in.next(header)) {
            result.problem = "the file is empty";
            return result;
        }
    } catch (const FileFormatError& e) {
        result.problem = std::string("line 1: ") + e.what() + ", " + expected;  // not even a readable first item
        return result;
    }
    const std::size_t keywordLength = std::strlen(kConfigHeaderKeyword);
    // The writer puts one space and four version characters after the
    // keyword; the character after the keyword is not checked.
    if (header.text.compare(0, keywordLength, kConfigHeaderKeyword) != 0 ||
        header.text.size() != keywordLength + 5) {
        // Keeps the message short when a file without line breaks gives one huge first item: of 41
        // or more characters, 40 are shown, followed by dots.
        constexpr std::size_t kShown = 40;
        std::string shown = header.text.size() > kShown ? header.text.substr(0, kShown) + "..." : header.text;
        for (char& c : shown)  // a binary file's bytes would garble the message
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
        result.problem = "line 1 begins with \"" + shown + "\", " + expected;
        return result;
    }
    result.line = 0;
    // The version is the last four characters of the header, so one ending in "3100" gives 3100.
    result.version = integerValue(std::string_view(header.text).substr(header.text.size() - 4));
    try {
        ConfigurationParser(in, target, result.version, result.lines).run();
        result.status = ParseStatus::Loaded;
    } catch (const FileFormatError& e) {
        result.status = ParseStatus::Malformed;
        result.line = e.line();
        result.problem = e.what();
    }
    return result;
}

// Finds the pins that the compact form drops although they hold something. A pin without a
// description is formatted in full and compared with the same pin of a freshly initialised store,
// so only differences that a file would show count. The numbers returned do not include the
// numbering base.
std::vector<int> pinsLeftOutOfCompactForm(const ConfigurationStore& store) {
    ConfigurationStore start;
    initialiseStore(start);
    // The pin is taken by value because writePin wants a non-const reference and store is const
    // here.
    auto fullRecords = [](PinRecord pin, int p) {
        RecordWriter w;
        writePin(w, pin, p, SaveForm::Full);
        return w.bytes();
    };
    std::vector<int> pins;
    for (int p = 0; p < kPinCount; ++p) {
        const PinRecord& pin = store.pins[static_cast<std::size_t>(p)];
        if (!pin.description.empty()) continue;
        if (fullRecords(pin, p) != fullRecords(start.pins[static_cast<std::size_t>(p)], p)) pins.push_back(p);
    }
    return pins;
}

SaveContent prepareConfigurationSave(ConfigurationStore& store, SaveForm form) {
    SaveContent content;
    content.bytes = formatConfigurationFile(store, form, &content.replacedCharacters);
    // The pins are listed as the user sees them: pin 0 with numbering base 1 becomes 1.
    if (form == SaveForm::Compact)
        for (int p : pinsLeftOutOfCompactForm(store)) content.leftOutPins.push_back(p + store.numberingBase);
    return content;
}

void tellAboutSave(const SaveContent& content, Prompts& prompts) {
    if (content.replacedCharacters) prompts.inform(kReplacedCharacters, PromptIcon::Information);
    if (!content.leftOutPins.empty())
        prompts.inform(compactFormLeftOutMessage(content.leftOutPins), PromptIcon::Information);
}

bool writeConfigurationFile(ConfigurationStore& store, const std::string& path, SaveForm form, Prompts& prompts) {
    const SaveContent content = prepareConfigurationSave(store, form);
    // The messages follow only after a successful write, so the user is not told about the
    // contents of a file that was not saved.
    if (!saveFileBytes(path, content.bytes, false, prompts)) return false;
    tellAboutSave(content, prompts);
    return true;
}

bool saveConfigurationFile(ConfigurationStore& store, Prompts& prompts, SaveForm form) {
    const std::string path = prompts.chooseSavePath(kConfigFileFilter, "");
    // An empty path means the dialog was cancelled; the caller gets the same false as for a failed
    // write.
    if (path.empty()) return false;
    return writeConfigurationFile(store, path, form, prompts);
}

LoadResult readConfigurationFile(ConfigurationStore& store, const std::string& path, Prompts& prompts,
                                 SourceLines* lines) {
    const std::optional<std::string> bytes = readFileOrTell(path, prompts);
    if (!bytes) return {};
    SourceLines parsedLines;
    // The lambda works on the copy it is given and returns false for a file that must not be taken
    // over.
    const bool loaded = loadIntoStore(store, [&](ConfigurationStore& copy) {
        const ConfigurationParse parse = parseConfigurationFile(*bytes, copy);
        // Tested first, because without a valid header there is no version to compare.
        if (parse.status == ParseStatus::InvalidHeader) {
            // The message shows just the file's name: "/a/b.dat" becomes "b.dat".
            const std::size_t slash = path.find_last_of('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            prompts.inform(invalidConfigurationMessage(name, parse.problem), PromptIcon::Exclamation);
            return false;
        }
        // Comes before the Malformed test, so for an older file with an error the user learns its
        // version as well as the failing line.
        if (parse.version < kVersionCurrent) {
            prompts.inform(kDataFileVersionPrefix + std::to_string(parse.version), PromptIcon::Information);
        }
        if (parse.status == ParseStatus::Malformed) {
            prompts.inform(configurationNotLoadedMessage(parse.line, parse.problem), PromptIcon::Exclamation);
            return false;
        }
        parsedLines = parse.lines;
        return true;
    });
    if (!loaded) return {};
    // The caller's line map is replaced only after a successful load, so it keeps matching the
    // configuration it was made for.
    if (lines) *lines = std::move(parsedLines);
    return {true, kRefreshesAfterLoad};
}

LoadResult loadConfigurationFile(ConfigurationStore& store, Prompts& prompts) {
    const std::string path = prompts.chooseOpenPath(kConfigFileFilter, "");
    // A cancelled dialog returns the same empty result as a failed load, without a message from
    // here.
    if (path.empty()) return {};
    return readConfigurationFile(store, path, prompts);
}

}  // namespace tarvex
