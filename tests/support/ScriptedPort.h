#pragma once
// A BytePort for unit tests of every layer: no thread, no real time.
//
//   FakeClock clock;
//   test::ScriptedPort port(clock);          // starts open
//   port.replyAfterNextWrite({0x57, 0xE4, 0xF0, 0x88, 0xCD});
//   link.setPort(&port);
//   link.sendTarvexMessage(true, {112, 8});
//   port.written()                           // every byte written, in order
//   port.writes()                            // the same, one entry per write() call
//
// Input the port delivers:
//   queue(bytes)               waiting at once
//   queueAfter(d, bytes)       arrives when the fake clock has moved d on from now
//   replyAfterNextWrite(bytes) queued when the next write() happens; several calls
//                              queue up, one reply per later write
//   setResponder(fn)           called on every write() that no scripted reply
//                              takes; returns the bytes to queue (may be empty)
//   setReplyDelay(d)           replies and responder bytes arrive d after the
//                              write instead of at once (time moves on, so a
//                              loop that keeps polling reaches its deadline)
// waitForBytes(deadline) never blocks: with a byte waiting it returns true; with
// a byte due before the deadline it moves the clock to that byte's arrival and
// returns true; otherwise it moves the clock to the deadline and returns false.
//
// Faults:
//   injectWriteError(msg)  the next write fails with msg and the port is gone
//   vanishOnWait(msg)      the next waitForBytes that would have to wait finds
//                          the port gone (USB unplugged while waiting)
//   vanish(msg)            gone now
// A gone port is closed, lastError() says why; open() brings it back.

#include "BytePort.h"
#include "Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::test {

class ScriptedPort : public BytePort {
public:
    using Bytes = std::vector<uint8_t>;
    using Responder = std::function<Bytes(std::span<const uint8_t> written)>;

    explicit ScriptedPort(FakeClock& clock) : m_clock(clock) {}

    // ---- script
    void queue(const Bytes& bytes) { m_input.insert(m_input.end(), bytes.begin(), bytes.end()); }
    void queue(std::initializer_list<uint8_t> bytes) { queue(Bytes(bytes)); }
    void queueAfter(Duration delay, const Bytes& bytes) { m_later.push_back({m_clock.now() + delay, bytes}); }
    void replyAfterNextWrite(const Bytes& bytes) { m_replies.push_back(bytes); }
    void replyAfterNextWrite(std::initializer_list<uint8_t> bytes) { replyAfterNextWrite(Bytes(bytes)); }
    void setResponder(Responder r) { m_responder = std::move(r); }
    void setReplyDelay(Duration d) { m_replyDelay = d; }

    void injectWriteError(std::string message) { m_writeError = std::move(message); }
    void vanishOnWait(std::string message = "The device was removed") { m_vanishOnWait = std::move(message); }
    void vanish(std::string message = "The device was removed") {
        m_open = false;
        m_error = std::move(message);
        m_input.clear();
        m_later.clear();
    }

    void open() {
        m_open = true;
        m_error.clear();
    }

    // ---- what happened
    Bytes written() const {
        Bytes all;
        for (const auto& w : m_writes) all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    const std::vector<Bytes>& writes() const { return m_writes; }
    void clearWritten() { m_writes.clear(); }
    int closeCount() const { return m_closes; }
    int discardCount() const { return m_discards; }
    int waitCount() const { return m_waits; }
    std::size_t pendingReplies() const { return m_replies.size(); }

    // ---- BytePort
    bool isOpen() const override { return m_open; }
    void close() override {
        if (m_open) ++m_closes;
        m_open = false;
    }
    bool write(std::span<const uint8_t> bytes) override {
        if (!m_open) {
            m_error = "Port not open";
            return false;
        }
        if (m_writeError) {
            vanish(*m_writeError);
            m_writeError.reset();
            return false;
        }
        m_writes.emplace_back(bytes.begin(), bytes.end());
        Bytes reply;
        if (!m_replies.empty()) {
            reply = std::move(m_replies.front());
            m_replies.pop_front();
        } else if (m_responder) {
            reply = m_responder(bytes);
        }
        if (m_replyDelay == Duration::zero())
            queue(reply);
        else if (!reply.empty())
            queueAfter(m_replyDelay, reply);
        return true;
    }
    std::size_t bytesWaiting() override {
        arrive();
        return m_input.size();
    }
    std::optional<uint8_t> readByte() override {
        arrive();
        if (m_input.empty()) return std::nullopt;
        uint8_t b = m_input.front();
        m_input.pop_front();
        return b;
    }
    void discardInput() override {
        ++m_discards;
        arrive();
        m_input.clear();
    }
    bool waitForBytes(TimePoint deadline) override {
        ++m_waits;
        if (!m_open) return false;
        arrive();
        if (!m_input.empty()) return true;
        if (m_vanishOnWait) {
            vanish(*m_vanishOnWait);
            m_vanishOnWait.reset();
            return false;
        }
        // The earliest scripted arrival before the deadline, if any.
        std::optional<TimePoint> next;
        for (const auto& l : m_later)
            if (l.at < deadline && (!next || l.at < *next)) next = l.at;
        if (next) {
            m_clock.advanceTo(*next);
            arrive();
            return true;
        }
        m_clock.advanceTo(deadline);
        return false;
    }
    std::string lastError() const override { return m_error; }

private:
    struct Later {
        TimePoint at;
        Bytes bytes;
    };
    void arrive() {
        const TimePoint now = m_clock.now();
        for (auto it = m_later.begin(); it != m_later.end();) {
            if (it->at <= now) {
                queue(it->bytes);
                it = m_later.erase(it);
            } else {
                ++it;
            }
        }
    }

    FakeClock& m_clock;
    bool m_open = true;
    std::string m_error;
    std::deque<uint8_t> m_input;
    std::vector<Later> m_later;
    std::deque<Bytes> m_replies;
    Responder m_responder;
    Duration m_replyDelay{};
    std::vector<Bytes> m_writes;
    std::optional<std::string> m_writeError;
    std::optional<std::string> m_vanishOnWait;
    int m_closes = 0;
    int m_discards = 0;
    int m_waits = 0;
};

}  // namespace tarvex::test
