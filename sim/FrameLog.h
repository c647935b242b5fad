#pragma once
// Every frame that crossed the simulated line, in both directions, plus the
// board's own events. Tests count exchanges here; tarvex-sim prints it.

#include "Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tarvex::sim {

enum class Direction { FromTool, ToTool, Board };

enum class FrameKind {
    Sync,             // the nine-byte synchronisation burst
    Reset,            // empty request without reply: resets the sequence bit
    Request,          // direct-link board request
    Pellam,           // Pellam output-module message
    Ignored,          // a good frame for another module or eXtended address
    BadCheck,         // a frame whose check failed; the board ignores it
    InterfaceFrame,   // Corvan interface frame from the tool
    Reply,            // direct-link board reply
    InterfaceAnswer,  // Corvan interface answer frame
    Noise,            // bytes a fault put on the line
    Event,            // something the board did (live output, erase, refusal)
};

const char* frameKindName(FrameKind kind);

struct FrameRecord {
    Direction direction;
    FrameKind kind;
    std::vector<uint8_t> bytes;
    std::string note;
    TimePoint time;
};

class FrameLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    void add(Direction direction, FrameKind kind, std::span<const uint8_t> bytes, std::string note,
             TimePoint time);
    // The newest records, at most capacity() of them: a simulator serving
    // feedback polls all day must not grow without end. The sink sees all.
    const std::deque<FrameRecord>& records() const { return m_records; }
    std::size_t capacity() const { return m_capacity; }
    void setCapacity(std::size_t records) { m_capacity = records; }
    std::size_t count(Direction direction) const;
    std::size_t count(FrameKind kind) const;
    std::size_t count(Direction direction, FrameKind kind) const;
    // Notes of the board's events, oldest first.
    std::vector<std::string> events() const;
    void clear() { m_records.clear(); }
    // Receives each record as one text line, as it is added.
    void setSink(Sink sink) { m_sink = std::move(sink); }

    // "> 57 E2 F0 88 CF  request ..." ; "<" for replies, "#" for events.
    static std::string format(const FrameRecord& record);

private:
    std::deque<FrameRecord> m_records;
    std::size_t m_capacity = 100'000;
    Sink m_sink;
};

}  // namespace tarvex::sim
