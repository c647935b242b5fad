/*
 * Backs up, verifies and restores boards through one LayoutLink that is pointed at one module
 * after another. A backup reads a board into the link's store, saves it and records the file's
 * SHA-256 and enable masks in the index, which comes last. Verification and restore go the other
 * way: an index entry leads to the file, its hash is checked, and its content fills the store to
 * be compared with or written to the board. select() has to come before a load or a read, because
 * it resets the store and the enable map.
 */
#include "LayoutBackup.h"

#include "Comparison.h"
#include "ComparisonMessages.h"
#include "ConfigurationFile.h"
#include "EventWireEncoding.h"
#include "FileAccess.h"
#include "LayoutLink.h"
#include "Sha256.h"
#include "StoreLoad.h"
#include "WholeBoard.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex {

namespace {

// Hands the operation of one board a share of one count over all boards;
// a cancel of the whole is passed on at the next item.
class ShareProgress final : public Progress {
public:
    // At least one share, so that the total reported is above zero even for an empty list of
    // boards.
    ShareProgress(Progress* outer, int shares) : m_outer(outer), m_shares(std::max(shares, 1)) {}
    void start(int share, std::string label) {
        m_share = share;
        m_label = std::move(label);
        report(0, 1, std::string());
    }
    // Each share is worth 1000 units: item 5 of 10 in share 2 of 4 shares reports 2500 of 4000.
    // Capping done at total keeps a share from running into the next one, and a total of zero
    // counts as nothing done instead of dividing by it.
    void report(int done, int total, const std::string& what) override {
        if (!m_outer) return;
        if (m_outer->cancelRequested()) requestCancel();
        constexpr int kUnits = 1000;
        const int within = total > 0 ? std::min(done, total) * kUnits / total : 0;
        m_outer->report(m_share * kUnits + within, m_shares * kUnits, what.empty() ? m_label : m_label + ", " + what);
    }
    // Reports a full count whatever the last share reached, for instance when its board was given
    // up early.
    void finish() {
        if (m_outer) m_outer->report(1, 1, std::string());
    }

private:
    Progress* m_outer;
    int m_shares;
    int m_share = 0;
    std::string m_label;
};

// Turns each CR LF pair into one space so that a message of several lines fits a one-line detail;
// a lone CR or LF stays.
std::string oneLine(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}

std::string nowText() {
    using namespace std::chrono;
    return utcTimeText(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// Makes the last level of the path only: when the parent is missing, mkdir fails and its errno
// text becomes the error. An existing folder is accepted as it is, whatever it holds.
bool makeFolder(const std::string& folder, std::string& error) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = folder + " is not a folder";
        return false;
    }
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    error = folder + ": " + std::strerror(errno);
    return false;
}

// Loads a backup file into the layout link's store after checking it is
// the file the index names. Empty text when loaded, otherwise the trouble.
std::string loadBackupFile(LayoutLink& board, const std::string& folder, const LayoutIndexBoard& entry) {
    std::string bytes, error;
    const std::string path = folder + "/" + entry.file;
    if (!readFileBytes(path, bytes, error)) return path + ": " + error;
    // The hash covers the raw bytes and is compared before parsing, so a changed file is refused
    // while the store is still untouched.
    if (sha256Hex(bytes) != entry.sha256)
        return entry.file + " is no longer the file that was backed up (its SHA-256 differs from the index)";
    // Declared outside the lambda because the line and the problem are needed for the message
    // after a failed load.
    ConfigurationParse parse;
    const bool loaded = loadIntoStore(board.store, [&](ConfigurationStore& copy) {
        parse = parseConfigurationFile(bytes, copy);
        return parse.status == ParseStatus::Loaded;
    });
    if (!loaded) return entry.file + " could not be read (line " + std::to_string(parse.line) + ": " + parse.problem + ")";
    // Without both masks the events keep the map they had, which is the empty one when select()
    // was called just before.
    if (entry.enableOnMask && entry.enableOffMask)
        board.events.setEnableMap(wire::decodeEnableMasks(*entry.enableOnMask, *entry.enableOffMask));
    return {};
}

// Each early return sets only check and detail; differences and report are filled once both sides
// have been compared.
BoardVerification verifyBoard(LayoutLink& board, const std::string& folder, const LayoutIndexBoard& entry) {
    BoardVerification v;
    v.module = entry.module;
    v.idString = entry.idString;
    if (entry.missing) {
        v.check = BoardCheck::NotBackedUp;
        v.detail = "not in the backup (" + (entry.problem.empty() ? std::string("missing") : entry.problem) + ")";
        return v;
    }
    // Clears what an earlier board or a write left in the store, so that the comparison starts
    // from the file alone.
    board.select(entry.module);
    if (std::string trouble = loadBackupFile(board, folder, entry); !trouble.empty()) {
        v.check = BoardCheck::FileTrouble;
        v.detail = trouble;
        return v;
    }
    // The board is read into a copy, so the file's content stays loaded
    // for the comparison. Data files do not hold the enable map: it is
    // compared only when the index keeps the one that was backed up.
    const ConfigurationStore fromFile = board.store;
    const BoardReading read = readBoardIntoCopy(board.session);
    // Taken whatever the outcome, so that a message of this board cannot turn up as the first
    // message of the next one.
    const auto messages = board.prompts.take();
    if (read.outcome == Outcome::Cancelled) {
        v.check = BoardCheck::Cancelled;
        v.detail = kOperationCancelled;
        return v;
    }
    if (read.outcome != Outcome::Done) {
        v.check = BoardCheck::BoardTrouble;
        v.detail = oneLine(firstMessage(messages, "the board's read failed"));
        return v;
    }
    ComparedSide file{&fromFile, std::nullopt, true, cmpmsg::kInTheBackup};
    ComparedSide onBoard{&read.board, std::nullopt, false, cmpmsg::kOnTheBoard};
    // The map is set on both sides or on neither, so a backup without one does not show up as a
    // difference.
    if (entry.enableOnMask) {
        file.enableMap = board.events.enableMap();
        onBoard.enableMap = read.enableMap;
    }
    const Comparison c = compareConfigurations(file, onBoard, fromFile.numberingBase);
    v.report = comparisonText(cmpmsg::kComparing + entry.file + cmpmsg::kWith + cmpmsg::kTheBoard, c);
    for (const Difference& d : c.differences) v.differences.push_back(d.text);
    v.check = c.same() ? BoardCheck::Matches : BoardCheck::Differs;
    // front() relies on at least one difference being listed whenever same() is false.
    if (!c.same()) v.detail = v.differences.front();
    return v;
}

}  // namespace

