#pragma once
// What the tool put in the frames it sent, read back from the bytes: the
// tests compare payloads, not whole frames, so that a sequence bit or a
// check byte does not hide what was asked for.

#include "FrameLog.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarvex::test {

using Payload = std::vector<int>;
using Payloads = std::vector<Payload>;

// A board request: [sequence + address], header (payload size in its low
// four bits, 0x10 when an eXtended address byte follows), [eXtended
// address], payload of 7-bit bytes, check byte. A frame cut short gives
// only the bytes it holds, so that the comparison shows what is missing.
inline Payload requestPayload(std::span<const uint8_t> frame) {
    Payload p;
    if (frame.size() < 2) return p;
    const int header = frame[1] & 0x7F;
    const int size = header & 0x0F;
    std::size_t at = (header & 0x10) ? 3 : 2;
    for (int k = 0; k < size && at + 1 < frame.size(); ++k, ++at) p.push_back(frame[at] & 0x7F);
    return p;
}

// A Pellam output-module message: address, command, output, parameter.
inline Payload pellamFields(std::span<const uint8_t> frame) {
    Payload p;
    for (std::size_t i = 0; i < frame.size() && i < 4; ++i) p.push_back(i == 0 ? frame[i] : frame[i] & 0x7F);
    return p;
}

// The payloads of every board request the simulated line received, in order.
inline Payloads requestPayloads(const sim::FrameLog& log) {
    Payloads out;
    for (const sim::FrameRecord& r : log.records())
        if (r.direction == sim::Direction::FromTool && r.kind == sim::FrameKind::Request)
            out.push_back(requestPayload(r.bytes));
    return out;
}

}  // namespace tarvex::test
