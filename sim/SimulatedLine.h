#pragma once
// The far end of the serial line as one object: the simulated board, the bus
// interface in front of it when there is one, the faults chosen for this run,
// wire pacing and the frame log. The in-process port and the pty server both
// move bytes through it; it decides when each reply byte becomes readable.

#include "BoardMemory.h"
#include "Clock.h"
#include "FaultPlan.h"
#include "FrameLog.h"
#include "SimulatedBoard.h"
#include "SimulatedBusInterface.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace tarvex::sim {

struct LineConfig {
    int moduleAddress = 0;
    // Several boards on one line, by module address; empty: one board at
    // moduleAddress. Each has its own memory and answers only its address.
    std::vector<int> modules;
    // Faults of single boards by module address (silent and drop only),
    // counted on that board's replies.
    std::map<int, FaultPlan> boardFaults;
    // Without one the board sits directly on the line.
    std::optional<InterfaceConfig> busInterface;
    // Bytes take 11 bit times each (start, 8 data, parity, stop) at baud.
    bool pace = false;
    int baud = 19200;
    FaultPlan faults;
};

// The module addresses of the boards the config puts on the line, in order.
std::vector<int> lineModules(const LineConfig& config);

class SimulatedLine {
public:
    explicit SimulatedLine(LineConfig config, BoardMemory memory = BoardMemory::factoryDefaults());
    // One memory per board of lineModules(config), in that order; boards
    // beyond the list start from the factory defaults.
    SimulatedLine(LineConfig config, std::vector<BoardMemory> memories);

    // Bytes the tool wrote at `now`. Ignored once the line is disconnected.
    void receive(std::span<const uint8_t> bytes, TimePoint now);

    // Bytes for the tool that have arrived by `now`.
    std::size_t readyCount(TimePoint now) const;
    std::optional<uint8_t> popReady(TimePoint now);
    // When the next byte on its way arrives; nullopt when nothing is coming.
    std::optional<TimePoint> nextReadyAt() const;
    void discardReady(TimePoint now);
    // Everything still on its way, arrived or not (for a closed port).
    void discardAll() { m_out.clear(); }

    bool disconnected() const { return m_disconnected; }
    // Plugged in again; the disconnect fault has then been spent.
    void reconnect();

    // Frames the line accepted from the tool (board requests, Pellam
    // messages, interface frames; not the synchronisation).
    int exchanges() const { return m_exchanges; }
    // Replies produced so far, including the ones a fault withheld.
    int replies() const { return m_replies; }

    // The first board (the only one on a line of one).
    SimulatedBoard& board() { return *m_boards.front(); }
    const SimulatedBoard& board() const { return *m_boards.front(); }
    std::size_t boardCount() const { return m_boards.size(); }
    SimulatedBoard& board(std::size_t i) { return *m_boards.at(i); }
    const SimulatedBoard& board(std::size_t i) const { return *m_boards.at(i); }
    // The board at a module address; nullptr when there is none.
    SimulatedBoard* boardAt(int moduleAddress);
    SimulatedBusInterface* busInterface() { return m_interface.get(); }
    FrameLog& log() { return m_log; }
    const FrameLog& log() const { return m_log; }
    FaultPlan& faults() { return m_config.faults; }
    const LineConfig& config() const { return m_config; }
    Duration byteTime() const;

private:
    struct TimedByte {
        uint8_t value;
        TimePoint readyAt;
    };

    void observe(Direction d, FrameKind k, std::span<const uint8_t> bytes, const std::string& note);
    void sendReply(const std::vector<uint8_t>& frame, FrameKind kind, TimePoint doneAt);
    void schedule(std::span<const uint8_t> bytes, TimePoint start);

    LineConfig m_config;
    std::vector<std::unique_ptr<SimulatedBoard>> m_boards;
    std::unique_ptr<SimulatedBusInterface> m_interface;
    FrameLog m_log;
    std::deque<TimedByte> m_out;
    TimePoint m_lastArrival{};
    TimePoint m_lastOut{};
    TimePoint m_current{};
    int m_exchanges = 0;
    int m_replies = 0;
    bool m_disconnected = false;
    bool m_disconnectSpent = false;
    std::optional<std::vector<uint8_t>> m_previousReply;
};

}  // namespace tarvex::sim
