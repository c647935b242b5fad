#pragma once
// The request helpers every transaction of this layer builds on: the cancel
// point before each exchange, reads that need a valid reply, writes with the
// 100 ms pause while the board is not asked to reply, and a typed view of the
// reply buffer.

#include "BoardSession.h"
#include "Outcome.h"

#include <initializer_list>
#include <span>
#include <string>

namespace tarvex {

// A reply as the transactions see it: n counts the two echo bytes too.
class ReplyView {
public:
    explicit ReplyView(const LinkState& state) : m_buffer(state.replyBuffer) {}
    int count() const { return m_buffer[1] & 15; }
    int command() const { return m_buffer[2]; }  // echo of the command code
    int item() const { return m_buffer[3]; }     // echo of the pin or item
    // Data byte Di (D0 = buffer index 4); 0 past the end of the buffer.
    int data(int i) const {
        int index = 4 + i;
        return index >= 0 && index < static_cast<int>(m_buffer.size()) ? m_buffer[static_cast<std::size_t>(index)] : 0;
    }
    bool matches(int n, int cmd, int echoItem) const { return count() == n && command() == cmd && item() == echoItem; }

private:
    const std::array<uint8_t, 21>& m_buffer;
};

// True when the user asked to cancel; tells the user once per cancel.
bool stopForCancel(BoardSession& s);
// True when a cancel was requested (no message).
bool cancelPending(const BoardSession& s);

// A read request: true when it was sent and a valid reply came. False also
// when the operation was cancelled before it was sent. A read is sent again
// when its reply is missing or bad (Link::retries()).
bool sendRead(BoardSession& s, std::span<const int> payload);
inline bool sendRead(BoardSession& s, std::initializer_list<int> payload) {
    return sendRead(s, std::span<const int>(payload.begin(), payload.size()));
}

// A write request: the send's own result, false when cancelled first.
// Writing a setting twice does no harm, so by default a write whose
// acknowledgement is missing or bad is sent again; a request that does
// something each time it arrives passes Repeat::Never.
bool sendWrite(BoardSession& s, std::span<const int> payload, Repeat repeat = Repeat::IfNoGoodReply);
inline bool sendWrite(BoardSession& s, std::initializer_list<int> payload, Repeat repeat = Repeat::IfNoGoodReply) {
    return sendWrite(s, std::span<const int>(payload.begin(), payload.size()), repeat);
}

// Without replies the board needs time to store what it got.
void pauseAfterWrite(BoardSession& s);

// How a transaction ended, from its own result (true: it ran to its end). A
// pending cancel wins: the user asked for it, whatever the last exchange did.
Outcome readOutcome(const BoardSession& s, bool ranToTheEnd);

// The same for writes, which carry on past a lost acknowledgement: taken at
// the start, it tells Unacknowledged from Done at the end.
class WriteOutcome {
public:
    explicit WriteOutcome(const BoardSession& s) : m_session(s), m_failedBefore(s.link.failedReplies()) {}
    Outcome operator()(bool ranToTheEnd) const;

private:
    const BoardSession& m_session;
    std::uint64_t m_failedBefore;
};

// A part of a longer operation that ended like this lets the next part run.
inline bool carriesOn(Outcome o) { return o == Outcome::Done || o == Outcome::Unacknowledged; }

// Progress of a long operation, naming the pin as the user counts it.
std::string pinProgressName(const BoardSession& s, int pin);  // "Pin 5"
void reportPinProgress(BoardSession& s, int done, int total, int pin);
void reportDone(BoardSession& s, int total);

}  // namespace tarvex
