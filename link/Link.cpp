#include "Link.h"

#include "Frames.h"
#include "InterfaceFrameReceiver.h"
#include "LinkMessages.h"
#include "TarvexReplyReceiver.h"

#include <algorithm>
#include <vector>

namespace tarvex {

namespace {
constexpr const char* kCrLf = "\r\n";
constexpr int kMaxDirectModule = 15;
constexpr int kMaxTunnelledModule = 31;
constexpr int kMaxEncodable = 127;
}  // namespace

Link::Link(ConfigurationStore& store, Clock& clock, Prompts& prompts)
    : m_store(store), m_clock(clock), m_prompts(prompts) {}

Link::~Link() = default;

void Link::setPort(BytePort* port) {
    m_port = port;
    ++m_portChanges;
    m_state.linkSequence = kLinkUnsynchronised;
    m_lineOutOfStep = false;
}

bool Link::portOpen() const { return m_port != nullptr && m_port->isOpen(); }

TrafficLog& Link::trafficLog() { return m_trafficLog; }

// ---------------------------------------------------------------- port helpers

Link::Wait Link::waitForByte(TimePoint deadline, std::size_t count, bool cancellable) {
    while (true) {
        if (m_clock.now() >= deadline) return Wait::TimedOut;
        if (!m_port->isOpen()) return Wait::PortLost;
        if (m_port->bytesWaiting() > 0) return Wait::Byte;
        if (cancellable && cancelRequested()) return Wait::Cancelled;
        // Blocks until a byte comes or the wait's end passes; false means one
        // of "end passed" or "port gone", never "try again". With a cancel
        // check the wait is cut into slices; the deadline stays the same.
        const TimePoint end = m_cancelled ? std::min(deadline, m_clock.now() + kCancelPoll) : deadline;
        if (count > 1 ? m_port->waitForByteCount(end, count) : m_port->waitForBytes(end)) return Wait::Byte;
        if (!m_port->isOpen()) return Wait::PortLost;
    }
}

void Link::reportPortLost() {
    noteFailure(linkmsg::kPortLost);
    std::string text = linkmsg::kPortLost;
    const std::string why = m_port ? m_port->lastError() : std::string();
    if (!why.empty()) text += kCrLf + why;
    if (m_port && m_port->isOpen()) m_port->close();
    m_prompts.inform(text, PromptIcon::Exclamation);
}

std::vector<uint8_t> Link::syncPrefix(std::span<const uint8_t> firstFrame) {
    std::vector<uint8_t> out;
    if (m_state.linkSequence != kLinkUnsynchronised) return out;
    out.reserve(kLinkSyncBurst.size() + firstFrame.size());
    for (uint8_t b : kLinkSyncBurst) out.push_back(b);
    for (uint8_t b : firstFrame) out.push_back(b);
    m_state.linkSequence = 0x40;
    return out;
}

bool Link::writeOrFail(std::span<const uint8_t> bytes) {
    // Every exchange starts with a write: a port of another thread stops it
    // here, open and untouched.
    if (!m_port->usableOnThisThread()) {
        noteFailure(linkmsg::kPortOnAnotherThread);
        m_prompts.inform(linkmsg::kPortOnAnotherThread, PromptIcon::Exclamation);
        return false;
    }
    if (m_port->write(bytes)) {
        ++m_writes;
        return true;
    }
    reportPortLost();
    return false;
}

// ------------------------------------------------------------ the request path

// Only 7-bit values can travel; anything else refuses the whole message and
// says which value, counting positions from firstPosition.
bool Link::refuseUnencodable(const char* text, std::span<const int> values, int firstPosition) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0 || values[i] > kMaxEncodable) {
            m_prompts.inform(text + std::to_string(values[i]) + linkmsg::kAtPosition +
                                 std::to_string(firstPosition + int(i)),
                             PromptIcon::Exclamation);
            return true;
        }
    }
    return false;
}

bool Link::admitPayload(std::span<const int> payload) {
    if (refuseUnencodable(linkmsg::kValueOutOfRange, payload, 1)) return false;
    const int maxModule = m_state.tunnelling() ? kMaxTunnelledModule : kMaxDirectModule;
    if (m_store.moduleAddress > maxModule) {
        m_prompts.inform(linkmsg::kModuleAddressOutOfRange +
                             std::to_string(m_store.moduleAddress + m_store.numberingBase),
                         PromptIcon::Exclamation);
        return false;
    }
    if (m_state.extendedAddressing() && m_store.extendedAddress > kMaxEncodable) {
        m_prompts.inform(linkmsg::kExtendedAddressOutOfRange +
                             std::to_string(m_store.extendedAddress + m_store.numberingBase),
                         PromptIcon::Exclamation);
        return false;
    }
    return true;
}

