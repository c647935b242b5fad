/*
 * Plays the interface that sits between the tool's serial bytes and one or more boards. Incoming
 * bytes are collected into a frame, and a frame with a valid check is decoded and answered at once
 * with the same toggle bit. Board replies to tunnelled requests are not part of that answer: they
 * wait in a queue until the tool polls with empty frames. Once Transparent Mode is on, framing is
 * bypassed and each byte goes directly to the boards. Output of both kinds gathers in one list
 * until takeOutput() empties it.
 */
#include "SimulatedBusInterface.h"

#include "WireRules.h"

namespace tarvex::sim {

namespace {
// A real interface has little memory; replies nobody polls for pile up no further.
constexpr std::size_t kMaxHeldReplies = 16;

std::string hexList(const std::vector<uint8_t>& data) {
    std::string s;
    for (uint8_t d : data) {
        if (!s.empty()) s += ',';
        s += std::to_string(d);
    }
    return s;
}
}  // namespace

int interfaceTypeCode(const InterfaceConfig& config) {
    switch (config.kind) {
    case InterfaceKind::Kv1: return 2;
    case InterfaceKind::Kv2: return 3;
    case InterfaceKind::Brenn: return 10;
    case InterfaceKind::Unsupported: return config.unsupportedType;
    }
    return config.unsupportedType;
}

// A negative result means that no version will do, which completeFrame tests separately from the
// version comparison.
int transparentModeMinimum(InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::Kv1: return 1020;
    case InterfaceKind::Brenn: return 1030;
    case InterfaceKind::Kv2: return 0;
    case InterfaceKind::Unsupported: return -1;
    }
    return -1;
}

bool encodeOctalVersion(int version, uint8_t& high, uint8_t& low) {
    if (version < 0 || version > 7777) return false;
    // The decimal digits of the number are taken as octal digits: 1040 splits into 1, 0, 4, 0 and
    // gives high 8 and low 32, while 1080 is refused for its 8. Two digits make at most 63, so
    // each result fits in a seven-bit data byte. On refusal high and low are left untouched.
    const int d[4] = {version / 1000, version / 100 % 10, version / 10 % 10, version % 10};
    for (int x : d)
        if (x > 7) return false;
    high = uint8_t(d[0] * 8 + d[1]);
    low = uint8_t(d[2] * 8 + d[3]);
    return true;
}

SimulatedBusInterface::SimulatedBusInterface(SimulatedBoard& board, InterfaceConfig config)
    : m_boards{&board}, m_config(config) {}

SimulatedBusInterface::SimulatedBusInterface(std::vector<SimulatedBoard*> boards, InterfaceConfig config)
    : m_boards(std::move(boards)), m_config(config) {}

void SimulatedBusInterface::notify(Direction d, FrameKind k, std::span<const uint8_t> bytes,
                                   const std::string& note) {
    if (m_observer) m_observer(d, k, bytes, note);
}

std::vector<SimulatedBusInterface::Output> SimulatedBusInterface::takeOutput() {
    std::vector<Output> out;
    out.swap(m_output);
    return out;
}

void SimulatedBusInterface::feed(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) feed(b);
}

void SimulatedBusInterface::feed(uint8_t byte) {
    if (m_transparent) {
        for (SimulatedBoard* board : m_boards) {
            board->feed(byte);
            for (auto& r : board->takeReplies()) m_output.push_back({std::move(r), FrameKind::Reply});
        }
        return;
    }
    // Only headers have the top bit clear, so one can always restart the parser; a partial frame
    // before it is dropped without an answer.
    if (byte < 0x80) {  // a header, also in the middle of a frame
        m_frame.assign(1, byte);
        // Counts the data bytes plus the check byte, so an empty poll frame still waits for one
        // more byte.
        m_remaining = interfaceLengthOf(byte) + 1;
        return;
    }
    // Without a header there is no length to count down, so stray data bytes are ignored.
    if (m_remaining < 0) return;
    m_frame.push_back(byte);
    if (--m_remaining == 0) {
        m_remaining = -1;
        completeFrame();
    }
}

void SimulatedBusInterface::answer(const std::vector<uint8_t>& data, int toggle) {
    std::vector<uint8_t> frame{interfaceHeaderFor(int(data.size()), toggle)};
    // The top bit marks a data byte; without it the receiver would take the value for a new
    // header. The check byte is appended last because it covers what stands before it.
    for (uint8_t d : data) frame.push_back(uint8_t(0x80 | d));
    appendCheckByte(frame);
    m_output.push_back({std::move(frame), FrameKind::InterfaceAnswer});
}

