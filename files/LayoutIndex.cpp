/*
 * Converts the index of a layout backup between LayoutIndex and JSON text, and stores it as one
 * file in the backup folder. Writing goes from formatLayoutIndex to replaceFileBytes, reading from
 * readFileBytes to parseLayoutIndex, so a key changed in one direction must change in the other.
 * The parser stops at the first problem and describes it as a fragment such as "board 3 has no
 * module address", which readLayoutIndex prefixes with the path. Digests are checked for their
 * form here, not against the board files.
 */
#include "LayoutIndex.h"

#include "FileAccess.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace tarvex {

using nlohmann::json;
using nlohmann::ordered_json;

// The pointer refers to an element of boards, so use it only while that list stays unchanged.
// parseLayoutIndex also uses this lookup to detect duplicates.
const LayoutIndexBoard* LayoutIndex::board(int module) const {
    for (const LayoutIndexBoard& b : boards)
        if (b.module == module) return &b;
    return nullptr;
}

std::string formatLayoutIndex(const LayoutIndex& index) {
    ordered_json boards = ordered_json::array();
    for (const LayoutIndexBoard& b : index.boards) {
        // The address is for people reading the file: module 4 with numbering base 1 is listed as
        // 5. The parser ignores it and takes module alone.
        ordered_json e = {{"module", b.module},
                  {"address", b.module + index.numberingBase},
                  {"firmware", b.firmware},
                  {"idString", b.idString}};
        // A missing board carries its problem instead of file, time and digest; the parser demands
        // file and digest only when this flag is absent or false.
        if (b.missing) {
            e["missing"] = true;
            e["problem"] = b.problem;
        } else {
            e["file"] = b.file;
            e["readTime"] = b.readTime;
            e["sha256"] = b.sha256;
            // Written only when both masks are known, on mask first. Two numbers in braces become
            // a JSON array, which is the shape the parser expects.
            if (b.enableOnMask && b.enableOffMask) e["enableMap"] = {*b.enableOnMask, *b.enableOffMask};
        }
        boards.push_back(std::move(e));
    }
    const ordered_json j = {{"format", "TarvexLayoutBackup"},
                    {"formatVersion", index.formatVersion},
                    {"numberingBase", index.numberingBase},
                    {"tunnelled", index.tunnelled},
                    {"boards", std::move(boards)}};
    // Texts come from the board as 7-bit bytes; anything else is replaced
    // rather than making the index unreadable.
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

namespace {

// Keeps a board's file directly inside the backup folder: separators of either kind and the two
// dot names are refused. A zero byte would end the name early in a system call.
bool plainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// A SHA-256 is 32 bytes, hence 64 digits. Upper-case digits are refused.
bool hexDigest(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::optional<LayoutIndex> parseLayoutIndex(std::string_view text, std::string& error) {
    // The last argument turns exceptions off for syntax errors; such text, an empty file included,
    // yields a discarded value instead.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "it is not a JSON object";
        return std::nullopt;
    }
    auto fail = [&](const std::string& why) {
        error = why;
        return std::nullopt;
    };
    if (j.value("format", std::string()) != "TarvexLayoutBackup") return fail("it is not a layout backup index");
    if (!j.contains("formatVersion") || !j["formatVersion"].is_number_integer())
        return fail("it has no format version");
    LayoutIndex index;
    index.formatVersion = j["formatVersion"].get<int>();
    // Only an exact match is accepted, so older and newer versions are both refused.
    if (index.formatVersion != kLayoutIndexVersion)
        return fail("its format version " + std::to_string(index.formatVersion) + " is not one this version reads");
    // j is const, and reading an absent key from a const object is not allowed, hence the contains
    // test. The null used in its place fails the integer check below, so one message covers both
    // cases.
    const json& base = j.contains("numberingBase") ? j["numberingBase"] : json();
    if (!base.is_number_integer() || (base.get<int>() != 0 && base.get<int>() != 1))
        return fail("its numbering base is not 0 or 1");
    index.numberingBase = base.get<int>();
    index.tunnelled = j.value("tunnelled", false);
    if (!j.contains("boards") || !j["boards"].is_array()) return fail("it lists no boards");
    for (const json& e : j["boards"]) {
        // Position in the list counted from 1, not the module address: with two boards accepted,
        // the next is "board 3".
        const std::string where = "board " + std::to_string(index.boards.size() + 1);
        if (!e.is_object() || !e.contains("module") || !e["module"].is_number_integer())
            return fail(where + " has no module address");
        LayoutIndexBoard b;
        b.module = e["module"].get<int>();
        if (b.module < 0 || b.module > 31) return fail(where + " has a module address outside 0..31");
        if (index.board(b.module)) return fail(where + " repeats module " + std::to_string(b.module));
        // An absent key is fine and leaves the field as it was; only a value of another type
        // fails.
        auto text = [&](const char* key, std::string& out) {
            if (!e.contains(key)) return true;
            if (!e[key].is_string()) return false;
            out = e[key].get<std::string>();
            return true;
        };
        if (!text("firmware", b.firmware) || !text("idString", b.idString) || !text("problem", b.problem) ||
            !text("file", b.file) || !text("readTime", b.readTime) || !text("sha256", b.sha256))
            return fail(where + " has a field that is not text");
        b.missing = e.value("missing", false);
        if (!b.missing) {
            if (!plainFileName(b.file)) return fail(where + " names no file inside the folder");
            if (!hexDigest(b.sha256)) return fail(where + " has no SHA-256 of its file");
            if (e.contains("enableMap")) {
                // The order of the tests matters: the array and its size are confirmed before
                // elements 0 and 1 are touched.
                const json& m = e["enableMap"];
                if (!m.is_array() || m.size() != 2 || !m[0].is_number_integer() || !m[1].is_number_integer() ||
                    m[0].get<int>() < 0 || m[0].get<int>() > 15 || m[1].get<int>() < 0 || m[1].get<int>() > 15)
                    return fail(where + " has an enable map that is not two numbers 0..15");
                b.enableOnMask = m[0].get<int>();
                b.enableOffMask = m[1].get<int>();
            }
        }
        index.boards.push_back(std::move(b));
    }
    return index;
}

bool writeLayoutIndex(const std::string& folder, const LayoutIndex& index, std::string& error) {
    return replaceFileBytes(folder + "/" + kLayoutIndexName, formatLayoutIndex(index), error);
}

std::optional<LayoutIndex> readLayoutIndex(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + kLayoutIndexName;
    std::string bytes;
    if (!readFileBytes(path, bytes, error)) {
        error = path + ": " + error;
        return std::nullopt;
    }
    auto index = parseLayoutIndex(bytes, error);
    // At this point error holds only the parser's fragment, so the path gives its "it" or "its"
    // something to refer to.
    if (!index) error = path + ": " + error;
    return index;
}

// Module 5 with the id "LN/CV  v2." gives "05-LN-CV-v2.dat": the slash becomes a hyphen, the two
// spaces share one, and the final dot is dropped.
std::string backupFileName(int moduleShown, const std::string& idString) {
    std::string name = (moduleShown < 10 ? "0" : "") + std::to_string(moduleShown);
    std::string id;
    for (char c : idString) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '.' || c == '+';
        // A hyphen in the id itself also takes this path, so it merges with neighbouring
        // replacements. Leading ones are dropped because id is still empty.
        const char out = safe ? c : '-';
        // One separator for a run of unsafe characters.
        if (out == '-' && (id.empty() || id.back() == '-')) continue;
        id += out;
    }
    while (!id.empty() && (id.back() == '-' || id.back() == '.')) id.pop_back();
    // An id without a usable character leaves just the number, as in "05.dat".
    if (!id.empty()) name += "-" + id;
    return name + ".dat";
}

// Second 0 gives "1970-01-01T00:00:00Z". gmtime_r fills the local structure, so concurrent calls
// share no buffer.
std::string utcTimeText(long long secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace tarvex
