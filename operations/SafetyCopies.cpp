/*
 * Saves the content of a board as a configuration file before a whole-board write or erase goes
 * ahead. beforeWrite drives it: the known bytes in the session's BoardImage are decoded into a
 * ConfigurationStore, after a read of the board if the settings ask for one, and writeSafetyCopy
 * stores the result in a folder of that board. Older copies there are then dropped down to the
 * configured number. Decoding is all or nothing, so one absent or too short item means no store at
 * all. File names begin with the local time, and both listing and pruning order the copies by
 * name.
 */
#include "SafetyCopies.h"

#include "Comparison.h"
#include "ConfigurationFile.h"
#include "EventWireEncoding.h"
#include "FileAccess.h"
#include "GeneralItemEncoding.h"
#include "PinWireEncoding.h"
#include "SafetyCopyMessages.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace tarvex {

using namespace wire;
namespace fs = std::filesystem;

namespace {

// Items are looked up under their write command, also when the bytes came from a read. Parts that
// are not given count as 0.
ItemKey key(int command, int item, int aspect = 0, int step = 0, int part = 0) {
    return ItemKey{uint8_t(command), uint8_t(item), uint8_t(aspect), uint8_t(step), uint8_t(part)};
}

// The data bytes of a known item (after command and item, or after the
// aspect and step of a step); nothing when unknown or too short.
std::optional<std::vector<int>> data(const BoardImage& image, const ItemKey& k, std::size_t skip, std::size_t atLeast) {
    const ItemBytes* bytes = image.known(k);
    // The length is checked with the skipped bytes included: skip 2 and atLeast 4 need an item of
    // 6 bytes. Bytes beyond the minimum are returned too, which the ID string and the pin
    // configuration rely on.
    if (!bytes || bytes->size() < skip + atLeast) return std::nullopt;
    return std::vector<int>(bytes->begin() + std::ptrdiff_t(skip), bytes->end());
}

// Every item is fetched before the first field is set, so a false result leaves the settings as
// they were.
bool decodeGeneral(const BoardImage& image, GeneralSettings& g) {
    auto item = [&image](int item, std::size_t n) { return data(image, key(kCmdWriteGeneral, item), 2, n); };
    const auto hardware = item(kItemHardwareConfig, 4);
    const auto xaddr = item(kItemModuleExtendedAddress, 1);
    const auto mask = item(kItemGroupMask, 4);
    const auto dcc = item(kItemDccAddress, 2);
    const auto options = item(kItemDccOptions, 1);
    const auto green = item(kItemGreenLed, 1);
    const auto orange = item(kItemOrangeLed, 1);
    const auto pellam = item(kItemPellamAddressing, 2);
    // A minimum of 0 lets an empty ID string count as known.
    const auto id = item(kItemIdString, 0);
    const auto xdcc = item(kItemXdccAddress, 2);
    const auto serial = item(kItemSerialPort, 2);
    if (!hardware || !xaddr || !mask || !dcc || !options || !green || !orange || !pellam || !id || !xdcc || !serial)
        return false;
    for (std::size_t i = 0; i < 4; ++i) g.hardwareConfig[i] = uint8_t((*hardware)[i]);
    g.moduleExtendedAddress = uint8_t((*xaddr)[0]);
    g.extGroupMask = decodeGroupMask({(*mask)[0], (*mask)[1], (*mask)[2], (*mask)[3]});
    g.dccAddress = std::to_string(decodeDecoderAddress((*dcc)[0], (*dcc)[1]));
    decodeDccOptions((*options)[0], g);
    g.greenLedFunctions = decodeLedFunctions((*green)[0]);
    g.orangeLedFunctions = decodeLedFunctions((*orange)[0]);
    decodePellamAddressing((*pellam)[0], (*pellam)[1], g);
    g.idString.clear();
    for (int c : *id) g.idString += char(c);
    g.xdccAddress = std::to_string(decodeDecoderAddress((*xdcc)[0], (*xdcc)[1]));
    g.serialEnable = (*serial)[0] != 0 ? 1 : 0;
    decodeSerialConfiguration((*serial)[1], g);
    return true;
}

// A false result can leave the pin partly filled. The caller therefore decodes into a copy of the
// store and discards it on failure.
bool decodePin(const BoardImage& image, int pin, ConfigurationStore& store) {
    PinRecord& r = store.pins[std::size_t(pin)];
    EventControlEntry& e = store.eventControl[std::size_t(pin)];
    const auto shape = data(image, key(kCmdWriteAspectConfig, pin), 2, 1);
    // The init byte and the event-on bytes share one command and are told apart by the last part
    // of the key, 0 and 1.
    const auto init = data(image, key(kCmdWriteInitEventOn, pin, 0, 0, 0), 2, 1);
    const auto on = data(image, key(kCmdWriteInitEventOn, pin, 0, 0, 1), 2, 4);
    const auto off = data(image, key(kCmdWriteEventOff, pin), 2, 4);
    const auto address = data(image, key(kCmdWritePinAddressConfig, pin), 2, 3);
    const auto config = data(image, key(kCmdWritePinConfig, pin), 2, 1);
    if (!shape || !init || !on || !off || !address || !config) return false;
    r.aspectConfig = uint8_t((*shape)[0]);
    // The shape decides which steps must be known: 4 x 9 or 12 x 3, so 36 either way, or none.
    // Steps outside the shape keep the values the store came with.
    const AspectShape s = aspectShapeOf(r.aspectConfig);
    for (int a = 0; a < s.aspects; ++a)
        for (int st = 0; st < s.steps; ++st) {
            // Four bytes are skipped here, command, pin, aspect and step; the five after them are
            // the opcode byte and W0..W3.
            const auto step = data(image, key(kCmdWriteStep, pin, a, st), 4, 5);
            if (!step) return false;
            r.aspects[std::size_t(a)].steps[std::size_t(st)] =
                decodeStep((*step)[0], {(*step)[1], (*step)[2], (*step)[3], (*step)[4]});
        }
    // A byte that is not an init byte is taken as no initial aspect and does not fail the pin.
    r.initAspect = decodeInitByte((*init)[0]).value_or(0);
    for (std::size_t i = 0; i < std::size_t(kEventInputs); ++i) {
        e.eventOn[i] = int16_t(decodeEventByte(int(i), (*on)[i]));
        e.eventOff[i] = int16_t(decodeEventByte(int(i), (*off)[i]));
    }
    for (int b : *address)
        if (!applyAddressByte(r, pin, b)) return false;
    std::vector<int> bytes(config->begin(), config->begin() + std::ptrdiff_t(std::min(config->size(), std::size_t(kPinConfigElements))));
    applyPinConfigReply(r, PinConfigSet::Permanent, bytes);
    return true;
}

// The format's result must fit the 64-byte buffer; the file name format needs 19 characters and
// the terminator.
std::string localTime(std::chrono::system_clock::time_point when, const char* format, bool millis) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    std::string out = text;
    if (millis) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
        char part[8];
        // Zero padding keeps the text order equal to the number order, so .007 sorts before .250.
        std::snprintf(part, sizeof part, ".%03d", int(ms));
        out += part;
    }
    return out;
}