bool Link::sendTarvexMessage(bool waitForReply, std::span<const int> payload, Repeat repeat) {
    m_state.replyValid = false;
    if (payload.size() > std::size_t(kMaxPayload)) {
        m_prompts.inform(linkmsg::kSizeOverrun + std::to_string(payload.size()));
        return false;
    }
    if (!portOpen()) {
        noteFailure(linkmsg::kSelectPort);
        m_prompts.inform(linkmsg::kSelectPort);
        return false;
    }
    if (!admitPayload(payload)) return false;
    const int attempts = repeat == Repeat::IfNoGoodReply ? 1 + m_retries : 1;
    return m_state.tunnelling() ? sendTunnelled(waitForReply, payload, attempts) : sendDirect(payload, attempts);
}

void Link::noteRepeat(int attempt, int attempts) {
    ++m_repeats;
    m_trafficLog.appendLine(linkmsg::kRepeatPrefix + std::to_string(attempt) + linkmsg::kRepeatOf +
                            std::to_string(attempts));
}

void Link::sendLinkSync() {
    if (!portOpen()) return;
    writeOrFail(kLinkSyncBurst);
}

bool Link::sendDirect(std::span<const int> payload, int attempts) {
    // Without a reply asked for there is nothing to judge an attempt by.
    if (!m_state.bidirectional()) attempts = 1;
    const bool lenient = attempts > 1;
    for (int attempt = 1;; ++attempt) {
        bool sent = false;
        const Attempt a = directAttempt(payload, attempt == attempts, lenient, sent);
        if (a != Attempt::Bad || attempt == attempts) return sent;
        // A cancel pressed while the attempt failed ends the request here,
        // as a failed last attempt (the caller tells the cancel).
        if (cancelRequested()) return sent;
        noteRepeat(attempt + 1, attempts);
    }
}

Link::Attempt Link::directAttempt(std::span<const int> payload, bool final, bool lenient, bool& sent) {
    const int module = m_store.moduleAddress;
    const bool bd = m_state.bidirectional();
    const bool x = m_state.extendedAddressing();
    m_state.replyValid = false;

    // Burst, reset frame and request go out in one write: same order, and a
    // port that answers "after the write" sees the whole request.
    std::vector<uint8_t> out = syncPrefix(resetFrame(module));
    const auto frame = directRequestFrame(m_state.linkSequence, module, bd, x, m_store.extendedAddress, payload);
    out.insert(out.end(), frame.begin(), frame.end());
    // Waiting input is normally kept (a stale reply then fails the address
    // check), but after a failed reply it is the late answer to an earlier
    // request: kept, every later exchange would read the answer to the one
    // before it, and a single stale reply would fail all of them.
    if (m_lineOutOfStep) {
        m_port->discardInput();
        m_lineOutOfStep = false;
    }
    if (!writeOrFail(out)) return Attempt::Stopped;
    sent = true;

    Attempt result = Attempt::Good;
    if (bd) {
        const TimePoint deadline = m_clock.now() + kReplyWindow;
        auto& rb = m_state.replyBuffer;
        Reply r = receiveTarvexReply(deadline, lenient);
        // The same board answering with the other sequence bit: the answer
        // to a request before this one, which came late. Wait on for ours.
        while (lenient && r == Reply::Done && rb[0] == (frame[0] ^ 0x40) && rb[1] > 95)
            r = receiveTarvexReply(deadline, lenient);
        if (r == Reply::PortLost) {
            reportPortLost();
            sent = false;
            return Attempt::Stopped;
        }
        if (r == Reply::Cancelled) {
            // The answer may still come; it belongs to this request.
            m_lineOutOfStep = true;
            result = Attempt::Stopped;
        } else if (r == Reply::TimedOut || r == Reply::BadFrame) {
            m_lineOutOfStep = true;
            result = Attempt::Bad;
            if (final) {
                ++m_failedReplies;
                noteFailure(linkmsg::kNoResponseReason);
                m_prompts.inform(linkmsg::kNoResponse);
                m_state.setBidirectional(false);
            }
        } else {
            const int n = rb[1] & 0x0F;
            m_state.textResponse = bracketedHex(std::span<const uint8_t>(rb.data(), std::size_t(n + 2)));
            if (rb[0] == frame[0] && rb[1] > 95) {
                m_state.replyValid = true;
            } else {
                m_lineOutOfStep = true;
                result = Attempt::Bad;
                if (final) {
                    ++m_failedReplies;
                    noteFailure(linkmsg::kInvalidResponseReason);
                    m_prompts.inform(std::string(linkmsg::kInvalidResponse) + kCrLf + linkmsg::kReceivedAddr +
                                     std::to_string(rb[0]) + linkmsg::kHeader + std::to_string(rb[1]) + kCrLf +
                                     linkmsg::kExpectedAddr + std::to_string(boardAddressByte(module)) +
                                     linkmsg::kHeaderAbove95);
                }
            }
        }
    }
    // The sequence bit advances whatever the reply, so the next request
    // (a repeat of this one too) always carries the other one.
    m_state.linkSequence = uint8_t((m_state.linkSequence + 0x40) % 0x80);
    return result;
}

