#pragma once
// Helpers for the simulator's tests: request frames built here (checked
// against the worked examples the tests also spell out byte by byte), reply
// parsing, and a board driven over its direct-link byte interface.

#include "SimulatedBoard.h"
#include "WireRules.h"

#include <QString>
#include <QtTest>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvex::sim::test {

using Bytes = std::vector<uint8_t>;

inline Bytes requestFrame(int module, uint8_t sequence, bool wantsReply, const Bytes& payload,
                          std::optional<uint8_t> ext = std::nullopt) {
    Bytes f{uint8_t(sequence + module * 4 + 3),
            uint8_t(0xC0 | (wantsReply ? 0x20 : 0) | (ext ? 0x10 : 0) | payload.size())};
    if (ext) f.push_back(uint8_t(0x80 | *ext));
    for (uint8_t p : payload) f.push_back(uint8_t(0x80 | p));
    appendCheckByte(f);
    return f;
}

inline Bytes interfaceFrame(const Bytes& data, int toggle = 0) {
    Bytes f{interfaceHeaderFor(int(data.size()), toggle)};
    for (uint8_t d : data) f.push_back(uint8_t(0x80 | d));
    appendCheckByte(f);
    return f;
}

inline const Bytes kSyncBurst{0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA};

struct ParsedReply {
    uint8_t first = 0;
    uint8_t header = 0;  // 7-bit
    std::optional<uint8_t> ext;
    Bytes data;          // 7-bit values
    bool checkOk = false;
    int n() const { return header & 0x0F; }
};

// One direct-link reply frame; nullopt when the bytes are not one frame.
inline std::optional<ParsedReply> parseReply(const Bytes& f) {
    if (f.size() < 3 || f[0] >= 0x80) return std::nullopt;
    ParsedReply r;
    r.first = f[0];
    r.header = f[1] & 0x7F;
    std::size_t at = 2;
    if (r.header & 0x10) r.ext = uint8_t(f[at++] & 0x7F);
    if (f.size() != at + r.n() + 1) return std::nullopt;
    for (int i = 0; i < r.n(); ++i) r.data.push_back(f[at++] & 0x7F);
    r.checkOk = sevenBitSumValid(f);
    return r;
}

// An interface answer: its data values; nullopt when not one good frame.
inline std::optional<Bytes> parseAnswer(const Bytes& f) {
    if (f.empty() || f[0] >= 0x80) return std::nullopt;
    const int L = interfaceLengthOf(f[0]);
    if (int(f.size()) != L + 2 || !sevenBitSumValid(f)) return std::nullopt;
    Bytes d;
    for (int i = 1; i <= L; ++i) d.push_back(f[i] & 0x7F);
    return d;
}

inline QString hex(const Bytes& b) {
    QStringList parts;
    for (uint8_t x : b) parts << QString("%1").arg(x, 2, 16, QChar('0')).toUpper();
    return parts.join(' ');
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A board on the direct link, addressed with alternating sequence bits as the
// tool does after synchronising.
struct BoardRig {
    explicit BoardRig(int module = 0, BoardMemory memory = BoardMemory::factoryDefaults())
        : board(module, std::move(memory)), module(module) {
        board.setObserver([this](Direction, FrameKind k, std::span<const uint8_t>, const std::string& note) {
            kinds.push_back(k);
            if (k == FrameKind::Event) events.push_back(note);
        });
        board.feed(kSyncBurst);
        board.feed(Bytes{uint8_t(module * 4 + 3), 0xC0, uint8_t(0xC0 - (module * 4 + 3))});
    }

    // All reply frames the request produced.
    std::vector<Bytes> send(const Bytes& payload, bool wantsReply = true, std::optional<uint8_t> ext = std::nullopt) {
        sequence = sequence == 0x40 ? 0x00 : 0x40;
        lastFirst = uint8_t(sequence + module * 4 + 3);
        board.feed(requestFrame(module, sequence, wantsReply, payload, ext));
        return board.takeReplies();
    }
    // The one reply of a read; fails the test when there is not exactly one.
    ParsedReply ask(const Bytes& payload, std::optional<uint8_t> ext = std::nullopt) {
        auto replies = send(payload, true, ext);
        if (replies.size() != 1) {
            QTest::qFail("expected exactly one reply", __FILE__, __LINE__);
            return {};
        }
        return parseReply(replies[0]).value_or(ParsedReply{});
    }
    void write(const Bytes& payload) { send(payload, false); }

    SimulatedBoard board;
    int module;
    uint8_t sequence = 0x00;  // the first request after the reset carries 0x40
    uint8_t lastFirst = 0;
    std::vector<FrameKind> kinds;
    std::vector<std::string> events;
};

}  // namespace tarvex::sim::test
