/*
 * Keeps the newest frame records in a bounded queue and turns records into text lines. Each added
 * record is stored, handed to the sink as text, and only then are the oldest ones dropped. The
 * counts and the event list look at the queue alone, so they miss what has been dropped or
 * cleared.
 */
#include "FrameLog.h"

#include <cstdio>

namespace tarvex::sim {

const char* frameKindName(FrameKind kind) {
    // There is no default label, so that compilers can warn when a new FrameKind lacks a name.
    switch (kind) {
    case FrameKind::Sync: return "sync";
    case FrameKind::Reset: return "reset";
    case FrameKind::Request: return "request";
    case FrameKind::Pellam: return "pellam";
    case FrameKind::Ignored: return "ignored";
    case FrameKind::BadCheck: return "bad-check";
    case FrameKind::InterfaceFrame: return "interface";
    case FrameKind::Reply: return "reply";
    case FrameKind::InterfaceAnswer: return "answer";
    case FrameKind::Noise: return "noise";
    case FrameKind::Event: return "event";
    }
    return "?";
}

void FrameLog::add(Direction direction, FrameKind kind, std::span<const uint8_t> bytes,
                   std::string note, TimePoint time) {
    m_records.push_back({direction, kind, {bytes.begin(), bytes.end()}, std::move(note), time});
    // Formats the stored record because note has already been moved from. This must come before
    // the trimming: with a capacity of 0 the record would be gone.
    if (m_sink) m_sink(format(m_records.back()));
    while (m_records.size() > m_capacity) m_records.pop_front();
}

std::size_t FrameLog::count(Direction direction) const {
    std::size_t n = 0;
    for (const auto& r : m_records) n += r.direction == direction;
    return n;
}

std::size_t FrameLog::count(FrameKind kind) const {
    std::size_t n = 0;
    for (const auto& r : m_records) n += r.kind == kind;
    return n;
}

std::size_t FrameLog::count(Direction direction, FrameKind kind) const {
    std::size_t n = 0;
    for (const auto& r : m_records) n += r.direction == direction && r.kind == kind;
    return n;
}

std::vector<std::string> FrameLog::events() const {
    std::vector<std::string> out;
    for (const auto& r : m_records)
        if (r.kind == FrameKind::Event) out.push_back(r.note);
    return out;
}

// A request of bytes 57 E2 without a note becomes "> 57 E2  [request]". A record without bytes
// goes straight from the direction mark to the bracket.
std::string FrameLog::format(const FrameRecord& record) {
    std::string line;
    switch (record.direction) {
    case Direction::FromTool: line = "> "; break;
    case Direction::ToTool: line = "< "; break;
    case Direction::Board: line = "# "; break;
    }
    // Two hex digits and the terminator need three of the four chars.
    char hex[4];
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02X", record.bytes[i]);
        if (i) line += ' ';
        line += hex;
    }
    if (!record.bytes.empty()) line += "  ";
    line += '[';
    line += frameKindName(record.kind);
    line += ']';
    if (!record.note.empty()) {
        line += ' ';
        line += record.note;
    }
    return line;
}

}  // namespace tarvex::sim
