// Arbitrary bytes as a board's reply: first the bare state machine, then the
// whole direct-link exchange over a scripted port (input byte 0 picks the
// eXtended addressing settings). Nothing may read or write out of bounds,
// and a reply taken as complete must satisfy the check rule.
#include "ConfigurationStore.h"
#include "Link.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"
#include "TarvexReplyReceiver.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool useX = data[0] & 1;
    const int ext = (data[0] >> 1) & 0x7F;

    TarvexReplyReceiver::Buffer buf{};
    TarvexReplyReceiver rx(buf, useX, ext);
    std::vector<uint8_t> frame;
    for (size_t i = 1; i < size && !rx.done(); ++i) {
        if (data[i] < 0x80) frame.clear();
        frame.push_back(data[i]);
        if (rx.feed(data[i]) == TarvexReplyReceiver::Event::Complete) {
            unsigned sum = 0;
            for (uint8_t b : frame) sum += b & 0x7F;
            if (sum % 128 != 0) std::abort();
        }
    }

    ConfigurationStore store;
    initialiseStore(store);
    store.extendedAddress = uint8_t(ext);
    FakeClock clock;
    test::RecordingPrompts prompts;
    test::ScriptedPort port(clock);
    Link link(store, clock, prompts);
    link.setPort(&port);
    link.state().setExtendedAddressing(useX);
    link.state().linkSequence = 0x40;
    port.replyAfterNextWrite(std::vector<uint8_t>(data + 1, data + size));
    link.sendTarvexMessage(true, {112, 8});
    if (link.state().replyValid && link.state().replyBuffer[1] <= 95) std::abort();
    return 0;
}
