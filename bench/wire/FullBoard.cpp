/*
 * Builds the largest board the benchmarks use and compares two boards. A simulated demo board is
 * read into the store through the same Link and readAll a real board uses, then every pin's
 * aspects and event actions are overwritten with a computed pattern. The read has to come first,
 * since it would replace the pattern.
 */
#include "FullBoard.h"

#include "BoardSession.h"
#include "DemoBoard.h"
#include "EventControlModel.h"
#include "Link.h"
#include "SimulatedBoardPort.h"
#include "WholeBoard.h"

#include <cstdio>
#include <cstdlib>

namespace tarvex::bench {

namespace {

class NoPrompts : public Prompts {
public:
    void inform(const std::string& text, PromptIcon) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    PromptAnswer ask(const std::string&, PromptButtons, PromptIcon) override { return PromptAnswer::No; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
};

constexpr uint8_t kFourAspectsOfNineSteps = 3;
constexpr uint8_t kOpcodeSetOutputs = 13;

}  // namespace

FullBoard makeFullBoard() {
    FullBoard board;
    initialiseStore(board.store);

    // The demo board, read the way the tool reads a board, gives general
    // settings and pin configurations that the board accepts as they are.
    FakeClock clock;
    NoPrompts prompts;
    sim::SimulatedBoardPort port(clock, sim::LineConfig{}, sim::demoBoardMemory());
    Link link(board.store, clock, prompts);
    link.setPort(&port);
    EventControlModel page(board.store);
    BoardSession session{link, page, nullptr, nullptr, {}};
    if (!succeeded(readAll(session))) {
        std::fprintf(stderr, "cannot read the demo board\n");
        // Ends the program, so no caller measures a half-read board.
        std::exit(1);
    }
    // The read leaves the enable map in the page, not in the store, so it is copied out before
    // page goes.
    board.enableMap = page.enableMap();

    // The values vary with pin, aspect and step, so most mix-ups show in a comparison. Pin 5,
    // aspect 2, step 7 gets fade 1, offset 7, par1 14 and par2 2; the pin's initAspect is 2.
    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& pin = board.store.pins[std::size_t(p)];
        pin.aspectConfig = kFourAspectsOfNineSteps;
        pin.initAspect = uint8_t(1 + p % 4);
        for (int a = 0; a < 4; ++a) {
            for (int s = 0; s < 9; ++s) {
                AspectStep& step = pin.aspects[std::size_t(a)].steps[std::size_t(s)];
                step.opcode = kOpcodeSetOutputs;
                step.fade = uint8_t(s % 2);
                step.offset = uint8_t(s);
                step.par1 = uint8_t((p + a + s) % 64);
                step.par2 = uint8_t(a);
                step.par3 = 0;
            }
        }
        EventControlEntry& ev = board.store.eventControl[std::size_t(p)];
        for (int e = 0; e < kEventInputs; ++e) {
            ev.eventOn[std::size_t(e)] = int16_t(e);
            ev.eventOff[std::size_t(e)] = int16_t((p + e) % 4);
        }
    }
    return board;
}

// The enable map is outside the store, so callers compare it themselves.
bool sameBoardContent(const ConfigurationStore& a, const ConfigurationStore& b) {
    for (int p = 0; p < kPinCount; ++p)
        if (!(a.pins[std::size_t(p)] == b.pins[std::size_t(p)]) ||
            !(a.eventControl[std::size_t(p)] == b.eventControl[std::size_t(p)]))
            return false;
    return a.general == b.general;
}

}  // namespace tarvex::bench
