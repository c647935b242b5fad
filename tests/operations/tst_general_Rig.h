#pragma once
// A session over a scripted port whose responder plays a small board: every
// request frame the link writes is decoded into its payload and recorded, and
// a reply is built from what the test's board function returns.

#include "BoardSession.h"
#include "EventControlModel.h"
#include "FramePayload.h"
#include "Frames.h"
#include "Link.h"
#include "OutcomeText.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"

#include <QTest>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::test {

using Payload = std::vector<int>;

// Reply data (echo bytes included) for a request payload, or no reply.
using BoardFunction = std::function<std::optional<Payload>(const Payload& request)>;

// Parses the request frame at the end of one write: [seq + address], header,
// [ext], payload, check. Only the first byte of a frame has bit 7 clear.
struct WrittenRequest {
    uint8_t first = 0;
    bool bidirectional = false;
    Payload payload;
};
inline std::optional<WrittenRequest> parseRequest(std::span<const uint8_t> chunk) {
    std::size_t i = chunk.size();
    while (i > 0 && (chunk[i - 1] & 0x80)) --i;
    if (i == 0 || i + 1 >= chunk.size()) return std::nullopt;
    --i;
    WrittenRequest r;
    r.first = chunk[i];
    const uint8_t header = chunk[i + 1];
    r.bidirectional = header & 0x20;
    r.payload = requestPayload(chunk.subspan(i));
    return r;
}

inline std::vector<uint8_t> replyFrame(uint8_t first, const Payload& data) {
    std::vector<uint8_t> f{first, uint8_t(0x80 | 0x60 | int(data.size()))};
    for (int v : data) f.push_back(uint8_t(0x80 | v));
    f.push_back(checkByte(f));
    return f;
}

// A board function returning this gets a reply that carries the other
// sequence bit: the link rejects it ("Invalid response received") but keeps
// "Bidirectional Comm." ticked, unlike a reply that never comes.
inline const Payload kReplyWithOtherSequenceBit{-1};

// Writes asked for a reply get their command and item echoed, as a board
// acknowledges them; reads are answered only by the test's board function.
inline bool isWrite(const Payload& p) {
    if (p.size() < 2) return false;
    return p[0] == 0 || p[0] == 65 || (p[0] >= 96 && p[0] <= 102);
}

struct GeneralRig {
    ConfigurationStore store;
    FakeClock clock;
    RecordingPrompts prompts;
    ScriptedPort port{clock};
    Link link{store, clock, prompts};
    EventControlModel page{store};
    Progress progress;
    BoardSession session{link, page, nullptr, &progress, {}};

    BoardFunction board;                 // answers bidirectional requests
    std::vector<Payload> requests;       // every payload written, in order
    // Cancel once this many requests have been written (-1 = never).
    int cancelAfter = -1;

    GeneralRig() {
        initialiseStore(store);
        link.setPort(&port);
        port.setResponder([this](std::span<const uint8_t> written) -> ScriptedPort::Bytes {
            auto r = parseRequest(written);
            if (!r) return {};
            requests.push_back(r->payload);
            if (cancelAfter >= 0 && int(requests.size()) >= cancelAfter) progress.requestCancel();
            if (!r->bidirectional) return {};
            std::optional<Payload> data;
            if (board) data = board(r->payload);
            if (!data && isWrite(r->payload)) data = Payload(r->payload.begin(), r->payload.begin() + 2);
            if (!data) return {};
            if (*data == kReplyWithOtherSequenceBit) return replyFrame(uint8_t(r->first ^ 0x40), {112, 0});
            return replyFrame(r->first, *data);
        });
    }

    // Requests whose first payload byte is command.
    std::vector<Payload> requestsOf(int command) const {
        std::vector<Payload> out;
        for (const auto& p : requests)
            if (!p.empty() && p[0] == command) out.push_back(p);
        return out;
    }
    std::vector<std::string> texts() const { return prompts.texts(); }
};

// A board that answers general item reads from a table: item -> data after
// the two echo bytes; raw[item] is a whole reply (echo bytes included) for a
// malformed answer. Items without an entry get no reply.
struct ItemBoard {
    std::map<int, Payload> items;
    std::map<int, Payload> raw;
    BoardFunction function() {
        return [this](const Payload& p) -> std::optional<Payload> {
            if (p.size() != 2 || p[0] != 112) return std::nullopt;
            if (auto r = raw.find(p[1]); r != raw.end()) return r->second;
            auto it = items.find(p[1]);
            if (it == items.end()) return std::nullopt;
            Payload reply{112, p[1]};
            reply.insert(reply.end(), it->second.begin(), it->second.end());
            return reply;
        };
    }
};

}  // namespace tarvex::test

// Failure output that shows the texts.
namespace QTest {
template <>
inline char* toString(const std::vector<std::string>& texts) {
    QByteArray out = "{";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ", ";
        out += '"' + QByteArray::fromStdString(texts[i]).replace("\r\n", "\\r\\n") + '"';
    }
    out += "}";
    return qstrdup(out.constData());
}
template <>
inline char* toString(const std::vector<tarvex::test::Payload>& payloads) {
    QByteArray out;
    for (const auto& p : payloads) {
        out += "[";
        for (std::size_t i = 0; i < p.size(); ++i) out += (i ? "," : "") + QByteArray::number(p[i]);
        out += "]";
    }
    return qstrdup(out.constData());
}
}  // namespace QTest
