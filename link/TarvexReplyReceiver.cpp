#include "TarvexReplyReceiver.h"

namespace tarvex {

TarvexReplyReceiver::Event TarvexReplyReceiver::feed(uint8_t c) {
    if (m_state == State::Done) return Event::None;  // the caller stops feeding at Done

    if (c < 0x80) {
        // A start byte, in any state: a frame in progress is abandoned.
        m_buffer[0] = c;
        m_sum = c;
        m_remaining = 0;
        m_state = State::Header;
        return Event::None;
    }
    if (m_state == State::Idle) return Event::None;

    const uint8_t v = c & 0x7F;
    m_sum += v;
    switch (m_state) {
    case State::Header:
        m_buffer[1] = v;
        m_remaining = v & 0x0F;
        m_index = 2;
        m_state = (v & 0x10) ? State::ExtAddr : State::Data;
        return Event::None;
    case State::ExtAddr:
        // Judged but never stored; the data follow either way.
        m_state = State::Data;
        m_lastExt = v;
        if (!m_extendedAddressing) return Event::UnexpectedExtendedAddress;
        if (v != m_extendedAddress) return Event::IncorrectExtendedAddress;
        return Event::None;
    case State::Data:
        if (m_remaining > 0) {
            // At most 15 data bytes (4 header bits): indexes 2..16 of 21.
            m_buffer[std::size_t(m_index)] = v;
            ++m_index;
            --m_remaining;
            return Event::None;
        }
        if (m_sum % 128 == 0) {
            m_state = State::Done;
            return Event::Complete;
        }
        m_state = State::Idle;
        m_remaining = 0;
        return Event::Dropped;
    case State::Idle:
    case State::Done:
        break;
    }
    return Event::None;
}

int TarvexReplyReceiver::bytesToNextEvent() const {
    switch (m_state) {
    case State::Idle:
        return 3;  // start byte, header, check byte
    case State::Header:
        return 2;
    case State::ExtAddr:
        return 1;
    case State::Data:
        return m_remaining + 1;
    case State::Done:
        break;
    }
    return 0;
}

}  // namespace tarvex
