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

// Whether a request may go out again when its reply is missing, fails its
// check byte or is not a valid reply. Only a request whose effect is the same
// however often the board gets it may (a read, writing a setting); a command
// that changes something each time (a toggle, a broadcast, an erase) never.
// The caller says which: the bytes do not tell.
enum class Repeat { Never, IfNoGoodReply };

class Link {
public:
    static constexpr Duration kReplyWindow = std::chrono::seconds(2);
    static constexpr Duration kCancelPoll = std::chrono::milliseconds(50);
    // Further attempts of a repeatable request before the failure is shown
    // and "Bidirectional Comm." unticked: a noisy line costs a repeat, not
    // the operation. Against a silent board that is 3 reply windows.
    static constexpr int kDefaultRetries = 2;

    Link(ConfigurationStore& store, Clock& clock, Prompts& prompts);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // What a long operation's cancel button sets (may be called from any
    // thread, so it must be cheap and thread-safe). Empty: waits are not cut.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool cancelRequested() const { return m_cancelled && m_cancelled(); }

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
    //
    // With Repeat::IfNoGoodReply (and retries() above 0) a failed attempt is
    // silent: the waiting input is discarded, the request goes out again with
    // the next sequence bit (every request written advances it), and only the
    // last attempt's failure is shown. While repeating, a frame with a bad
    // check byte ends the attempt at once, and a reply carrying the other
    // sequence bit is taken for the late answer to an earlier request and
    // skipped. Each repeat adds a line to the traffic log.
    bool sendTarvexMessage(bool waitForReply, std::span<const int> payload, Repeat repeat = Repeat::Never);
    bool sendTarvexMessage(bool waitForReply, std::initializer_list<int> payload, Repeat repeat = Repeat::Never) {
        return sendTarvexMessage(waitForReply, std::span<const int>(payload.begin(), payload.size()), repeat);
    }

    // 0: every request goes out once and fails as it always did.
    void setRetries(int extraAttempts) { m_retries = extraAttempts < 0 ? 0 : extraAttempts; }
    int retries() const { return m_retries; }
    // Requests sent again over the link's life.
    std::uint64_t repeatedRequests() const { return m_repeats; }

    // Awaited direct-link replies that did not come or were not valid ("No
    // response" or "Invalid response"), counted over the link's life: a
    // write operation that went out whole but lost some acknowledgements
    // tells by the count growing while it ran.
    std::uint64_t failedReplies() const { return m_failedReplies; }

    // Why the last exchange that failed did ("No response received", "The
    // communications port is no longer available", ...), and how many have
    // failed over the link's life, so that an operation can tell whether the
    // reason is its own.
    const std::string& lastFailure() const { return m_lastFailure; }
    std::uint64_t failures() const { return m_failures; }
    // Writes to the port over the link's life (a frame, a burst).
    std::uint64_t writes() const { return m_writes; }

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
    void noteFailure(const char* reason) {
        m_lastFailure = reason;
        ++m_failures;
    }

    bool refuseUnencodable(const char* text, std::span<const int> values, int firstPosition);
    bool admitPayload(std::span<const int> payload);
    // How one attempt of a request ended.
    enum class Attempt { Good, Bad, Stopped };
    bool sendDirect(std::span<const int> payload, int attempts);
    // final: a failure takes the failure path (message, "Bidirectional
    // Comm." unticked); otherwise it is only reported back. lenient: the
    // reading of a repeatable request (see sendTarvexMessage).
    Attempt directAttempt(std::span<const int> payload, bool final, bool lenient, bool& sent);
    bool sendTunnelled(bool waitForReply, std::span<const int> payload, int attempts);
    Attempt tunnelledAttempt(bool waitForReply, std::span<const int> payload);
    void noteRepeat(int attempt, int attempts);
    enum class Reply { Done, TimedOut, PortLost, Cancelled, BadFrame };
    // lenient: a frame with a bad check byte ends the wait (BadFrame).
    Reply receiveTarvexReply(TimePoint deadline, bool lenient);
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
    std::string m_lastFailure;
    std::uint64_t m_failures = 0;
    std::uint64_t m_writes = 0;
    int m_retries = kDefaultRetries;
    std::uint64_t m_repeats = 0;
    // Set during an attempt that is not the last: the bus-interface messages
    // wait for the last one.
    bool m_quiet = false;
    std::function<bool()> m_cancelled;
};

// Pellam address byte for module number M.
constexpr int pellamAddressByte(int module) { return module * 4 + 3; }

}  // namespace tarvex
