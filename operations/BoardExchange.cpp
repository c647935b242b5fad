/*
 * Carries single reads and writes between a board job and the link, and turns the job's end into
 * an outcome. Each exchange checks for a cancel before and after sending, and tells the board
 * image, if there is one, what was sent. The helpers share the session, whose progress, image and
 * writeFilter pointers may be null.
 */
#include "BoardExchange.h"

#include "BoardImage.h"
#include "WriteFilter.h"

#include <chrono>

namespace tarvex {

namespace {
constexpr std::chrono::milliseconds kWritePause{100};
}

bool cancelPending(const BoardSession& s) { return s.progress && s.progress->cancelRequested(); }

bool stopForCancel(BoardSession& s) {
    if (!cancelPending(s)) return false;
    // The claim decides only whether the message appears; the caller is told to stop either way.
    if (s.progress->claimCancelNotice()) s.prompts().inform(kOperationCancelled, PromptIcon::Information);
    return true;
}

bool sendRead(BoardSession& s, std::span<const int> payload) {
    if (stopForCancel(s)) return false;
    bool sent = s.link.sendTarvexMessage(true, payload, Repeat::IfNoGoodReply);
    // The image is updated before the second cancel check, so a cancel during the wait does not
    // leave this exchange unrecorded.
    if (s.image) s.image->afterRead(s.link, payload, sent);
    // A cancel during the wait for the reply ends the wait and the operation.
    if (stopForCancel(s)) return false;
    // Sending alone is not success: the reply must be valid too.
    return sent && s.link.state().replyValid;
}

bool sendWrite(BoardSession& s, std::span<const int> payload, Repeat repeat) {
    if (stopForCancel(s)) return false;
    // When the filter returns a result, it stands as the answer: nothing goes to the link and the
    // image is not told here.
    if (s.writeFilter)
        if (const auto result = s.writeFilter->intercept(payload)) return *result;
    const bool sent = s.link.sendTarvexMessage(false, payload, repeat);
    if (s.image) s.image->afterWrite(s.link, payload, sent);
    if (stopForCancel(s)) return false;
    return sent;
}

Outcome readOutcome(const BoardSession& s, bool ranToTheEnd) {
    // A pending cancel outranks the flag, so even a job that ran to the end reports Cancelled.
    if (cancelPending(s)) return Outcome::Cancelled;
    return ranToTheEnd ? Outcome::Done : Outcome::Failed;
}

Outcome WriteOutcome::operator()(bool ranToTheEnd) const {
    const Outcome o = readOutcome(m_session, ranToTheEnd);
    // Only Done can be downgraded. If the failure count was 3 before and is 4 now, the result is
    // Unacknowledged.
    if (o == Outcome::Done && m_session.link.failedReplies() != m_failedBefore) return Outcome::Unacknowledged;
    return o;
}

void pauseAfterWrite(BoardSession& s) {
    // A write the filter held back needs no pause. Otherwise the fixed wait applies only while the
    // link is not bidirectional.
    if (s.writeFilter && s.writeFilter->heldBackLast()) return;
    if (!s.link.state().bidirectional()) s.link.clock().sleepFor(kWritePause);
}

std::string pinProgressName(const BoardSession& s, int pin) {
    return "Pin " + std::to_string(pin + s.store().numberingBase);
}

void reportPinProgress(BoardSession& s, int done, int total, int pin) {
    s.position = pinProgressName(s, pin);
    // Cleared so that detail left from earlier work does not appear beside the new pin.
    s.detail.clear();
    s.itemsDone = done;
    s.itemsTotal = total;
    if (s.progress) s.progress->report(done, total, pinProgressName(s, pin));
}

void reportDone(BoardSession& s, int total) {
    if (s.progress) s.progress->report(total, total, std::string());
}

}  // namespace tarvex
