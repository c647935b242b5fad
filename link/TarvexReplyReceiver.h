#pragma once
// The direct-link reply as a byte-driven state machine: feed it the received
// bytes one at a time and it says when a frame with a good check byte is
// complete. It writes into the reply buffer as the bytes come; it does not
// clear the buffer first, so entries beyond the reply keep earlier values.

#include <array>
#include <cstdint>

namespace tarvex {

class TarvexReplyReceiver {
public:
    enum class State { Idle, Header, ExtAddr, Data, Done };
    enum class Event {
        None,                       // byte taken (or ignored), frame not complete
        Complete,                   // check byte good: state Done
        Dropped,                    // check byte bad: frame dropped, back to Idle
        UnexpectedExtendedAddress,  // eXtended address byte while not using eXtended addressing
        IncorrectExtendedAddress,   // eXtended address byte differs from ours
    };

    using Buffer = std::array<uint8_t, 21>;

    // extendedAddressing/extendedAddress: how the eXtended address byte of a
    // reply is judged ("Use eXtended Addr" and ExtendedAddress).
    TarvexReplyReceiver(Buffer& buffer, bool extendedAddressing, int extendedAddress)
        : m_buffer(buffer), m_extendedAddressing(extendedAddressing), m_extendedAddress(extendedAddress) {}

    Event feed(uint8_t c);

    State state() const { return m_state; }
    bool done() const { return m_state == State::Done; }
    // A frame has begun and is not complete yet.
    bool inFrame() const { return m_state != State::Idle && m_state != State::Done; }
    // The fewest further bytes after which feed() can report something: the
    // end of the frame, or the eXtended address byte that is judged on its own.
    int bytesToNextEvent() const;
    // The 7-bit value of the last eXtended address byte seen (for the messages).
    int lastExtendedAddressByte() const { return m_lastExt; }

private:
    Buffer& m_buffer;
    bool m_extendedAddressing;
    int m_extendedAddress;
    State m_state = State::Idle;
    unsigned m_sum = 0;
    int m_index = 0;
    int m_remaining = 0;
    int m_lastExt = 0;
};

}  // namespace tarvex