// Takes the stored address and adds the base: module 3 with base 1 is shown as "Module 4". An
// empty ID string leaves out the brackets.
std::string boardLabel(int module, int numberingBase, const std::string& idString) {
    std::string label = "Module " + std::to_string(module + numberingBase);
    if (!idString.empty()) label += " (" + idString + ")";
    return label;
}

LayoutBackupResult backupLayout(Link& main, const std::vector<ScannedBoard>& boards, const std::string& folder,
                                Progress* progress) {
    LayoutBackupResult result;
    ShareProgress share(progress, int(boards.size()));
    // The session reports to the share, while the link's waits look at the caller's progress
    // directly, so a cancel cuts a wait without needing a report first.
    LayoutLink board(main, &share, progress);
    const int base = board.store.numberingBase;
    result.index.numberingBase = base;
    result.index.tunnelled = board.tunnelled();
    // Ends the backup with a copy of the result, including the index entries gathered so far.
    auto trouble = [&](const std::string& why) {
        result.outcome = Outcome::Failed;
        result.fileTrouble = true;
        result.problem = why;
        return result;
    };
    std::string error;
    if (!makeFolder(folder, error)) return trouble(error);
    const std::string indexPath = folder + "/" + kLayoutIndexName;
    // ENOENT is the normal case of a first backup into this folder; any other failure stops before
    // a board file is touched.
    if (::unlink(indexPath.c_str()) != 0 && errno != ENOENT)
        return trouble("the earlier index " + indexPath + " could not be removed: " + std::strerror(errno));

    // Once set it stays set: the loop runs on without further exchanges, so that each remaining
    // board still gets its entry, marked missing.
    bool cancelled = false;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const ScannedBoard& found = boards[i];
        LayoutIndexBoard entry;
        // Filled from the scan first, so that a board whose read fails is still listed with its
        // firmware and ID string.
        entry.module = found.module;
        entry.firmware = found.firmware;
        entry.idString = found.idString;
        if (cancelled || (progress && progress->cancelRequested())) {
            cancelled = true;
            entry.missing = true;
            entry.problem = kOperationCancelled;
            result.index.boards.push_back(entry);
            continue;
        }
        share.start(int(i), boardLabel(found.module, base, found.idString));
        board.select(found.module);
        const Outcome o = readAll(board.session);
        const auto messages = board.prompts.take();
        if (o != Outcome::Done) {
            // Plain assignment is enough, because an iteration that gets here started with
            // cancelled false.
            cancelled = o == Outcome::Cancelled;
            entry.missing = true;
            entry.problem = cancelled ? kOperationCancelled : oneLine(firstMessage(messages, "the board's read failed"));
            result.index.boards.push_back(entry);
            continue;
        }
        // The board's own answers are what the file is named after.
        entry.firmware = board.store.general.firmwareVersion;
        entry.idString = board.store.general.idString;
        entry.readTime = nowText();
        const SaveContent content = prepareConfigurationSave(board.store, SaveForm::Full);
        // The file name carries the address as shown, not as stored: module 3 with base 1 is named
        // by 4.
        entry.file = backupFileName(found.module + base, entry.idString);
        if (!replaceFileBytes(folder + "/" + entry.file, content.bytes, error)) {
            // A file that cannot be saved costs only this board. The name is cleared so that the
            // entry does not point to a file of an earlier backup, and the next board is tried.
            entry.missing = true;
            entry.problem = entry.file + " could not be saved: " + error;
            entry.file.clear();
            result.index.boards.push_back(entry);
            result.fileTrouble = true;
            continue;
        }
        // Hashed from the bytes in memory, the same ones handed to the file; loadBackupFile later
        // compares this with what it reads from disk.
        entry.sha256 = sha256Hex(content.bytes);
        const wire::EnableMasks masks = wire::encodeEnableMap(board.events.enableMap());
        entry.enableOnMask = masks.on;
        entry.enableOffMask = masks.off;
        result.index.boards.push_back(entry);
    }
    // Also written after a cancel or with boards missing, since the entries say which ones. A
    // failure here overrides the cancel and returns Failed.
    if (!writeLayoutIndex(folder, result.index, error)) return trouble("the index could not be saved: " + error);
    share.finish();
    bool missing = false;
    for (const auto& b : result.index.boards) missing = missing || b.missing;
    // Cancelled is tested first because boards that were not reached are marked missing too.
    result.outcome = cancelled ? Outcome::Cancelled : missing ? Outcome::Failed : Outcome::Done;
    return result;
}

