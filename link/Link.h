#pragma once
// The one way any transaction reaches a board. Owns no port: the front end
// hands in the port the user chose (serial adapter, simulated board, or a test
// script) and may swap it at any time between exchanges.
//
// Waits block in BytePort::waitForBytes() against a monotonic deadline taken
// once when the wait starts; incoming bytes never restart it. A port that goes
// away during an exchange ends the exchange as a failure with a message. With
// a cancel check set, a wait wakes at least every kCancelPoll to look at it
// and a cancel ends the wait at once, without a message: the caller tells.

#include "BytePort.h"
#include "Clock.h"
#include "ConfigurationStore.h"
#include "LinkState.h"
#include "Prompts.h"
#include "TrafficLog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace tarvex {

class Link {
public:
    static constexpr Duration kReplyWindow = std::chrono::seconds(2);
    static constexpr Duration kCancelPoll = std::chrono::milliseconds(50);

    Link(ConfigurationStore& store, Clock& clock, Prompts& prompts);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // What a long operation's cancel button sets (may be called from any
    // thread, so it must be cheap and thread-safe). Empty: waits are not cut.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool cancelRequested() const { return m_cancelled && m_cancelled(); }

    // How long an awaited reply (or interface answer) may take; kReplyWindow
    // unless a caller that expects silence, such as a scan of the line,
    // shortens it for a while.
    void setReplyWindow(Duration window) { m_replyWindow = window; }
    Duration replyWindow() const { return m_replyWindow; }

    // nullptr = no port chosen. Choosing a port marks the link unsynchronised.
    void setPort(BytePort* port);
    BytePort* port() const { return m_port; }
    // How often a port was chosen or dropped: another count, another board maybe.
    std::uint64_t portChanges() const { return m_portChanges; }
    bool portOpen() const;

    ConfigurationStore& store() { return m_store; }
    LinkState& state() { return m_state; }
    Clock& clock() { return m_clock; }
    Prompts& prompts() { return m_prompts; }
    TrafficLog& trafficLog();

    // The request/reply routine. payload.size() is the request size; each
    // value must be 0..127. Reply (if any) in state().replyBuffer, validity in
    // state().replyValid.
    //
    // Direct link: true once the request has been written, whatever the
    // reply; a reply is awaited while "Bidirectional Comm." is ticked.
    // Tunnelled: equal to replyValid at the end. False when nothing was sent
    // (size above 15, no port, a value that cannot be encoded) or the port
    // went away.
    bool sendTarvexMessage(bool waitForReply, std::span<const int> payload);
    bool sendTarvexMessage(bool waitForReply, std::initializer_list<int> payload) {
        return sendTarvexMessage(waitForReply, std::span<const int>(payload.begin(), payload.size()));
    }

    // Awaited direct-link replies that did not come or were not valid ("No
    // response" or "Invalid response"), counted over the link's life: a
    // write operation that went out whole but lost some acknowledgements
    // tells by the count growing while it ran.
    std::uint64_t failedReplies() const { return m_failedReplies; }

    // The nine-byte synchronisation burst, if the port is open.
    void sendLinkSync();

    // Bus-interface frame of data.size() values 0..127; answer in replyBuffer
    // (index 0 = length, 1.. = data). False when no good answer came.
    bool sendInterfaceFrame(std::span<const int> data);
    bool sendInterfaceFrame(std::initializer_list<int> data) {
        return sendInterfaceFrame(std::span<const int>(data.begin(), data.size()));
    }

    // One Pellam output-module message. address is the Pellam address byte
    // (module × 4 + 3); command, output, parameter 0..127. Written on the
    // direct link (after the burst when unsynchronised) or tunnelled. True
    // when it was written (tunnelled: and the interface answered).
    bool sendPellamMessage(int address, int command, int output, int parameter);

private:
    enum class Wait { Byte, TimedOut, PortLost, Cancelled };
    // count: bytes the caller needs before it can go on (a hint for the port).
    // cancellable false: a cancel does not cut this wait (the rest of a frame
    // that has begun, which would otherwise arrive during the next exchange).
    Wait waitForByte(TimePoint deadline, std::size_t count = 1, bool cancellable = true);
    bool writeOrFail(std::span<const uint8_t> bytes);
    // On an unsynchronised link: the burst and the frame that starts the
    // sequence, to go out in one write with the request; the link then
    // counts as synchronised. Empty otherwise.
    std::vector<uint8_t> syncPrefix(std::span<const uint8_t> firstFrame);
    void reportPortLost();

    bool refuseUnencodable(const char* text, std::span<const int> values, int firstPosition);
    bool admitPayload(std::span<const int> payload);
    bool sendDirect(std::span<const int> payload);
    bool sendTunnelled(bool waitForReply, std::span<const int> payload);
    enum class Reply { Done, TimedOut, PortLost, Cancelled };
    Reply receiveTarvexReply();
    // Empty text = no good answer; end says whether the port went away or
    // the wait was cancelled.
    std::string receiveInterfaceFrame(Wait& end);
    void showExtendedAddressProblem(bool unexpected, int value);

    ConfigurationStore& m_store;
    Clock& m_clock;
    Prompts& m_prompts;
    LinkState m_state;
    BytePort* m_port = nullptr;
    TrafficLog m_trafficLog;
    // Set when an awaited direct-link reply failed (invalid or not in time):
    // the answer that belonged to it may still come, and it must not be taken
    // for the answer to the next request.
    bool m_lineOutOfStep = false;
    std::uint64_t m_failedReplies = 0;
    std::uint64_t m_portChanges = 0;
    std::function<bool()> m_cancelled;
    Duration m_replyWindow = kReplyWindow;
};

// Pellam address byte for module number M.
constexpr int pellamAddressByte(int module) { return module * 4 + 3; }

}  // namespace tarvex
