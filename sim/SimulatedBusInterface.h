#pragma once
// The Corvan bus interface between the tool and the board: it answers
// interface frames (toggle, check, length-coded header), reports the bus
// system's protocol version and its own type, tunnels board requests and
// Pellam messages, and after the Transparent Mode command passes every byte
// straight through to the board (to every board on the bus).

#include "FrameLog.h"
#include "SimulatedBoard.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace tarvex::sim {

enum class InterfaceKind { Kv1, Kv2, Brenn, Unsupported };

struct InterfaceConfig {
    InterfaceKind kind = InterfaceKind::Kv1;
    // Bus-system protocol version as four octal digits (3200 = 3.200).
    int protocolVersion = 3200;
    // The interface's own firmware version, same digit form.
    int interfaceVersion = 1040;
    // Type number reported for InterfaceKind::Unsupported.
    int unsupportedType = 7;
};

// Type number the interface reports (KV-1 2, KV-2 3, Brenn 10).
int interfaceTypeCode(const InterfaceConfig& config);
// Lowest interface version that knows Transparent Mode; 0 = every version.
int transparentModeMinimum(InterfaceKind kind);
// The two answer bytes of a version: each carries two octal digits.
// False when a digit is above 7.
bool encodeOctalVersion(int version, uint8_t& high, uint8_t& low);

class SimulatedBusInterface {
public:
    using Observer = SimulatedBoard::Observer;

    SimulatedBusInterface(SimulatedBoard& board, InterfaceConfig config);
    // Several boards on the bus behind it, each answering its own module address.
    SimulatedBusInterface(std::vector<SimulatedBoard*> boards, InterfaceConfig config);

    void feed(uint8_t byte);
    void feed(std::span<const uint8_t> bytes);
    // Frames for the tool since the last call: interface answers, or in
    // Transparent Mode the board's own replies.
    struct Output {
        std::vector<uint8_t> bytes;
        FrameKind kind;
    };
    std::vector<Output> takeOutput();

    bool transparent() const { return m_transparent; }
    // As after a power cycle of the interface.
    void leaveTransparentMode() { m_transparent = false; }
    // Tunnelled replies waiting for a poll.
    std::size_t heldReplies() const { return m_held.size(); }
    const InterfaceConfig& config() const { return m_config; }

    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    void completeFrame();
    void answer(const std::vector<uint8_t>& data, int toggle);
    void notify(Direction d, FrameKind k, std::span<const uint8_t> bytes, const std::string& note);

    std::vector<SimulatedBoard*> m_boards;
    InterfaceConfig m_config;
    bool m_transparent = false;
    std::vector<uint8_t> m_frame;
    int m_remaining = -1;  // -1 = no header seen
    std::deque<std::vector<uint8_t>> m_held;
    std::vector<Output> m_output;
    Observer m_observer;
};

}  // namespace tarvex::sim
