// Arbitrary bytes into the simulated board's direct-link parser and into the
// bus interface in front of it. Whatever comes in, every frame that comes out
// must be one the tool can take: a single start byte, the length its header
// announces, and a good check byte.
#include "DemoBoard.h"
#include "SimulatedBoard.h"
#include "SimulatedBusInterface.h"
#include "WireRules.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace tarvex::sim;

namespace {

void require(bool ok) {
    if (!ok) __builtin_trap();
}

void checkCommon(const std::vector<uint8_t>& f) {
    require(!f.empty() && f[0] < 0x80);
    for (std::size_t i = 1; i < f.size(); ++i) require(f[i] >= 0x80);
    require(sevenBitSumValid(f));
}

void checkReply(const std::vector<uint8_t>& f, int module) {
    checkCommon(f);
    require((f[0] & 0x3F) == moduleAddressByte(module));
    require(f.size() >= 3);
    const uint8_t header = f[1] & 0x7F;
    require((header & 0x60) == 0x60);
    const std::size_t expected = 2 + ((header & 0x10) ? 1 : 0) + (header & 0x0F) + 1;
    require(f.size() == expected);
}

void checkAnswer(const std::vector<uint8_t>& f) {
    checkCommon(f);
    const int length = interfaceLengthOf(f[0]);
    require(length <= 19);
    require(f.size() == std::size_t(length) + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const int module = mode & 0x0F;
    SimulatedBoard board(module, (mode & 0x20) ? demoBoardMemory() : BoardMemory::factoryDefaults());
    if (mode & 0x10) {
        SimulatedBusInterface iface(board, InterfaceConfig{});
        for (uint8_t b : bytes) {
            iface.feed(b);
            for (const auto& out : iface.takeOutput()) {
                if (out.kind == FrameKind::Reply)
                    checkReply(out.bytes, module);
                else
                    checkAnswer(out.bytes);
            }
        }
    } else {
        for (uint8_t b : bytes) {
            board.feed(b);
            for (const auto& r : board.takeReplies()) checkReply(r, module);
        }
    }
    return 0;
}