LayoutVerifyResult verifyLayoutBackup(Link& main, const std::string& folder, const std::vector<int>& modules,
                                      Progress* progress) {
    LayoutVerifyResult result;
    result.index = readLayoutIndex(folder, result.problem);
    if (!result.index) return result;
    // Points into result.index, which must not be changed while the loop below runs. A requested
    // module that the index does not list gets no entry in the result.
    std::vector<const LayoutIndexBoard*> chosen;
    for (const LayoutIndexBoard& b : result.index->boards)
        if (modules.empty() || std::find(modules.begin(), modules.end(), b.module) != modules.end())
            chosen.push_back(&b);
    ShareProgress share(progress, int(chosen.size()));
    LayoutLink board(main, &share, progress);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Goes on instead of leaving the loop, so that each chosen board has a verification even
        // after a cancel.
        if (progress && progress->cancelRequested()) {
            BoardVerification v;
            v.module = chosen[i]->module;
            v.idString = chosen[i]->idString;
            v.check = BoardCheck::Cancelled;
            v.detail = kOperationCancelled;
            result.boards.push_back(v);
            continue;
        }
        share.start(int(i), boardLabel(chosen[i]->module, result.index->numberingBase, chosen[i]->idString));
        result.boards.push_back(verifyBoard(board, folder, *chosen[i]));
    }
    share.finish();
    return result;
}

LayoutRestoreResult restoreFromBackup(Link& main, const std::string& folder, int module, Progress* progress) {
    // The outcome starts as Failed, so the early returns below only have to give the reason.
    LayoutRestoreResult result;
    auto index = readLayoutIndex(folder, result.problem);
    if (!index) {
        result.fileTrouble = true;
        return result;
    }
    const LayoutIndexBoard* entry = index->board(module);
    const std::string label = boardLabel(module, index->numberingBase, entry ? entry->idString : std::string());
    if (!entry || entry->missing) {
        result.fileTrouble = true;
        result.problem = label + " is not in the backup";
        return result;
    }
    // One share for the write and one for the verification, which therefore starts at 1000 of
    // 2000.
    ShareProgress share(progress, 2);
    LayoutLink board(main, &share, progress);
    board.select(module);
    if (std::string trouble = loadBackupFile(board, folder, *entry); !trouble.empty()) {
        result.fileTrouble = true;
        result.problem = trouble;
        return result;
    }
    share.start(0, label + ", Write All");
    const Outcome written = writeAll(board.session);
    const auto messages = board.prompts.take();
    // Anything but Done, Unacknowledged included, ends here without a verification. Its check then
    // still holds the default Matches, so a caller has to look at the outcome first.
    if (written != Outcome::Done) {
        result.outcome = written;
        result.problem = written == Outcome::Cancelled
                             ? std::string(kOperationCancelled)
                             : oneLine(firstMessage(messages, "the board did not acknowledge every write"));
        return result;
    }
    share.start(1, label + ", verify");
    // Selects the board and loads the file afresh, so the board is compared with the file and not
    // with the store that was just written from.
    result.verification = verifyBoard(board, folder, *entry);
    share.finish();
    // Differences, file trouble and board trouble all count as Failed; the detail tells them
    // apart.
    result.outcome = result.verification.check == BoardCheck::Matches   ? Outcome::Done
                     : result.verification.check == BoardCheck::Cancelled ? Outcome::Cancelled
                                                                          : Outcome::Failed;
    if (result.outcome != Outcome::Done) result.problem = result.verification.detail;
    return result;
}

}  // namespace tarvex
