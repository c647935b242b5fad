#pragma once
// A link wired to a scripted port, a fake clock and recorded prompts, plus
// builders for the frames a board or bus interface would send back.

#include "ConfigurationStore.h"
#include "Frames.h"
#include "Link.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"

#include <QObject>
#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::test {

using Bytes = std::vector<uint8_t>;

struct LinkRig {
    ConfigurationStore store;
    FakeClock clock;
    RecordingPrompts prompts;
    ScriptedPort port{clock};
    Link link{store, clock, prompts};

    LinkRig() {
        initialiseStore(store);
        link.setPort(&port);
    }
};

// A board reply as the wire carries it: first byte, then 0x80 + header,
// [0x80 + ext,] 0x80 + data..., check byte.
inline Bytes boardReply(uint8_t first, int header7, const std::vector<int>& data, int ext = -1) {
    Bytes f{first, uint8_t(0x80 | header7)};
    if (ext >= 0) f.push_back(uint8_t(0x80 | ext));
    for (int v : data) f.push_back(uint8_t(0x80 | v));
    f.push_back(checkByte(f));
    return f;
}

// A reply with the usual header: 0x60 + n data bytes (+ 0x10 with ext).
inline Bytes goodReply(uint8_t first, const std::vector<int>& data, int ext = -1) {
    return boardReply(first, 0x60 + (ext >= 0 ? 0x10 : 0) + int(data.size()), data, ext);
}

// A bus-interface answer frame with the given data values (toggle 0).
inline Bytes interfaceAnswer(const std::vector<int>& data) { return interfaceFrame(data, 0); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes syncAndReset(int module) {
    Bytes b(kLinkSyncBurst.begin(), kLinkSyncBurst.end());
    auto r = resetFrame(module);
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

inline QString hex(const Bytes& b) {
    QStringList parts;
    for (uint8_t v : b) parts << QString::asprintf("%02X", v);
    return parts.join(' ');
}

}  // namespace tarvex::test

Q_DECLARE_METATYPE(tarvex::test::Bytes)