// "2026-12-18_23-05-07.250" back to "2026-12-18 23:05:07"; the name as it is otherwise.
std::string shownTime(const std::string& stem) {
    if (stem.size() < 19 || stem[10] != '_') return stem;
    std::string t = stem.substr(0, 19);
    t[10] = ' ';
    t[13] = ':';
    t[16] = ':';
    // Only the first 19 characters are shown, which drops the milliseconds and any "-2" added to
    // tell two copies apart.
    return t;
}

std::vector<fs::path> copiesIn(const fs::path& boardFolder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code overloads a folder that does not exist ends the loop at once and gives
    // an empty list instead of an exception.
    for (fs::directory_iterator it(boardFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == safemsg::kSuffix) out.push_back(it->path());
    std::sort(out.begin(), out.end());  // oldest first: the names sort by time
    return out;
}

}  // namespace

std::optional<ConfigurationStore> boardContentFromImage(const BoardImage& image, const ConfigurationStore& tool) {
    if (!image.complete()) return std::nullopt;
    // Starting from the tool's store keeps its values for whatever the image does not describe.
    // Both decoders work on this copy, so the caller's store is never changed.
    ConfigurationStore store = tool;
    if (!decodeGeneral(image, store.general)) return std::nullopt;
    for (int pin = 0; pin < kPinCount; ++pin)
        if (!decodePin(image, pin, store)) return std::nullopt;
    return store;
}

// Module address 4 with extended address 0 in use and the ID string "Yard 1" gives "05x1-Yard_1".
// Boards whose address and cleaned ID string agree share one folder, and with it the limit on the
// number of copies.
std::string safetyCopyBoardFolder(const BoardIdentity& id, const std::string& idString) {
    char address[16];
    std::snprintf(address, sizeof address, "%02d", id.moduleAddress + 1);
    std::string name = address;
    if (id.extendedAddressing) name += "x" + std::to_string(id.extendedAddress + 1);
    std::string board;
    for (char c : idString) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        board += plain ? c : '_';
    }
    // Nothing that could name the folder itself or its parent.
    if (board.find_first_not_of('.') == std::string::npos) board = safemsg::kNoIdString;
    return name + "-" + board;
}

std::string safetyCopyFileName(std::chrono::system_clock::time_point when) {
    // The fields run from year down to millisecond, so sorting the names as text follows the
    // clock.
    return localTime(when, "%Y-%m-%d_%H-%M-%S", true) + safemsg::kSuffix;
}

