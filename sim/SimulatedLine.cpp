/*
 * Carries bytes between the tool and the simulated boards and gives each one an arrival time.
 * receive() feeds the tool's bytes to the boards, or to the bus interface when one is configured,
 * and collects what they answer after each byte. sendReply() applies the planned faults, and
 * schedule() queues the resulting bytes with the time at which they become readable. The reading
 * methods compare those times with the caller's clock, so nothing here sleeps or locks. Observers
 * of the boards and the interface feed the log and the exchange count that triggers a disconnect.
 */
#include "SimulatedLine.h"

#include "WireRules.h"

#include <algorithm>

namespace tarvex::sim {

std::vector<int> lineModules(const LineConfig& config) {
    return config.modules.empty() ? std::vector<int>{config.moduleAddress} : config.modules;
}

// config is copied, not moved, because the same call also reads it for the number of boards and
// the order of argument evaluation is not fixed.
SimulatedLine::SimulatedLine(LineConfig config, BoardMemory memory)
    : SimulatedLine(config, std::vector<BoardMemory>(lineModules(config).size(), memory)) {}

SimulatedLine::SimulatedLine(LineConfig config, std::vector<BoardMemory> memories) : m_config(std::move(config)) {
    // The observers capture this, so the line must stay at one address for as long as its boards
    // can call them.
    auto observer = [this](Direction d, FrameKind k, std::span<const uint8_t> b, const std::string& n) {
        observe(d, k, b, n);
    };
    // Every board parses every byte; the log takes the line's frames from the
    // first board and from the others only what they answer or do.
    auto ownOnly = [this](Direction d, FrameKind k, std::span<const uint8_t> b, const std::string& n) {
        // Returning before observe() also keeps a Pellam message heard by several boards from
        // being counted as several exchanges.
        if (d == Direction::FromTool && k != FrameKind::Request) return;
        observe(d, k, b, n);
    };
    std::vector<SimulatedBoard*> boards;
    const std::vector<int> modules = lineModules(m_config);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // With fewer memories than modules the remaining boards start from factory defaults;
        // surplus memories are not used.
        BoardMemory memory = i < memories.size() ? std::move(memories[i]) : BoardMemory::factoryDefaults();
        auto board = std::make_unique<SimulatedBoard>(modules[i], std::move(memory));
        if (i == 0) board->setObserver(observer);
        else board->setObserver(ownOnly);
        // Board faults are looked up by module address, not by position on the line.
        if (auto f = m_config.boardFaults.find(modules[i]); f != m_config.boardFaults.end())
            board->setReplyFaults(f->second);
        boards.push_back(board.get());
        m_boards.push_back(std::move(board));
    }
    if (m_config.busInterface) {
        // The interface borrows pointers to boards that m_boards owns. They stay valid while that
        // vector grows, since only the unique_ptrs move.
        m_interface = std::make_unique<SimulatedBusInterface>(boards, *m_config.busInterface);
        m_interface->setObserver(observer);
    }
}

SimulatedBoard* SimulatedLine::boardAt(int moduleAddress) {
    for (auto& b : m_boards)
        if (b->moduleAddress() == moduleAddress) return b.get();
    return nullptr;
}

