/*
 * Compares what Write All would send with the image of what the board holds, and can send only the
 * difference. planWriteAll runs writeAll on a private session whose filter records the writes; the
 * status and per-pin checks test that list against the image, and boardSyncLabel words the result.
 * writeChanges runs writeAll on the real session, with a filter that asks the image instead. Both
 * runs need their filter installed for the whole of writeAll.
 */
#include "WriteChanges.h"

#include "BoardContext.h"
#include "BoardImageMessages.h"
#include "EventControlModel.h"
#include "Frames.h"
#include "WholeBoard.h"
#include "PinWireEncoding.h"
#include "WriteFilter.h"

namespace tarvex {

namespace {

// The plan is taken without a board: no time passes, nobody is asked.
class StillClock final : public Clock {
public:
    TimePoint now() override { return TimePoint{}; }
    void sleepFor(Duration) override {}
};

class SilentPrompts final : public Prompts {
public:
    void inform(const std::string&, PromptIcon) override {}
    // A question is answered with Cancel and inform drops its text, so a refusal by admitWrite
    // during planning shows no window and comes back only as runsThrough false.
    PromptAnswer ask(const std::string&, PromptButtons, PromptIcon) override { return PromptAnswer::Cancel; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
};

// Keeps every write and sends none; refuses what the link would refuse.
class PlanRecorder final : public WriteFilter {
public:
    explicit PlanRecorder(WritePlan& plan) : m_plan(plan) {}
    Verdict judge(std::span<const int> payload) override {
        if (payload.size() > std::size_t(kMaxPayload)) return Verdict::Refuse;
        for (int v : payload)
            if (v < 0 || v > 127) return Verdict::Refuse;
        m_plan.writes.emplace_back(payload.begin(), payload.end());
        // HoldBack counts as sent, so writeAll goes on to its next item; Send would hand the bytes
        // to the private link.
        return Verdict::HoldBack;
    }

private:
    WritePlan& m_plan;
};

// Holds back what the board already holds.
class ChangesOnly final : public WriteFilter {
public:
    explicit ChangesOnly(const BoardImage& image) : m_image(image) {}
    Verdict judge(std::span<const int> payload) override {
        return m_image.holds(payload) ? Verdict::HoldBack : Verdict::Send;
    }

private:
    const BoardImage& m_image;
};

// Installs a filter on a session for one scope. The filter must outlive this object, and the
// destructor sets null rather than an earlier filter, so two of these must not overlap on one
// session.
class FilterFor {
public:
    FilterFor(BoardSession& s, WriteFilter& f) : m_session(s) { s.writeFilter = &f; }
    ~FilterFor() { m_session.writeFilter = nullptr; }
    FilterFor(const FilterFor&) = delete;
    FilterFor& operator=(const FilterFor&) = delete;

private:
    BoardSession& m_session;
};

}  // namespace

WritePlan planWriteAll(const ConfigurationStore& store, const wire::EnableMap& enableMap) {
    ConfigurationStore copy = store;
    StillClock clock;
    SilentPrompts prompts;
    Link link(copy, clock, prompts);
    EventControlModel events(copy);
    events.setEnableMap(enableMap);
    BoardSession s{link, events, nullptr, nullptr, {}};
    WritePlan plan;
    PlanRecorder recorder(plan);
    // Declared last, so it leaves the session before the recorder, the link and the store copy are
    // destroyed.
    const FilterFor filter(s, recorder);
    plan.runsThrough = writeAll(s) == Outcome::Done;
    return plan;
}

BoardSyncStatus boardSyncStatus(const BoardImage& image, const BoardIdentity& current, const WritePlan& plan) {
    if (image.identity() != current || !image.complete()) return {};
    // A plan that stopped adds one, so a store that admitWrite refuses, with no writes listed,
    // still gives 1 change and not InSync.
    int changes = plan.runsThrough ? 0 : 1;
    int unknown = 0;
    for (const auto& write : plan.writes) {
        if (image.holds(write)) continue;
        ++changes;
        // The unknown items are also counted as changes: three writes not held, one of them
        // unconfirmed, give changes 3 and unknown 1.
        if (const auto k = itemKeyOfWrite(write); k && image.unconfirmed(*k)) ++unknown;
    }
    return {changes == 0 ? BoardSync::InSync : BoardSync::ChangesNotWritten, changes, unknown,
            unknown > 0 && image.partlyWritten()};
}

BoardSyncStatus boardSyncStatus(BoardSession& s) {
    if (!s.image) return {};
    return boardSyncStatus(*s.image, boardIdentity(s.link), planWriteAll(s.store(), s.events.enableMap()));
}

BoardSyncStatus boardSyncStatus(BoardContext& board) { return boardSyncStatus(board.session); }

std::vector<bool> pinsDifferingFromBoard(const BoardImage& image, const BoardIdentity& current,
                                         const WritePlan& plan) {
    if (image.identity() != current || !image.complete()) return {};
    std::vector<bool> differs(kPinCount, false);
    for (const auto& write : plan.writes) {
        // The second byte of a general write is an item number, not a pin; without this test item
        // 5 would mark pin 5.
        if (write.size() < 2 || write[0] == wire::kCmdWriteGeneral || image.holds(write)) continue;
        if (write[1] >= 0 && write[1] < kPinCount) differs[std::size_t(write[1])] = true;
    }
    return differs;
}

std::vector<bool> pinsDifferingFromBoard(BoardContext& board) {
    BoardSession& s = board.session;
    if (!s.image) return {};
    return pinsDifferingFromBoard(*s.image, boardIdentity(s.link), planWriteAll(s.store(), s.events.enableMap()));
}

std::string boardSyncLabel(const BoardSyncStatus& status) {
    switch (status.state) {
    case BoardSync::Unknown: return imagemsg::kBoardUnknown;
    case BoardSync::InSync: return imagemsg::kBoardInSync;
    case BoardSync::ChangesNotWritten: break;
    }
    if (status.unknown > 0) {
        std::string text = imagemsg::kBoardPrefix + std::to_string(status.unknown) +
                           (status.unknown == 1 ? imagemsg::kItemUnknown : imagemsg::kItemsUnknown) +
                           (status.partlyWritten ? imagemsg::kPartlyWritten : imagemsg::kNotConfirmed);
        // With 5 changes of which 3 are unknown, others is 2, so no item is counted in both halves
        // of the label.
        const int others = status.changes - status.unknown;
        if (others == 1) text += std::string(imagemsg::kAnd) + imagemsg::kOneChangeNotWritten;
        if (others > 1) text += imagemsg::kAnd + std::to_string(others) + imagemsg::kChangesNotWritten;
        return text;
    }
    if (status.changes == 1) return imagemsg::kBoardOneChange;
    return imagemsg::kBoardPrefix + std::to_string(status.changes) + imagemsg::kChangesNotWritten;
}

std::string writeChangesRefusal(const BoardSyncStatus& status) {
    return status.state == BoardSync::Unknown ? imagemsg::kWriteChangesNeedsImage : std::string();
}

Outcome writeChanges(BoardSession& s) {
    // The plan runs on a session of its own, before the filter below goes in. A null image gives
    // Unknown and so a refusal, which is why *s.image can be read after this check.
    const std::string refusal = writeChangesRefusal(boardSyncStatus(s));
    if (!refusal.empty()) {
        hideBusyLabel(s);
        s.prompts().inform(refusal, PromptIcon::Exclamation);
        return Outcome::Failed;
    }
    ChangesOnly changes(*s.image);
    const FilterFor filter(s, changes);
    return writeAll(s);
}

}  // namespace tarvex
