/*
 * Watches a transaction from before its first byte to its outcome and tells the user when it
 * stopped partway. Each notice notes the link's counters when it is made and, when called with the
 * outcome, compares them to see whether anything was sent. The outcome itself is passed through
 * unchanged.
 */
#include "Transaction.h"

#include "BoardImage.h"
#include "OperationMessages.h"

namespace tarvex {

namespace {
// Clears what an earlier transaction left, so a stop before the first item is not reported at an
// old position.
void startCounting(BoardSession& s) {
    s.position.clear();
    s.detail.clear();
    s.itemsDone = 0;
    s.itemsTotal = 0;
}
}  // namespace

std::string sessionPosition(const BoardSession& s) {
    if (s.position.empty()) return opmsg::kTheStart;
    return s.detail.empty() ? s.position : s.position + " (" + s.detail + ")";
}

ReadStopNotice::ReadStopNotice(BoardSession& s, const char* operation)
    : m_session(s), m_operation(operation), m_failuresBefore(s.link.failures()), m_writesBefore(s.link.writes()) {
    startCounting(s);
}

Outcome ReadStopNotice::operator()(Outcome o) const {
    if (o != Outcome::Failed || m_session.link.writes() == m_writesBefore) return o;
    const Link& link = m_session.link;
    // A failure count that has moved means the link has a reason of its own; otherwise the
    // exchange worked and the content of a reply was refused.
    const std::string reason =
        link.failures() != m_failuresBefore ? link.lastFailure() : std::string(opmsg::kReplyNotAsExpected);
    m_session.prompts().inform(fillMessage(opmsg::kReadStopped, {{"operation", m_operation},
                                                                 {"where", sessionPosition(m_session)},
                                                                 {"reason", reason}}),
                               PromptIcon::Exclamation);
    return o;
}

WriteStopNotice::WriteStopNotice(BoardSession& s) : m_session(s), m_writesBefore(s.link.writes()) {
    startCounting(s);
    // Cleared at the start and set again only by a stop after something was sent.
    if (s.image) s.image->setPartlyWritten(false);
}

Outcome WriteStopNotice::operator()(Outcome o) const {
    if (o != Outcome::Failed && o != Outcome::Cancelled) return o;
    if (m_session.link.writes() == m_writesBefore) return o;  // nothing went out: the board is as it was
    const BoardSession& s = m_session;
    if (s.image) s.image->setPartlyWritten(true);
    m_session.prompts().inform(fillMessage(opmsg::kPartlyWritten, {{"done", std::to_string(s.itemsDone)},
                                                                   {"total", std::to_string(s.itemsTotal)},
                                                                   {"where", sessionPosition(s)}}),
                               PromptIcon::Exclamation);
    return o;
}

}  // namespace tarvex