void SimulatedBusInterface::completeFrame() {
    // A bad frame changes no state, so held replies stay where they are.
    if (!sevenBitSumValid(m_frame)) {
        notify(Direction::FromTool, FrameKind::BadCheck, m_frame, "interface frame with a wrong check, not answered");
        return;
    }
    const int toggle = (m_frame[0] >> 6) & 1;
    std::vector<uint8_t> data;
    // Skips the header at the front and the check byte at the end, and strips the marker bit,
    // leaving values of 0..127.
    for (std::size_t i = 1; i + 1 < m_frame.size(); ++i) data.push_back(m_frame[i] & 0x7F);
    const std::size_t L = data.size();
    auto log = [&](const std::string& note) { notify(Direction::FromTool, FrameKind::InterfaceFrame, m_frame, note); };

    if (L == 0) {
        if (m_held.empty()) {
            log("poll, nothing held");
            answer({}, toggle);
        } else {
            log("poll, delivering a tunnelled reply");
            answer(m_held.front(), toggle);
            // One poll delivers one reply, oldest first, and removes it, so three held replies
            // need three polls.
            m_held.pop_front();
        }
        return;
    }
    if (L == 2 && data[0] == 1 && data[1] == 2) {
        uint8_t hi = 0, lo = 0;
        encodeOctalVersion(m_config.protocolVersion, hi, lo);
        log("protocol version asked");
        answer({1, 2, hi, lo}, toggle);
        return;
    }
    if (L == 2 && data[0] == 1 && data[1] == 10) {
        uint8_t hi = 0, lo = 0;
        encodeOctalVersion(m_config.interfaceVersion, hi, lo);
        log("interface type asked");
        answer({1, 10, uint8_t(interfaceTypeCode(m_config)), hi, lo}, toggle);
        return;
    }
    if (L == 3 && data[0] == 1 && data[1] == 5 && data[2] == 16) {
        const int minimum = transparentModeMinimum(m_config.kind);
        // A Kv1 at version 1040 passes its minimum of 1020; at 1010 it would not. The tool gets
        // the same empty answer either way, and the refusal shows only in the log.
        const bool able = minimum >= 0 && m_config.interfaceVersion >= minimum;
        log(able ? "Transparent Mode switched on" : "Transparent Mode not supported by this interface");
        answer({}, toggle);
        m_transparent = able;
        return;
    }
    if (L >= 3 && data[0] == 0 && data[1] >= 96) {
        const int module = data[1] - 96;
        // Pellam messages and board requests share the frame shape; a board
        // request's third byte is its header, which always has bits 5 and 6 set.
        if (L == 5 && data[2] < 96) {
            log("Pellam message for module " + std::to_string(module));
            // Every board gets the message with the address byte, for example 4 * 4 + 3 = 19 for
            // module 4, and has to compare it itself.
            for (SimulatedBoard* board : m_boards) board->handlePellam(uint8_t(module * 4 + 3), data[2], data[3], data[4]);
            answer({}, toggle);
            return;
        }
        const uint8_t header = data[2];
        BoardRequest request;
        request.module = module;
        request.wantsReply = header & 0x20;
        std::size_t at = 3;
        if (header & 0x10) {
            if (L < 4) {
                log("tunnelled request without its eXtended address byte");
                answer({}, toggle);
                return;
            }
            // Header bit 4 announces an eXtended address byte, which moves the start of the
            // payload from index 3 to 4.
            request.extendedAddress = data[at++];
        }
        request.payload.assign(data.begin() + long(at), data.end());
        log("tunnel to module " + std::to_string(module) + ": " + SimulatedBoard::describe(request.payload));
        // Boards that are not addressed stay silent, as on a real bus; a lone
        // board is asked anyway, so that it logs why it ignores the request.
        for (SimulatedBoard* board : m_boards) {
            if (m_boards.size() > 1 && board->moduleAddress() != module) continue;
            if (auto reply = board->handleRequest(request)) {
                // Held replies have the shape of the tunnelled request: 0, 96 plus the module, the
                // header, an optional eXtended address, then data. Marker bits and check are left
                // out because answer() adds them on delivery.
                std::vector<uint8_t> held{0, uint8_t(96 + module), reply->header()};
                if (reply->extendedAddress) held.push_back(*reply->extendedAddress);
                held.insert(held.end(), reply->data.begin(), reply->data.end());
                // When the queue is full the oldest reply gives way, so the latest 16 remain.
                if (m_held.size() == kMaxHeldReplies) m_held.pop_front();
                m_held.push_back(std::move(held));
            }
        }
        // This only acknowledges the tunnel frame; it goes out whether or not a board replied.
        answer({}, toggle);
        return;
    }
    log("unknown interface frame " + hexList(data));
    answer({}, toggle);
}

}  // namespace tarvex::sim
