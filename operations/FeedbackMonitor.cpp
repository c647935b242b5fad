#include "FeedbackMonitor.h"

#include "GeneralMessages.h"

namespace tarvex {

using namespace genmsg;

FeedbackMonitor::FeedbackMonitor(Link& link, std::size_t maxLines)
    : m_link(link), m_maxLines(maxLines < 1 ? 1 : maxLines) {}

void FeedbackMonitor::addLine(std::string line) {
    m_lines.push_back(std::move(line));
    ++m_added;
    while (m_lines.size() > m_maxLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

void FeedbackMonitor::monitorClicked() {
    if (!m_link.portOpen()) {
        m_link.prompts().inform(kSelectCommPort, PromptIcon::None);
        return;
    }
    if (!m_running) addLine(kStartMonitoring);
    m_running = true;
}

void FeedbackMonitor::monitorLostFocus() {
    // Only a running monitor is reported as stopped: the button also loses
    // the focus after a click that did not start anything.
    if (!m_running) return;
    m_running = false;
    addLine(kMonitoringStopped);
}

void FeedbackMonitor::clear() {
    m_lines.clear();
    m_dropped = 0;
}

void FeedbackMonitor::tick() {
    if (!m_running) return;
    // Tunnelled, the board's reply comes in a later answer of the bus
    // interface: wait for it as every tunnelled read does. Without waiting
    // the buffer holds the interface's own answer and nothing is ever listed.
    // On the direct link the flag changes nothing.
    // Never repeated: the board hands each poll the events since the last.
    m_link.sendTarvexMessage(m_link.state().tunnelling(), std::span<const int>(), Repeat::Never);
    const LinkState& s = m_link.state();
    if (!s.replyValid) return;
    if ((s.replyBuffer[1] & 15) != 4) return;
    std::string line;
    for (int i = 2; i <= 5; ++i) line += "<" + std::to_string(s.replyBuffer[static_cast<std::size_t>(i)]) + "> ";
    addLine(std::move(line));
}

std::string FeedbackMonitor::text() const {
    std::string out;
    for (const auto& l : m_lines) out += l + kCrLf;
    return out;
}

}  // namespace tarvex