void Link::showExtendedAddressProblem(bool unexpected, int value) {
    if (unexpected) {
        m_prompts.inform(linkmsg::kUnexpectedXaddr + std::to_string(value));
    } else {
        m_prompts.inform(std::string(linkmsg::kIncorrectXaddr) + kCrLf + linkmsg::kReceived +
                         std::to_string(value) + linkmsg::kExpected + std::to_string(m_store.extendedAddress));
    }
}

Link::Reply Link::receiveTarvexReply(TimePoint deadline, bool lenient) {
    TarvexReplyReceiver rx(m_state.replyBuffer, m_state.extendedAddressing(), m_store.extendedAddress);
    while (!rx.done()) {
        // A reply that has begun is taken whole: cut off, its tail would come
        // in during the next exchange.
        const Wait w = waitForByte(deadline, std::size_t(rx.bytesToNextEvent()), !rx.inFrame());
        if (w == Wait::PortLost) return Reply::PortLost;
        if (w == Wait::TimedOut) return Reply::TimedOut;
        if (w == Wait::Cancelled) return Reply::Cancelled;
        const auto c = m_port->readByte();
        if (!c) continue;
        switch (rx.feed(*c)) {
        case TarvexReplyReceiver::Event::Dropped:
            // The board will not send it again by itself; asking again is quicker.
            if (lenient) return Reply::BadFrame;
            break;
        case TarvexReplyReceiver::Event::UnexpectedExtendedAddress:
            showExtendedAddressProblem(true, rx.lastExtendedAddressByte());
            break;
        case TarvexReplyReceiver::Event::IncorrectExtendedAddress:
            showExtendedAddressProblem(false, rx.lastExtendedAddressByte());
            break;
        default:
            break;
        }
    }
    return Reply::Done;
}

bool Link::sendTunnelled(bool waitForReply, std::span<const int> payload, int attempts) {
    for (int attempt = 1;; ++attempt) {
        m_quiet = attempt < attempts;
        const Attempt a = tunnelledAttempt(waitForReply, payload);
        m_quiet = false;
        if (a != Attempt::Bad || attempt == attempts || cancelRequested()) return m_state.replyValid;
        noteRepeat(attempt + 1, attempts);
    }
}

Link::Attempt Link::tunnelledAttempt(bool waitForReply, std::span<const int> payload) {
    auto& rb = m_state.replyBuffer;
    const int a = m_store.moduleAddress + 96;
    std::vector<int> data{0, a};
    if (m_state.extendedAddressing()) {
        data.push_back(112);
        data.push_back(m_store.extendedAddress);
    } else {
        data.push_back(96);
    }
    data.insert(data.end(), payload.begin(), payload.end());
    // The port gone or a cancel ends the request; anything else may be tried again.
    const auto failed = [this] { return !portOpen() || cancelRequested() ? Attempt::Stopped : Attempt::Bad; };

    m_state.replyValid = sendInterfaceFrame(data);
    if (!m_state.replyValid) return failed();
    if (!waitForReply) {
        m_state.replyValid = sendInterfaceFrame({});
        return m_state.replyValid ? Attempt::Good : failed();
    }

    // The interface hands the board's reply over in one of its answers; poll
    // with empty frames until it comes or the window closes.
    const TimePoint deadline = m_clock.now() + kReplyWindow;
    bool found = false;
    while (m_clock.now() < deadline && !found && m_state.replyValid && !cancelRequested()) {
        if (!(rb[1] == 0 && rb[0] > 3 && rb[2] == a)) {
            m_state.replyValid = sendInterfaceFrame({});
            continue;
        }
        found = true;
        rb[0] = uint8_t((rb[2] & 31) * 4 + 3);
        rb[1] = 0;
        if (rb[3] & 0x10) {
            const int ext = rb[4] & 0x7F;
            if (!m_state.extendedAddressing()) {
                showExtendedAddressProblem(true, ext);
            } else if (ext != m_store.extendedAddress) {
                showExtendedAddressProblem(false, ext);
            } else {
                rb[1] = rb[3];
                for (int i = 2; i <= 16; ++i) rb[std::size_t(i)] = rb[std::size_t(i + 3)];
            }
        } else {
            rb[1] = rb[3];
            for (int i = 2; i <= 16; ++i) rb[std::size_t(i)] = rb[std::size_t(i + 2)];
        }
    }
    if (!m_state.replyValid) return failed();
    return found ? Attempt::Good : failed();
}

