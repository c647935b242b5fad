#include "TrafficLog.h"

namespace tarvex {

void TrafficLog::appendLine(const std::string& line) {
    m_lines.push_back(line);
    ++m_appended;
    while (m_lines.size() > m_maxLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
    m_listeners.notify(Change::Appended, line);
}

void TrafficLog::clear() {
    m_lines.clear();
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
