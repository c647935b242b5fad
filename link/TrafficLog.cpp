/*
 * Keeps each line in two forms, raw and readable, in two deques that grow, shrink and empty
 * together, so that equal indexes mean the same line; listeners are told last, once the log is
 * consistent.
 */
#include "TrafficLog.h"

namespace tarvex {

void TrafficLog::appendLine(const std::string& line) { append(line, line); }

void TrafficLog::appendFrame(const std::string& line, const TrafficFrame& frame) {
    append(line, trafficLine(frame, m_stamp ? m_stamp() : std::string()));
}

void TrafficLog::append(const std::string& line, const std::string& readable) {
    m_lines.push_back(line);
    m_readable.push_back(readable);
    ++m_appended;
    while (m_lines.size() > m_maxLines) {
        m_lines.pop_front();
        m_readable.pop_front();
        ++m_dropped;
    }
    m_listeners.notify(Change::Appended, readable);
}

void TrafficLog::clear() {
    m_lines.clear();
    m_readable.clear();
    // m_appended stays, because linesSince() cursors count from the start of the run.
    m_dropped = 0;
    m_listeners.notify(Change::Cleared, std::string());
}

std::string TrafficLog::text() const {
    std::string s;
    for (const auto& line : m_lines) {
        s += line;
        s += "\r\n";
    }
    return s;
}

}  // namespace tarvex
