// Arbitrary bytes as a bus interface's answers: the bare state machine, then
// a tunnelled board request that searches the answers for its reply (input
// byte 0 picks the eXtended addressing settings and the module address).
#include "ConfigurationStore.h"
#include "InterfaceFrameReceiver.h"
#include "Link.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;

    InterfaceFrameReceiver::Buffer buf{};
    InterfaceFrameReceiver rx(buf);
    for (size_t i = 1; i < size && !rx.finished(); ++i) {
        if (rx.feed(data[i]) == InterfaceFrameReceiver::Event::Complete && buf[0] > 19) std::abort();
    }

    ConfigurationStore store;
    initialiseStore(store);
    store.moduleAddress = uint8_t(data[0] & 31);
    store.extendedAddress = uint8_t((data[0] >> 5) & 3);
    FakeClock clock;
    test::RecordingPrompts prompts;
    test::ScriptedPort port(clock);
    Link link(store, clock, prompts);
    link.setPort(&port);
    link.state().setTunnelling(true);
    link.state().setExtendedAddressing(data[0] & 0x80);
    // Split the input into answers at every byte below 0x80 (a header), one
    // answer per frame the link writes; later answers arrive a little later
    // so that the search's window can run out.
    std::vector<std::vector<uint8_t>> answers;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] < 0x80 || answers.empty()) answers.emplace_back();
        answers.back().push_back(data[i]);
    }
    for (const auto& a : answers) port.replyAfterNextWrite(a);
    port.setReplyDelay(std::chrono::milliseconds(50));
    link.sendTarvexMessage(true, {112, 8});
    return 0;
}
