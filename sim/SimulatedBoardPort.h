#pragma once
// The simulated board as a port of the tool: what the tool writes goes to the
// board at once, and its replies become readable when the line says they
// have arrived. Offered to users as "Simulated board" next to the serial ports.

#include "BytePort.h"
#include "Clock.h"
#include "PortSource.h"
#include "SimulatedLine.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarvex::sim {

// The name in the port lists of the window and of tarvexctl, and the short
// form (also the entry's path) that tarvexctl accepts.
inline constexpr const char* kSimulatedBoardPortName = "Simulated board";
inline constexpr const char* kSimulatedBoardPortAlias = "sim";

// One simulated line shared by every port opened onto it, so that the board
// keeps its memory when the tool closes the port and opens it again.
struct SharedLine {
    SharedLine(LineConfig config, BoardMemory memory) : line(std::move(config), std::move(memory)) {}
    SharedLine(LineConfig config, std::vector<BoardMemory> memories) : line(std::move(config), std::move(memories)) {}
    SimulatedLine line;
    std::mutex mutex;
    std::condition_variable wake;
};

class SimulatedBoardPort final : public BytePort {
public:
    // With a FakeClock, waiting moves the clock instead of sleeping.
    SimulatedBoardPort(Clock& clock, LineConfig config = {}, BoardMemory memory = BoardMemory::factoryDefaults());
    SimulatedBoardPort(Clock& clock, std::shared_ptr<SharedLine> shared);

    bool isOpen() const override;
    void close() override;
    bool write(std::span<const uint8_t> bytes) override;
    std::size_t bytesWaiting() override;
    std::optional<uint8_t> readByte() override;
    void discardInput() override;
    bool waitForBytes(TimePoint deadline) override;
    std::string lastError() const override;

    // Open again after close() or a disconnect; the board keeps its memory.
    void open();

    // The line behind the port. Not locked: use it between port calls, or
    // hold lock() while another thread may be using the port.
    SimulatedLine& line() { return m_shared->line; }
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(m_shared->mutex); }

private:
    bool openLocked() const { return m_open && !m_shared->line.disconnected(); }

    Clock& m_clock;
    FakeClock* m_fakeClock;
    std::shared_ptr<SharedLine> m_shared;
    bool m_open = true;
    std::string m_lastError;
};

// The port behind the "Simulated board" entry: the demo board at module
// address 0 on the direct link.
std::unique_ptr<SimulatedBoardPort> makeSimulatedBoardPort(Clock& clock);

// The "Simulated board" entry of the port list. Every open reaches the same
// demo board, which keeps what the tool wrote for the rest of the run.
// A port list entry that opens one simulated line. The simulated board and
// the simulated layout differ only in their line and their names.
struct SimulatedEntry {
    const char* label;        // the port list's text
    const char* alias;        // the short path (--port sim)
    const char* description;  // the list's tooltip
    const char* what;         // "the simulated board", for a path that is not this entry
};

class SimulatedLineSource : public PortSource {
public:
    SimulatedLineSource(Clock& clock, std::shared_ptr<SharedLine> shared, SimulatedEntry entry);
    std::vector<PortEntry> listPorts() override;
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override;
    // Not locked: use it while no port of this source is in use.
    SimulatedLine& line() { return m_shared->line; }

private:
    Clock& m_clock;
    std::shared_ptr<SharedLine> m_shared;
    SimulatedEntry m_entry;
};

class SimulatedBoardSource final : public SimulatedLineSource {
public:
    explicit SimulatedBoardSource(Clock& clock, LineConfig config = {});
};

}  // namespace tarvex::sim