// ------------------------------------------------------ bus-interface framing

bool Link::sendInterfaceFrame(std::span<const int> data) {
    if (data.size() > std::size_t(kMaxInterfaceData)) {
        m_prompts.inform(linkmsg::kFrameTooLong + std::to_string(data.size()), PromptIcon::Exclamation);
        return false;
    }
    if (refuseUnencodable(linkmsg::kFrameValueOutOfRange, data, 1)) return false;
    if (!portOpen()) {
        noteFailure(linkmsg::kSelectPort);
        m_prompts.inform(linkmsg::kSelectPort);
        return false;
    }

    m_port->discardInput();
    const auto frame = interfaceFrame(data, m_state.interfaceToggle);
    std::string line = "> " + hexText(frame[0]);
    for (int v : data) line += hexText(unsigned(v));
    line += hexText(frame.back() & 0x7F);
    if (!writeOrFail(frame)) return false;
    m_trafficLog.appendFrame(line, TrafficFrame{TrafficFrame::Direction::ToInterface, frame, TrafficFrame::Status::Good});
    m_state.interfaceToggle = uint8_t(1 - m_state.interfaceToggle);

    Wait end = Wait::Byte;
    const std::string answer = receiveInterfaceFrame(end);
    if (end == Wait::PortLost) {
        reportPortLost();
        return false;
    }
    if (end == Wait::Cancelled) return false;
    if (answer.empty()) {
        if (!m_quiet) {
            noteFailure(linkmsg::kNoAnswerCorvan);
            m_prompts.inform(linkmsg::kNoAnswerCorvan, PromptIcon::Exclamation);
        }
        return false;
    }
    return true;
}

std::string Link::receiveInterfaceFrame(Wait& end) {
    const TimePoint deadline = m_clock.now() + kReplyWindow;
    InterfaceFrameReceiver rx(m_state.replyBuffer);
    InterfaceFrameReceiver::Event ev = InterfaceFrameReceiver::Event::None;
    while (!rx.finished()) {
        const Wait w = waitForByte(deadline);
        if (w != Wait::Byte) {
            end = w;
            break;
        }
        const auto c = m_port->readByte();
        if (c) ev = rx.feed(*c);
    }
    std::string result;
    TrafficFrame shown{TrafficFrame::Direction::FromInterface, rx.bytes(), TrafficFrame::Status::Incomplete};
    switch (ev) {
    case InterfaceFrameReceiver::Event::Complete:
        shown.status = TrafficFrame::Status::Good;
        result = rx.log();
        break;
    case InterfaceFrameReceiver::Event::ChecksumError:
        shown.status = TrafficFrame::Status::BadCheck;
        if (!m_quiet)
            m_prompts.inform(std::string(linkmsg::kChecksumError) + kCrLf + linkmsg::kSizeIs +
                             std::to_string(rx.length()) + rx.log());
        break;
    case InterfaceFrameReceiver::Event::TooLong:
        shown.status = TrafficFrame::Status::TooLong;
        m_prompts.inform(linkmsg::kAnswerTooLong + std::to_string(rx.length()), PromptIcon::Exclamation);
        break;
    case InterfaceFrameReceiver::Event::None:
        break;
    }
    m_trafficLog.appendFrame(rx.log(), shown);
    return result;
}

// ------------------------------------------------------------ Pellam messages

bool Link::sendPellamMessage(int address, int command, int output, int parameter) {
    const int values[] = {command, output, parameter};
    const int addressValue[] = {address};
    if (refuseUnencodable(linkmsg::kPellamValueOutOfRange, addressValue, 0) ||
        refuseUnencodable(linkmsg::kPellamValueOutOfRange, values, 1))
        return false;
    if (!portOpen()) {
        noteFailure(linkmsg::kSelectPort);
        m_prompts.inform(linkmsg::kSelectPort);
        return false;
    }
    if (m_state.tunnelling()) return sendInterfaceFrame({0, address / 4 + 96, command, output, parameter});

    std::vector<uint8_t> out = syncPrefix(pellamFrame(address, 0, 0, 0));
    const auto frame = pellamFrame(address, command, output, parameter);
    out.insert(out.end(), frame.begin(), frame.end());
    return writeOrFail(out);
}

}  // namespace tarvex
