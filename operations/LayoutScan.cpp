#include "LayoutScan.h"

#include "GeneralTransactions.h"
#include "LayoutLink.h"
#include "LinkMessages.h"
#include "ProgressCounter.h"

#include <algorithm>

namespace tarvex {

namespace {

// Direct link: the nine-byte burst and the three-byte reset frame that follow
// a change of address, the five-byte version request, and its nine-byte
// reply (address, header, six data bytes, check).
constexpr int kDirectBytes = 9 + 3 + 5 + 9;
// Tunnelled: the interface frame around the request (7) and its empty
// answer (2), one poll (2) and the answer carrying the reply (10); a board
// that is there needs a few more polls, which the doubling covers.
constexpr int kTunnelledBytes = 7 + 2 + 2 + 10;
// An FTDI adapter holds received bytes up to its 16 ms latency timer, once
// per direction that ends in a pause.
constexpr auto kUsbFloor = std::chrono::milliseconds(40);
// A bus interface forwards to its bus and back before it can answer.
constexpr auto kInterfaceFloor = std::chrono::milliseconds(100);

}  // namespace

int scanAddressCount(bool tunnelled) { return tunnelled ? 32 : 16; }

Duration scanReplyWindow(int baud, bool tunnelled) {
    const int bytes = tunnelled ? kTunnelledBytes : kDirectBytes;
    // 11 bit times a byte: start, 8 data, parity, stop.
    const auto wire = std::chrono::microseconds(1'000'000LL * 11 * bytes / std::max(baud, 1));
    return std::chrono::duration_cast<Duration>(2 * wire + (tunnelled ? kInterfaceFloor : kUsbFloor));
}

ScanResult scanLayout(Link& main, int baud, Progress* progress) {
    ScanResult result;
    if (!main.portOpen()) {
        result.outcome = Outcome::Failed;
        result.problem = linkmsg::kSelectPort;
        return result;
    }
    LayoutLink probe(main, progress);
    const bool tunnelled = probe.tunnelled();
    const int count = scanAddressCount(tunnelled);
    ProgressCounter counter(progress, count);
    const int base = main.store().numberingBase;

    probe.link.setReplyWindow(scanReplyWindow(baud, tunnelled));
    // An empty address would cost every repeat's window: the version probe
    // asks once (a board missed on a noisy line shows on the next scan).
    const int retries = probe.link.retries();
    probe.link.setRetries(0);
    std::vector<ScannedBoard> found;
    for (int module = 0; module < count; ++module) {
        if (progress && progress->cancelRequested()) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        counter.next("Module " + std::to_string(module + base));
        probe.select(module);
        const Outcome o = readVersion(probe.session);
        const auto messages = probe.prompts.take();
        if (o == Outcome::Cancelled) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        if (o == Outcome::Done) {
            found.push_back({module, probe.store.general.firmwareVersion, {}, {}});
            continue;
        }
        // A port that went away or a bus interface that stopped answering
        // fails every address after it too.
        if (!probe.link.portOpen()) {
            result.outcome = Outcome::Failed;
            result.problem = firstMessage(messages, "the port was lost during the scan");
            break;
        }
        if (tunnelled && std::find(messages.begin(), messages.end(), linkmsg::kNoAnswerCorvan) != messages.end()) {
            result.outcome = Outcome::Failed;
            result.problem = linkmsg::kNoAnswerCorvan;
            break;
        }
    }
    // The boards that are there are asked with the ordinary window.
    probe.link.setReplyWindow(Link::kReplyWindow);
    probe.link.setRetries(retries);
    for (ScannedBoard& b : found) {
        if (progress && progress->cancelRequested()) break;
        probe.select(b.module);
        const Outcome o = readIdString(probe.session);
        const auto messages = probe.prompts.take();
        if (o == Outcome::Done) b.idString = probe.store.general.idString;
        else b.problem = firstMessage(messages, "the ID string could not be read");
    }
    result.boards = std::move(found);
    if (result.outcome == Outcome::Done) counter.finish();
    return result;
}

}  // namespace tarvex