Duration SimulatedLine::byteTime() const {
    const int baud = std::max(1, m_config.baud);
    // A byte takes eleven bit times: at 9600 baud that is about 1.146 ms. The lower bound of 1
    // above prevents division by zero.
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(11'000'000'000LL / baud));
}

void SimulatedLine::observe(Direction d, FrameKind k, std::span<const uint8_t> bytes, const std::string& note) {
    if (d == Direction::FromTool &&
        (k == FrameKind::Request || k == FrameKind::Pellam || k == FrameKind::InterfaceFrame))
        ++m_exchanges;
    m_log.add(d, k, bytes, note, m_current);
}

void SimulatedLine::receive(std::span<const uint8_t> bytes, TimePoint now) {
    for (uint8_t b : bytes) {
        if (m_disconnected) return;
        const auto limit = m_config.faults.disconnectAfter();
        // The test comes before each byte, so with a limit of 3 the third exchange is still
        // processed and its reply queued; the next byte from the tool drops the line.
        if (limit && !m_disconnectSpent && m_exchanges >= *limit) {
            m_disconnected = true;
            m_current = now;
            m_log.add(Direction::Board, FrameKind::Event, {},
                      "line disconnected after " + std::to_string(m_exchanges) + " exchanges", now);
            return;
        }
        TimePoint arrival = now;
        // Bytes written together arrive one after another: at 9600 baud two bytes written at 0
        // arrive at about 1.146 and 2.292 ms.
        if (m_config.pace) arrival = std::max(now, m_lastArrival) + byteTime();
        m_lastArrival = arrival;
        // Must be set before feeding, because observe() stamps log entries made during the feed
        // with it.
        m_current = arrival;
        if (m_interface) {
            m_interface->feed(b);
            for (const auto& out : m_interface->takeOutput()) sendReply(out.bytes, out.kind, arrival);
        } else {
            for (auto& board : m_boards) {
                board->feed(b);
                for (const auto& r : board->takeReplies()) sendReply(r, FrameKind::Reply, arrival);
            }
        }
    }
}

void SimulatedLine::sendReply(const std::vector<uint8_t>& frame, FrameKind kind, TimePoint doneAt) {
    // Numbering starts at 1 and includes withheld and dropped replies as well as interface
    // answers, so fault numbers refer to replies produced, not replies seen.
    const int r = ++m_replies;
    const FaultPlan& faults = m_config.faults;
    const std::string which = "reply " + std::to_string(r);
    const TimePoint start = doneAt + std::chrono::duration_cast<Duration>(faults.turnaround());
    auto note = [&](const std::string& text) { m_log.add(Direction::Board, FrameKind::Event, frame, text, start); };

    if (faults.silentFrom(r)) {
        note(which + " withheld (fault: silent)");
        return;
    }
    // Taken before the current frame replaces it, as the stale fault needs the reply before this
    // one. A dropped reply is still remembered, a silenced one is not: if reply 2 is dropped, a
    // stale fault on reply 3 sends reply 2 first.
    const std::optional<std::vector<uint8_t>> previous = m_previousReply;
    m_previousReply = frame;
    if (faults.has(FaultKind::DropReply, r)) {
        note(which + " dropped (fault: drop)");
        return;
    }
    std::vector<uint8_t> out = frame;
    std::string applied;
    if (faults.has(FaultKind::WrongSequence, r) && kind == FrameKind::Reply) {
        out[0] ^= 0x40;
        // The check is computed again over all but the last byte, so the frame stays valid and
        // differs only in its sequence bit.
        out.back() = checkByteFor(std::span(out).first(out.size() - 1));
        applied += " (fault: other sequence bit)";
    }
    if (faults.has(FaultKind::CorruptCheck, r)) {
        // Runs after the sequence change, whose new check would otherwise undo the corruption. The
        // top bit is kept and the lower seven wrap, so 0x85 becomes 0x86 and 0xFF becomes 0x80.
        out.back() = uint8_t(0x80 | ((out.back() + 1) & 0x7F));
        applied += " (fault: check byte corrupted)";
    }
    if (faults.has(FaultKind::NoiseBefore, r)) {
        m_log.add(Direction::ToTool, FrameKind::Noise, kNoiseBytes, "before " + which + " (fault: noise)", start);
        // The order of the schedule() calls is the order on the wire: noise, then the stale reply,
        // then the real one.
        schedule(kNoiseBytes, start);
    }
    if (faults.has(FaultKind::StaleReply, r)) {
        if (previous) {
            m_log.add(Direction::ToTool, kind, *previous, "repeat of the reply before " + which + " (fault: stale)", start);
            schedule(*previous, start);
        } else {
            note("no earlier reply to repeat before " + which + " (fault: stale)");
        }
    }
    m_log.add(Direction::ToTool, kind, out, which + applied, start);
    schedule(out, start);
}

void SimulatedLine::schedule(std::span<const uint8_t> bytes, TimePoint start) {
    for (uint8_t b : bytes) {
        // A frame waits until the previous output has gone out. The times therefore never decrease
        // along the queue, which lets the reading methods look only at its front.
        TimePoint t = std::max(start, m_lastOut);
        if (m_config.pace) t += byteTime();
        m_lastOut = t;
        m_out.push_back({b, t});
    }
}

std::size_t SimulatedLine::readyCount(TimePoint now) const {
    std::size_t n = 0;
    while (n < m_out.size() && m_out[n].readyAt <= now) ++n;
    return n;
}

std::optional<uint8_t> SimulatedLine::popReady(TimePoint now) {
    if (m_out.empty() || m_out.front().readyAt > now) return std::nullopt;
    const uint8_t b = m_out.front().value;
    m_out.pop_front();
    return b;
}

std::optional<TimePoint> SimulatedLine::nextReadyAt() const {
    if (m_out.empty()) return std::nullopt;
    // The time may already have passed, so waitForBytes checks readyCount() first.
    return m_out.front().readyAt;
}

void SimulatedLine::discardReady(TimePoint now) {
    while (!m_out.empty() && m_out.front().readyAt <= now) m_out.pop_front();
}

void SimulatedLine::reconnect() {
    // Only a disconnect that happened uses up the fault; reconnecting a line that is still up
    // leaves it armed.
    if (m_disconnected) m_disconnectSpent = true;
    m_disconnected = false;
}

}  // namespace tarvex::sim
