/*
 * Gives the tool a byte port whose far end is a simulated line held in memory. The port methods
 * lock the SharedLine's mutex and pass the clock's current time to the line, which decides from it
 * which reply bytes have arrived. A port counts as open only while its own flag is set and the
 * line is connected. Successful writes and closes wake threads blocked in waitForBytes. The source
 * classes hold one SharedLine and hand it to each port they open, so board memory outlives a
 * single port.
 */
#include "SimulatedBoardPort.h"

#include "DemoBoard.h"

#include <algorithm>

namespace tarvex::sim {

namespace {
constexpr const char* kClosed = "Simulated board: the port is closed";
constexpr const char* kDisconnected = "Simulated board: the line was disconnected";
}  // namespace

SimulatedBoardPort::SimulatedBoardPort(Clock& clock, LineConfig config, BoardMemory memory)
    : SimulatedBoardPort(clock, std::make_shared<SharedLine>(std::move(config), std::move(memory))) {}

// The cast gives null for any clock that is not a FakeClock, and that null selects real sleeping
// in waitForBytes.
SimulatedBoardPort::SimulatedBoardPort(Clock& clock, std::shared_ptr<SharedLine> shared)
    : m_clock(clock), m_fakeClock(dynamic_cast<FakeClock*>(&clock)), m_shared(std::move(shared)) {}

bool SimulatedBoardPort::isOpen() const {
    std::lock_guard lk(m_shared->mutex);
    return openLocked();
}

void SimulatedBoardPort::close() {
    {
        std::lock_guard lk(m_shared->mutex);
        m_open = false;
        m_shared->line.discardAll();
    }
    // A waiter woken here finds openLocked() false and returns false instead of sleeping on to its
    // deadline. The lock is released first so that it can take the mutex at once.
    m_shared->wake.notify_all();
}

void SimulatedBoardPort::open() {
    std::lock_guard lk(m_shared->mutex);
    m_shared->line.reconnect();
    m_open = true;
    m_lastError.clear();
}

bool SimulatedBoardPort::write(std::span<const uint8_t> bytes) {
    {
        std::lock_guard lk(m_shared->mutex);
        SimulatedLine& line = m_shared->line;
        if (!openLocked()) {
            // m_open still being true means that the line dropped, not that the tool closed the
            // port.
            m_lastError = m_open ? kDisconnected : kClosed;
            return false;
        }
        line.receive(bytes, m_clock.now());
        // receive() can hit the disconnect fault partway through the bytes, so the state is tested
        // again. The whole write then fails, although the bytes before the drop have reached the
        // boards.
        if (line.disconnected()) {
            m_lastError = kDisconnected;
            line.discardAll();
            return false;
        }
    }
    m_shared->wake.notify_all();
    return true;
}

std::size_t SimulatedBoardPort::bytesWaiting() {
    std::lock_guard lk(m_shared->mutex);
    return openLocked() ? m_shared->line.readyCount(m_clock.now()) : 0;
}

std::optional<uint8_t> SimulatedBoardPort::readByte() {
    std::lock_guard lk(m_shared->mutex);
    if (!openLocked()) return std::nullopt;
    return m_shared->line.popReady(m_clock.now());
}

void SimulatedBoardPort::discardInput() {
    std::lock_guard lk(m_shared->mutex);
    // Bytes still on their way, with a later arrival time, stay queued and become readable
    // afterwards.
    m_shared->line.discardReady(m_clock.now());
}

bool SimulatedBoardPort::waitForBytes(TimePoint deadline) {
    std::unique_lock lk(m_shared->mutex);
    SimulatedLine& line = m_shared->line;
    if (m_fakeClock) {
        // Nobody else moves a fake clock while we wait: jump to the moment
        // the next byte arrives, or to the deadline when none comes in time.
        if (!openLocked()) return false;
        if (line.readyCount(m_fakeClock->now()) > 0) return true;
        const auto next = line.nextReadyAt();
        // With the clock at 0 ms and a deadline of 20 ms, a byte due at 5 ms moves the clock to 5
        // and gives true; one due at 30 ms moves it to 20 and gives false.
        if (next && *next <= deadline) {
            m_fakeClock->advanceTo(*next);
            return true;
        }
        m_fakeClock->advanceTo(deadline);
        return false;
    }
    for (;;) {
        if (!openLocked()) return false;
        const TimePoint now = m_clock.now();
        if (line.readyCount(now) > 0) return true;
        if (now >= deadline) return false;
        const auto next = line.nextReadyAt();
        // The mutex is released while sleeping, so another thread can write or close. The loop
        // then tests everything again, because a wake-up may be spurious or a write may have
        // queued an earlier byte.
        m_shared->wake.wait_until(lk, next ? std::min(*next, deadline) : deadline);
    }
}

std::string SimulatedBoardPort::lastError() const {
    std::lock_guard lk(m_shared->mutex);
    return m_lastError;
}

std::unique_ptr<SimulatedBoardPort> makeSimulatedBoardPort(Clock& clock) {
    return std::make_unique<SimulatedBoardPort>(clock, LineConfig{}, demoBoardMemory());
}

SimulatedLineSource::SimulatedLineSource(Clock& clock, std::shared_ptr<SharedLine> shared, SimulatedEntry entry)
    : m_clock(clock), m_shared(std::move(shared)), m_entry(entry) {}

std::vector<PortEntry> SimulatedLineSource::listPorts() {
    PortEntry e;
    e.label = m_entry.label;
    e.path = m_entry.alias;
    e.description = m_entry.description;
    // This is a plain pointer, so the source has to outlive any use the entry's holder makes of
    // it.
    e.source = this;
    return {e};
}

std::unique_ptr<BytePort> SimulatedLineSource::open(const std::string& path, int baud, std::string& error) {
    if (path != m_entry.alias && path != m_entry.label) {
        error = "\"" + path + "\" is not " + m_entry.what;
        return nullptr;
    }
    (void)baud;  // simulated boards answer at any bit rate
    {
        std::lock_guard lk(m_shared->mutex);
        // A new port starts with m_open set, but it would still report closed if an earlier
        // disconnect were left on the shared line.
        m_shared->line.reconnect();
    }
    return std::make_unique<SimulatedBoardPort>(m_clock, m_shared);
}

SimulatedBoardSource::SimulatedBoardSource(Clock& clock, LineConfig config)
    : SimulatedLineSource(clock, std::make_shared<SharedLine>(std::move(config), demoBoardMemory()),
                          {kSimulatedBoardPortName, kSimulatedBoardPortAlias,
                           "Simulated Tarvex board with a demo configuration", "the simulated board"}) {}

}  // namespace tarvex::sim
