#include "InterfaceFrameReceiver.h"

#include "Frames.h"

namespace tarvex {

InterfaceFrameReceiver::InterfaceFrameReceiver(Buffer& buffer) : m_buffer(buffer) {
    for (int i = 0; i <= kMaxInterfaceData; ++i) m_buffer[std::size_t(i)] = 0;
}

InterfaceFrameReceiver::Event InterfaceFrameReceiver::feed(uint8_t c) {
    if (m_finished) return Event::None;

    if (c < 0x80) {
        // A header, also in the middle of a frame: the earlier frame is dropped.
        m_log = "< " + hexText(c);
        m_bytes.assign(1, c);
        m_buffer[0] = c;
        for (int i = 1; i <= kMaxInterfaceData; ++i) m_buffer[std::size_t(i)] = 0;
        m_length = interfaceDataLength(c);
        m_remaining = m_length;
        m_index = 1;
        m_sum = c;
        m_headerSeen = true;
        return Event::None;
    }
    if (!m_headerSeen) return Event::None;

    const uint8_t v = c & 0x7F;
    m_bytes.push_back(c);
    // A header can announce up to 23 data bytes; the buffer holds 19 and the
    // check value. Longer answers are counted and logged but not stored.
    if (m_index < int(m_buffer.size())) m_buffer[std::size_t(m_index)] = v;
    ++m_index;
    m_sum += v;
    m_log += hexText(v);
    --m_remaining;
    if (m_remaining >= 0) return Event::None;

    m_finished = true;
    if (m_length > kMaxInterfaceData) {
        m_buffer[0] = 0;
        return Event::TooLong;
    }
    if (m_sum % 128 != 0) {
        m_buffer[0] = 0;
        return Event::ChecksumError;
    }
    m_buffer[0] = uint8_t(m_length);
    return Event::Complete;
}

}  // namespace tarvex