std::vector<SafetyCopyFile> listSafetyCopies(const std::string& folder) {
    std::vector<SafetyCopyFile> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        for (const fs::path& p : copiesIn(it->path()))
            out.push_back({p.string(), it->path().filename().string(), shownTime(p.stem().string())});
    }
    // Newest first across all boards. File names are compared instead of whole paths, which would
    // group the list by board folder; equal names fall back to the board's name.
    std::sort(out.begin(), out.end(), [](const SafetyCopyFile& a, const SafetyCopyFile& b) {
        const std::string na = fs::path(a.path).filename().string(), nb = fs::path(b.path).filename().string();
        return na != nb ? na > nb : a.board < b.board;
    });
    return out;
}

bool pruneSafetyCopies(const std::string& boardFolder, std::size_t keep, std::string& error) {
    const std::vector<fs::path> copies = copiesIn(boardFolder);
    // Adding keep to the index avoids an unsigned subtraction that would wrap with fewer copies
    // than keep. With 12 copies and keep 10, indexes 0 and 1 are removed; with 3 copies nothing
    // is.
    for (std::size_t i = 0; i + keep < copies.size(); ++i) {
        std::error_code ec;
        // A copy that has already gone returns false without an error code and is not a failure. A
        // real error stops the loop, and what was removed before it stays removed.
        if (!fs::remove(copies[i], ec) && ec) {
            error = copies[i].string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Returns the path of the new copy, or an empty string with the reason in error.
std::string writeSafetyCopy(const std::string& folder, const BoardIdentity& id, ConfigurationStore content,
                            std::size_t keep, std::string& error) {
    const fs::path board = fs::path(folder) / safetyCopyBoardFolder(id, content.general.idString);
    std::error_code ec;
    // The return value is also false for a folder that already exists, so only the error code
    // tells a failure.
    fs::create_directories(board, ec);
    if (ec) {
        error = board.string() + ": " + ec.message();
        return {};
    }
    // Two writes within one millisecond keep both copies.
    const std::string name = safetyCopyFileName(std::chrono::system_clock::now());
    fs::path path = board / name;
    for (int n = 2; fs::exists(path, ec); ++n)
        path = board / (fs::path(name).stem().string() + "-" + std::to_string(n) + safemsg::kSuffix);
    const std::string bytes = formatConfigurationFile(content, SaveForm::Full);
    if (!replaceFileBytes(path.string(), bytes, error)) {
        error = path.string() + ": " + error;
        return {};
    }
    // The new copy is kept even when an old one cannot be dropped.
    std::string pruneError;
    // Pruning follows the successful write, so a failed write costs no older copy. The minimum of
    // 1 keeps a setting of 0 from deleting the copy just made.
    pruneSafetyCopies(board.string(), std::max<std::size_t>(keep, 1), pruneError);
    return path.string();
}

// Done means the write may go ahead, with or without a copy; lastCopy is empty when none was made.
// On any other result the caller must not start writing.
Outcome SafetyCopies::beforeWrite(BoardSession& s, WholeWrite what) {
    m_lastCopy.clear();
    if (settings.folder.empty() || !s.image) return Outcome::Done;
    s.image->follow(boardIdentity(s.link));
    std::optional<ConfigurationStore> content = boardContentFromImage(*s.image, s.store());
    const bool readFirst = what == WholeWrite::WriteAll ? settings.readBeforeWriteAll : settings.readBeforeErase;
    if (!content && readFirst) {
        const Outcome read = readBoardIntoCopy(s).outcome;
        // A read that ended in any way but Done stops the write as well. Cancelled is passed on as
        // it is, and the rest, Unacknowledged included, becomes Failed.
        if (read != Outcome::Done) return read == Outcome::Cancelled ? Outcome::Cancelled : Outcome::Failed;
        // The read's result is taken from the image, so the content is decoded again in the same
        // way as before.
        content = boardContentFromImage(*s.image, s.store());
    }
    if (!content) return Outcome::Done;  // not known, and not to be read: no copy
    std::string error;
    m_lastCopy = writeSafetyCopy(settings.folder, s.image->identity(), std::move(*content), settings.keep, error);
    if (!m_lastCopy.empty()) return Outcome::Done;
    const std::string question =
        safemsg::kNotSaved + error + (what == WholeWrite::WriteAll ? safemsg::kWriteAnyway : safemsg::kEraseAnyway);
    // Declined: nothing was sent, and the user knows why.
    return s.prompts().ask(question, PromptButtons::YesNo, PromptIcon::Exclamation) == PromptAnswer::Yes
               ? Outcome::Done
               : Outcome::Failed;
}

}  // namespace tarvex
