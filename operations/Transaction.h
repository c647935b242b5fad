#pragma once
// The two rules every transaction of this layer ends by:
//
// - A read is all or nothing. Its body writes into the session's store (and
//   the event page's model) as the replies come; when it does not run to its
//   end (an exchange failed, a reply was malformed, the user cancelled, the
//   port went away) both are put back as they were before it began, so the
//   store never holds half a board. Link state is not put back: the link's
//   own failure handling ("Bidirectional Comm." unticked) stays.
// - A write tells, when it stopped before its end after sending something,
//   how far it got: the board then holds part old, part new.
//
// A multi-item read also says where it stopped and why.

#include "BoardExchange.h"
#include "EventControlModel.h"

#include <cstdint>
#include <string>

namespace tarvex {

class ReadSnapshot {
public:
    explicit ReadSnapshot(BoardSession& s) : m_session(s), m_store(s.store()), m_events(s.events.snapshot()) {}
    void restore() const {
        m_session.store() = m_store;
        m_session.events.restore(m_events);
    }

private:
    BoardSession& m_session;
    ConfigurationStore m_store;
    EventControlModel::Snapshot m_events;
};

// body: bool(), true when it ran to its end.
template <typename Body>
Outcome asRead(BoardSession& s, Body&& body) {
    const ReadSnapshot before(s);
    const Outcome o = readOutcome(s, body());
    if (o != Outcome::Done) before.restore();
    return o;
}

template <typename Body>
Outcome asWrite(BoardSession& s, Body&& body) {
    const WriteOutcome outcome(s);
    return outcome(body());
}

// "Read All stopped at Pin 7 (Aspect 2): No response received. Nothing was
// changed." when the read failed after sending something (a cancel is told
// by itself; a read that could not send at all, without a port, only by the
// link). Made before the read starts; position and count start afresh.
class ReadStopNotice {
public:
    ReadStopNotice(BoardSession& s, const char* operation);
    Outcome operator()(Outcome o) const;

private:
    BoardSession& m_session;
    const char* m_operation;
    std::uint64_t m_failuresBefore;
    std::uint64_t m_writesBefore;
};

// "The board now holds a partly written configuration (N of M items
// written, stopped at ...)" when the write failed or was cancelled after
// something went out.
class WriteStopNotice {
public:
    explicit WriteStopNotice(BoardSession& s);
    Outcome operator()(Outcome o) const;

private:
    BoardSession& m_session;
    std::uint64_t m_writesBefore;
};

// Where the session is, as the messages name it: "Pin 7 (Aspect 2)".
std::string sessionPosition(const BoardSession& s);

}  // namespace tarvex
