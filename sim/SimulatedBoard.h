#pragma once
// A Tarvex board as the tool sees it over the serial line: it takes the bytes
// the tool writes, keeps its configuration memory, drives a visible output
// state and produces its reply frames byte for byte. Framing faults, pacing
// and the port itself live around it (SimulatedLine, SimulatedBoardPort).

#include "BoardMemory.h"
#include "BoardRequest.h"
#include "FrameLog.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tarvex::sim {

// What a pin is doing right now; changed by immediate commands, Pellam
// messages and input events, never stored in the configuration memory.
struct OutputState {
    int aspect = -1;       // -1 = no aspect running (dark)
    int level = 0;         // PWM level 0..31
    int position = 0;      // servo position -64..63
    bool dynamic = false;  // last level or position used the dynamic parameters
    bool lampTest = false;

    bool operator==(const OutputState&) const = default;
};

class SimulatedBoard {
public:
    using Observer = std::function<void(Direction, FrameKind, std::span<const uint8_t>, const std::string&)>;

    explicit SimulatedBoard(int moduleAddress = 0, BoardMemory memory = BoardMemory::factoryDefaults());

    int moduleAddress() const { return m_module; }
    void setModuleAddress(int module) { m_module = module; }
    BoardMemory& memory() { return m_memory; }
    const BoardMemory& memory() const { return m_memory; }
    const std::array<OutputState, kPinCount>& outputs() const { return m_outputs; }
    const std::array<bool, 4>& inputs() const { return m_inputs; }

    // Direct-link bytes from the tool.
    void feed(uint8_t byte);
    void feed(std::span<const uint8_t> bytes);
    // Reply frames completed since the last call, oldest first.
    std::vector<std::vector<uint8_t>> takeReplies();

    // The board logic without framing. nullopt when the request is for
    // another module or eXtended address, or asks for no reply.
    std::optional<BoardReply> handleRequest(const BoardRequest& request);
    // A Pellam output-module message; addressByte is module x 4 + 3.
    void handlePellam(uint8_t addressByte, uint8_t command, uint8_t output, uint8_t parameter);

    // Simulated event input: the pins' Event-On/Off actions run and the next
    // feedback poll reports it.
    void injectInputEvent(int input, bool on);
    // Raw data for the reply to the next poll, at most 15 bytes of 0..127. A
    // real board answers four; other counts show how the tool takes a board
    // whose feedback it does not know.
    void injectFeedback(std::vector<uint8_t> data);
    std::size_t pendingFeedback() const { return m_feedback.size(); }

    // An older firmware: these commands are unknown to it and answered with
    // the echo alone, as every unknown command is.
    void setUnknownCommands(std::set<uint8_t> commands) { m_unknownCommands = std::move(commands); }

    // Outputs back to their initial aspects, as after switching the board on.
    void powerUp();

    // Told about every frame the parser recognises and every board event.
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // "read general item 8", "write step pin 3 aspect 1 step 2", ...
    static std::string describe(std::span<const uint8_t> payload);

private:
    enum class ParseState { Idle, Header, Body };

    void completeFrame();
    void completeRequest();
    void completePellam();
    bool accepts(const BoardRequest& request, std::string* why) const;
    std::vector<uint8_t> execute(const std::vector<uint8_t>& payload);
    std::vector<uint8_t> readGeneral(const std::vector<uint8_t>& p);
    void writeGeneral(const std::vector<uint8_t>& p);
    std::vector<uint8_t> readPin(const std::vector<uint8_t>& p);
    void writePin(const std::vector<uint8_t>& p);
    void writePinConfig(const std::vector<uint8_t>& p);
    void immediate(const std::vector<uint8_t>& p);
    std::vector<uint8_t> nextFeedback();
    void setAspect(int pin, int aspect, const std::string& how);
    std::optional<int> pinOfAddressIndex(int index) const;
    void erase();
    void event(const std::string& note);
    void notify(Direction d, FrameKind k, std::span<const uint8_t> bytes, const std::string& note);

    int m_module;
    BoardMemory m_memory;
    std::array<OutputState, kPinCount> m_outputs{};
    std::array<bool, 4> m_inputs{};
    std::deque<std::vector<uint8_t>> m_feedback;
    std::set<uint8_t> m_unknownCommands;
    int m_eventCount = 0;

    ParseState m_state = ParseState::Idle;
    std::vector<uint8_t> m_frame;
    int m_remaining = 0;
    bool m_pellamFrame = false;
    std::array<uint8_t, 9> m_recent{};
    std::size_t m_recentCount = 0;
    bool m_justSynced = false;
    // The payload of the last request, so that the log can say when the tool
    // asked the same again (a repeat after a reply that went wrong).
    std::vector<uint8_t> m_lastPayload;
    std::vector<std::vector<uint8_t>> m_replies;
    Observer m_observer;
};

}  // namespace tarvex::sim
