#pragma once
// The bus interface's answer frame as a byte-driven state machine. It fills
// the reply buffer as the bytes come (index 0 = header, later the length;
// 1.. = data values, then the check value) and builds the traffic log text of
// the answer ("< 2A1253").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

class InterfaceFrameReceiver {
public:
    enum class Event {
        None,           // byte taken or ignored, frame not complete
        Complete,       // good check: buffer[0] now holds the data length
        ChecksumError,  // frame complete but the sum is wrong: buffer[0] = 0
        TooLong,        // frame complete but longer than the buffer holds: buffer[0] = 0
    };
    using Buffer = std::array<uint8_t, 21>;

    // Clears buffer indexes 0..19.
    explicit InterfaceFrameReceiver(Buffer& buffer);

    Event feed(uint8_t c);

    bool finished() const { return m_finished; }
    int length() const { return m_length; }
    const std::string& log() const { return m_log; }
    // The frame's bytes as received, from its header on (for the readable log).
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    Buffer& m_buffer;
    bool m_headerSeen = false;
    bool m_finished = false;
    int m_length = 0;
    int m_remaining = 0;  // data bytes still to come; -1 after the check byte
    int m_index = 0;
    unsigned m_sum = 0;
    std::string m_log;
    std::vector<uint8_t> m_bytes;
};

}  // namespace tarvex
