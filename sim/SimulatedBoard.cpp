/*
 * Plays one board on the tool's line, from raw bytes up to configuration memory and outputs.
 * feed() collects bytes into frames; a frame with a valid check byte goes either to handlePellam()
 * or through completeRequest() to execute(), whose result is queued as a reply frame until
 * takeReplies() collects it. handleRequest() reaches the same execute() with an already decoded
 * request, so both routes act on the same memory, outputs and feedback queue. m_memory holds the
 * configuration and survives a reset, while m_outputs is live state that powerUp() rebuilds from
 * it. Input events may change outputs and queue reports, which leave one at a time as answers to
 * requests with an empty payload.
 */
#include "SimulatedBoard.h"

#include "EraseGuard.h"

#include <algorithm>

namespace tarvex::sim {

namespace {

// feed() compares this with its window of the latest bytes using ==, so m_recent must keep the
// same length and element type.
constexpr std::array<uint8_t, 9> kSyncBurst = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA};

// First payload byte of a request. Payload bytes carry seven bits, so a code must stay below 128.
// Each read code is its write code plus 16, for example 99 and 115 for a step.
enum Command : uint8_t {
    kImmediate = 0,
    kSetPinConfig = 65,
    kGetPinConfig = 81,
    kWriteGeneral = 96,
    kWritePinConfig = 97,
    kWriteAspectConfig = 98,
    kWriteStep = 99,
    kWriteInitEventOn = 100,
    kWriteEventOff = 101,
    kWritePinAddressConfig = 102,
    kReadGeneral = 112,
    kReadPinConfig = 113,
    kReadAspectConfig = 114,
    kReadStep = 115,
    kReadInitEventOn = 116,
    kReadEventOff = 117,
    kReadPinAddressConfig = 118,
};

// Configuration bytes (type included) the board expects for a type.
int pinConfigLength(uint8_t type) {
    // The default covers type 0 and unknown types alike, so a length of 1 does not prove that a
    // type is known; writePinConfig() makes that extra test.
    switch (type) {
    case 1: return 12;
    case 2:
    case 3: return 6;
    case 4:
    case 5: return 5;
    default: return 1;
    }
}

// The high four bits must be 7 and the low four hold the aspect, with 15 for none: 0x73 gives 3,
// while 0x7F and 0x23 both give -1, meaning no aspect.
int initAspectOf(uint8_t initByte) {
    if ((initByte >> 4) != 7 || (initByte & 15) == 15) return -1;
    return initByte & 15;
}

std::string num(int v) { return std::to_string(v); }

}  // namespace

SimulatedBoard::SimulatedBoard(int moduleAddress, BoardMemory memory)
    : m_module(moduleAddress), m_memory(std::move(memory)) {
    // Must run after m_memory is in place, because the initial aspects come from it.
    powerUp();
}

// Resets outputs only. Configuration memory, input levels, the event counter and queued feedback
// keep their values.
void SimulatedBoard::powerUp() {
    for (int p = 0; p < kPinCount; ++p) {
        // Replacing the whole struct also clears level, servo position, lamp test and the dynamic
        // flag left from before the reset.
        m_outputs[p] = OutputState{};
        m_outputs[p].aspect = initAspectOf(m_memory.pins[p].initByte);
    }
}

void SimulatedBoard::notify(Direction d, FrameKind k, std::span<const uint8_t> bytes,
                            const std::string& note) {
    if (m_observer) m_observer(d, k, bytes, note);
}

void SimulatedBoard::event(const std::string& note) { notify(Direction::Board, FrameKind::Event, {}, note); }

// Swapping empties the queue while handing it over, so a reply is delivered once.
std::vector<std::vector<uint8_t>> SimulatedBoard::takeReplies() {
    std::vector<std::vector<uint8_t>> out;
    out.swap(m_replies);
    return out;
}

void SimulatedBoard::feed(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) feed(b);
}

// A start byte has bit 7 clear and the bytes after it have it set, so a receiver can find the next
// frame even after losing part of one. The parser goes from Idle to Header on a start byte, to
// Body once the header has told the length, and back to Idle when m_remaining reaches zero.
void SimulatedBoard::feed(uint8_t byte) {
    // The burst is recognised as a whole whatever state the parser is in: its
    // first bytes look like start bytes and would otherwise open a frame.
    std::copy(m_recent.begin() + 1, m_recent.end(), m_recent.begin());
    m_recent.back() = byte;
    // Counting up to nine keeps old window contents from completing a match: after a burst, nine
    // new bytes must arrive before the next can be recognised.
    m_recentCount = std::min<std::size_t>(m_recentCount + 1, m_recent.size());
    if (m_recentCount == m_recent.size() && m_recent == kSyncBurst) {
        notify(Direction::FromTool, FrameKind::Sync, kSyncBurst, "synchronisation burst");
        // The burst has itself opened a frame by now: its last 0x00 was taken as a start byte and
        // the first 0xFF as a header asking for 1 + 15 + 1 = 17 more bytes. Going back to Idle
        // discards it.
        m_state = ParseState::Idle;
        m_frame.clear();
        m_recentCount = 0;
        m_justSynced = true;
        return;
    }

    if (byte < 0x80) {  // a start byte abandons whatever frame was open
        m_frame.assign(1, byte);
        m_state = ParseState::Header;
        return;
    }
    if (m_state == ParseState::Idle) return;  // line noise between frames
    m_frame.push_back(byte);
    if (m_state == ParseState::Header) {
        // Board requests always have bit 6 of the header set; a Pellam
        // message carries its command byte there, and Pellam commands are small.
        m_pellamFrame = (byte & 0x40) == 0;
        // Bytes still to come, check byte included. A Pellam message needs output, parameter and
        // check. A request needs the optional eXtended address, the payload and the check: header
        // 0xF2 has bit 4 set and a count of 2, giving 1 + 2 + 1 = 4.
        m_remaining = m_pellamFrame ? 3 : ((byte & 0x10) ? 1 : 0) + (byte & 0x0F) + 1;
        m_state = ParseState::Body;
        return;
    }
    if (--m_remaining == 0) {
        m_state = ParseState::Idle;
        completeFrame();
    }
}

void SimulatedBoard::completeFrame() {
    // A damaged frame leaves m_justSynced set, so the empty Pellam message is still recognised if
    // it arrives intact afterwards.
    if (!sevenBitSumValid(m_frame)) {
        notify(Direction::FromTool, FrameKind::BadCheck, m_frame, "check byte wrong, frame ignored");
        return;
    }
    if (m_pellamFrame)
        completePellam();
    else
        completeRequest();
    // Cleared only after the handlers ran, since completePellam() reads it. Any valid frame clears
    // it, even one for another module, so the special case covers just the first valid frame after
    // a burst.
    m_justSynced = false;
}

void SimulatedBoard::completePellam() {
    const uint8_t a = m_frame[0], c = m_frame[1] & 0x7F, o = m_frame[2] & 0x7F, p = m_frame[3] & 0x7F;
    // The tool follows the burst with an all-zero Pellam message to the
    // board's address instead of a reset frame; it must not set pin 0.
    if (m_justSynced && c == 0 && o == 0 && p == 0) {
        notify(Direction::FromTool, FrameKind::Reset, m_frame, "empty Pellam message after the burst");
        return;
    }
    notify(Direction::FromTool, FrameKind::Pellam, m_frame,
           "module " + num(a >> 2) + " command " + num(c) + " output " + num(o) + " parameter " + num(p));
    handlePellam(a, c, o, p);
}

// The start byte holds the sequence bit (0x40), the module number and, in its low two bits, the
// value 3 that marks a board address: 0x17 is module 5. In the header, 0x20 asks for a reply, 0x10
// announces an eXtended address and the low four bits count the payload.
void SimulatedBoard::completeRequest() {
    const uint8_t first = m_frame[0];
    const uint8_t header = m_frame[1] & 0x7F;
    const uint8_t sequence = first & 0x40;
    const uint8_t address = first & 0x3F;
    BoardRequest request;
    request.module = address >> 2;
    request.wantsReply = header & 0x20;
    std::size_t at = 2;
    if (header & 0x10) request.extendedAddress = uint8_t(m_frame[at++] & 0x7F);
    // No bounds check is needed: feed() sized the frame from these same header bits. The payload
    // starts at index 2, or at 3 after an eXtended address.
    for (int i = 0; i < (header & 0x0F); ++i) request.payload.push_back(m_frame[at++] & 0x7F);

    std::string why;
    // The low bits are tested first, so why stays empty for a foreign kind of address and the
    // general note is used.
    if ((address & 3) != 3 || !accepts(request, &why)) {
        notify(Direction::FromTool, FrameKind::Ignored, m_frame, why.empty() ? "not a board address" : why);
        return;
    }
    // Handled before m_lastPayload is touched, so a reset does not take part in the comparison
    // with the request before.
    if (request.payload.empty() && !request.wantsReply) {
        notify(Direction::FromTool, FrameKind::Reset, m_frame,
               sequence ? "empty request without reply" : "reset frame");
        return;
    }
    // A repeat is only noted, not suppressed. It runs again, so a second feedback poll takes the
    // next report from the queue.
    const bool same = request.payload == m_lastPayload;
    m_lastPayload = request.payload;
    notify(Direction::FromTool, FrameKind::Request, m_frame,
           describe(request.payload) + (request.wantsReply ? "" : " (no reply asked)") +
               (same ? " (same as the request before)" : ""));

    // Runs before the reply test, because a write sent without asking for a reply must still take
    // effect.
    std::vector<uint8_t> data = execute(request.payload);
    if (!request.wantsReply) return;
    BoardReply reply{request.extendedAddress, std::move(data)};
    // The reply reuses the request's start byte, sequence bit included. The bytes after it get bit
    // 7 set so that none can be taken for a start byte.
    std::vector<uint8_t> frame{first, uint8_t(0x80 | reply.header())};
    if (reply.extendedAddress) frame.push_back(uint8_t(0x80 | *reply.extendedAddress));
    for (uint8_t d : reply.data) frame.push_back(uint8_t(0x80 | d));
    appendCheckByte(frame);
    m_replies.push_back(std::move(frame));
}

// A request without an eXtended address is accepted by any board with the right module number. The
// reason for a refusal is written only if why is given.
bool SimulatedBoard::accepts(const BoardRequest& request, std::string* why) const {
    if (request.module != m_module) {
        if (why) *why = "for module " + num(request.module);
        return false;
    }
    // With eXtended addressing several boards share one module address; each
    // answers only to its own eXtended address.
    if (request.extendedAddress && *request.extendedAddress != m_memory.moduleExtendedAddress()) {
        if (why) *why = "for eXtended address " + num(*request.extendedAddress);
        return false;
    }
    return true;
}

// Entry for requests that did not arrive as bytes. It applies the same address rules but does no
// framing, and it neither reads nor updates m_lastPayload.
std::optional<BoardReply> SimulatedBoard::handleRequest(const BoardRequest& request) {
    std::string why;
    if (!accepts(request, &why)) {
        event("request " + why + " ignored");
        return std::nullopt;
    }
    if (request.payload.empty() && !request.wantsReply) return std::nullopt;  // nothing to report to
    std::vector<uint8_t> data = execute(request.payload);
    if (!request.wantsReply) return std::nullopt;
    return BoardReply{request.extendedAddress, std::move(data)};
}

// Returns the reply data: what a read asked for, or for a write the command
// and item or pin it acknowledges.
std::vector<uint8_t> SimulatedBoard::execute(const std::vector<uint8_t>& p) {
    if (p.empty()) return nextFeedback();
    const uint8_t command = p[0];
    // Taken before the command runs, so a refused write is acknowledged just like an accepted one
    // and the refusal shows only as an event. The min covers a payload of a single byte.
    std::vector<uint8_t> ack(p.begin(), p.begin() + std::min<std::size_t>(2, p.size()));
    // Tested before the switch, so a code in this set is treated as unknown even if it is
    // implemented below.
    if (m_unknownCommands.count(command)) {
        event("unknown command " + num(command) + " ignored");
        return ack;
    }
    switch (command) {
    case kReadGeneral: return readGeneral(p);
    case kReadPinConfig:
    case kGetPinConfig:
    case kReadAspectConfig:
    case kReadStep:
    case kReadInitEventOn:
    case kReadEventOff:
    case kReadPinAddressConfig: return readPin(p);
    case kWriteGeneral: writeGeneral(p); return ack;
    case kWritePinConfig:
    case kSetPinConfig: writePinConfig(p); return ack;
    case kWriteAspectConfig:
    case kWriteStep:
    case kWriteInitEventOn:
    case kWriteEventOff:
    case kWritePinAddressConfig: writePin(p); return ack;
    case kImmediate: immediate(p); return ack;
    default:
        event("unknown command " + num(command) + " ignored");
        return ack;
    }
}

std::vector<uint8_t> SimulatedBoard::readGeneral(const std::vector<uint8_t>& p) {
    std::vector<uint8_t> out(p.begin(), p.begin() + std::min<std::size_t>(2, p.size()));
    if (p.size() != 2) return out;
    const int item = p[1];
    // An item number can be as high as 127, so this test must come before the lookup.
    if (!generalItemLength(item)) return out;  // no such item: the echo alone
    const auto& bytes = m_memory.general[item];
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

void SimulatedBoard::writeGeneral(const std::vector<uint8_t>& p) {
    if (p.size() < 2) {
        event("write general without item ignored");
        return;
    }
    const int item = p[1];
    const std::size_t count = p.size() - 2;
    // The version item cannot be overwritten: a write to it is the erase command, accepted only
    // with the exact guard bytes.
    if (item == kItemVersion) {
        // The size is compared first because std::equal takes its length from the payload and
        // would run past the guard array on a longer one.
        if (count == kEraseGuardBytes.size() && std::equal(p.begin() + 2, p.end(), kEraseGuardBytes.begin()))
            erase();
        else
            event("erase refused: guard bytes missing or wrong");
        return;
    }
    const auto length = generalItemLength(item);
    // The ID string may be shorter than its limit, even empty; other items must have exactly their
    // length.
    const bool fits = length && (item == kItemIdString ? count <= std::size_t(*length) : count == std::size_t(*length));
    if (!fits) {
        event("write general item " + num(item) + " with " + num(int(count)) + " bytes refused");
        return;
    }
    // assign replaces the old contents entirely, so a shorter ID string leaves no tail of the
    // previous one.
    m_memory.general[item].assign(p.begin() + 2, p.end());
}

std::vector<uint8_t> SimulatedBoard::readPin(const std::vector<uint8_t>& p) {
    const uint8_t command = p[0];
    std::vector<uint8_t> out(p.begin(), p.begin() + std::min<std::size_t>(2, p.size()));
    const std::size_t wantSize = command == kReadStep ? 4 : 2;
    // A request of the wrong size or for a pin out of range gets the echo of command and pin
    // alone, with no event.
    if (p.size() != wantSize || p[1] >= kPinCount) return out;
    const PinMemory& pin = m_memory.pins[p[1]];
    switch (command) {
    case kReadPinConfig: out.insert(out.end(), pin.permanentConfig.begin(), pin.permanentConfig.end()); break;
    case kGetPinConfig: out.insert(out.end(), pin.activeConfig.begin(), pin.activeConfig.end()); break;
    case kReadAspectConfig: out.push_back(pin.aspectConfig); break;
    case kReadStep: {
        const int a = p[2], s = p[3];
        // Leaves the reply at the two-byte echo. Aspect and step are appended only once both are
        // known to be in range.
        if (a >= kAspectCount || s >= kStepCount) break;
        out.push_back(uint8_t(a));
        out.push_back(uint8_t(s));
        const StepBytes& step = pin.steps[a][s];
        out.insert(out.end(), step.begin(), step.end());
        break;
    }
    // One read returns both things that kWriteInitEventOn stores separately, the initial aspect
    // byte first.
    case kReadInitEventOn:
        out.push_back(pin.initByte);
        out.insert(out.end(), pin.eventOn.begin(), pin.eventOn.end());
        break;
    case kReadEventOff: out.insert(out.end(), pin.eventOff.begin(), pin.eventOff.end()); break;
    case kReadPinAddressConfig: out.insert(out.end(), pin.addressConfig.begin(), pin.addressConfig.end()); break;
    default: break;
    }
    return out;
}

// Each case checks the exact size before it stores, so a refused write changes nothing. A new
// initial aspect only reaches the output at the next powerUp().
void SimulatedBoard::writePin(const std::vector<uint8_t>& p) {
    const uint8_t command = p[0];
    auto refuse = [&] { event(describe(p) + ": " + num(int(p.size())) + " bytes refused"); };
    if (p.size() < 2 || p[1] >= kPinCount) return refuse();
    PinMemory& pin = m_memory.pins[p[1]];
    switch (command) {
    case kWriteAspectConfig:
        if (p.size() != 3) return refuse();
        pin.aspectConfig = p[2];
        break;
    case kWriteStep:
        // Nine bytes are command, pin, aspect and step followed by the five bytes of the step
        // itself.
        if (p.size() != 9 || p[2] >= kAspectCount || p[3] >= kStepCount) return refuse();
        std::copy(p.begin() + 4, p.end(), pin.steps[p[2]][p[3]].begin());
        break;
    case kWriteInitEventOn:
        // One command, two meanings, told apart by size: three bytes carry
        // the initial aspect, six the Event-On bytes of the four inputs.
        if (p.size() == 3)
            pin.initByte = p[2];
        else if (p.size() == 6)
            std::copy(p.begin() + 2, p.end(), pin.eventOn.begin());
        else
            return refuse();
        break;
    case kWriteEventOff:
        if (p.size() != 6) return refuse();
        std::copy(p.begin() + 2, p.end(), pin.eventOff.begin());
        break;
    case kWritePinAddressConfig:
        if (p.size() != 5) return refuse();
        std::copy(p.begin() + 2, p.end(), pin.addressConfig.begin());
        break;
    default: break;
    }
}

void SimulatedBoard::writePinConfig(const std::vector<uint8_t>& p) {
    // The size test comes first because p[1] and p[2] are read after it. The type byte counts
    // towards the length: type 2 needs 6 configuration bytes, so 8 with command and pin. Where the
    // length is 1, only type 0 passes, which shuts out unknown types.
    const bool ok = p.size() >= 3 && p[1] < kPinCount &&
                    int(p.size()) - 2 == pinConfigLength(p[2]) &&
                    (pinConfigLength(p[2]) != 1 || p[2] == 0);
    if (!ok) {
        event(describe(p) + ": " + num(int(p.size())) + " bytes refused");
        return;
    }
    PinMemory& pin = m_memory.pins[p[1]];
    std::vector<uint8_t> block(p.begin() + 2, p.end());
    // A permanent write also takes effect at once.
    if (p[0] == kWritePinConfig) pin.permanentConfig = block;
    // Moved last, since a permanent write has to copy the block first.
    pin.activeConfig = std::move(block);
}

void SimulatedBoard::immediate(const std::vector<uint8_t>& p) {
    if (p.size() != 4) {
        event("immediate command with " + num(int(p.size())) + " bytes ignored");
        return;
    }
    const int sub = p[1], target = p[2], value = p[3];
    auto pinOk = [&] {
        if (target < kPinCount) return true;
        event("immediate command " + num(sub) + " for pin " + num(target) + " ignored");
        return false;
    };
    switch (sub) {
    case 0:
        if (pinOk()) setAspect(target, value, "set aspect");
        break;
    case 1:
        // Here target is an index into the address map and not a pin number, so the lookup takes
        // the place of pinOk().
        if (auto pin = pinOfAddressIndex(target))
            setAspect(*pin, value, "set aspect at address-map output " + num(target));
        else
            event("address-map output " + num(target) + " not assigned, ignored");
        break;
    // The dynamic variant of a subcommand is its plain code plus 16: 38 and 54 for level, 39 and
    // 55 for servo position.
    case 38:
    case 54:
        if (!pinOk()) break;
        m_outputs[target].level = value;
        m_outputs[target].dynamic = sub == 54;
        event("pin " + num(target) + " level " + num(value) + (sub == 54 ? " (dynamic)" : ""));
        break;
    case 39:
    case 55:
        if (!pinOk()) break;
        // Positions travel as unsigned seven-bit values with the centre at 64, so 0 to 127 becomes
        // -64 to 63.
        m_outputs[target].position = value - 64;
        m_outputs[target].dynamic = sub == 55;
        event("pin " + num(target) + " servo position " + num(value - 64) + (sub == 55 ? " (dynamic)" : ""));
        break;
    default: event("unknown immediate command " + num(sub) + " ignored"); break;
    }
}

// Callers must have checked the pin. Setting an aspect ends a lamp test but leaves level and
// position as they were.
void SimulatedBoard::setAspect(int pin, int aspect, const std::string& how) {
    m_outputs[pin].aspect = aspect;
    m_outputs[pin].lampTest = false;
    event("pin " + num(pin) + " aspect " + num(aspect) + " (" + how + ")");
}

// Pins occupy consecutive runs of the address map, as long as their address counts. With counts 2,
// 0 and 3, pin 0 has indexes 0 and 1, pin 1 has none and pin 2 has 2 to 4, so index 3 gives pin 2.
// Changing one pin's count therefore shifts the pins after it.
std::optional<int> SimulatedBoard::pinOfAddressIndex(int index) const {
    int first = 0;
    for (int p = 0; p < kPinCount; ++p) {
        const int count = m_memory.pellamAddressCount(p);
        if (index >= first && index < first + count) return p;
        first += count;
    }
    return std::nullopt;
}

void SimulatedBoard::handlePellam(uint8_t addressByte, uint8_t command, uint8_t output, uint8_t parameter) {
    const int module = addressByte >> 2;
    const bool ownModule = (addressByte & 3) == 3 && module == m_module;
    // Fixed positions are read from this item, which relies on writeGeneral() refusing any other
    // length for it.
    const auto& pellam = m_memory.general[kItemPellam];
    const bool flex = pellam[0] != 0;
    // With flex addressing the board's outputs sit at Pellam address
    // 4 x PellamAddress onwards, whichever module number that falls in.
    if (flex && command == 1) {
        // Each module number spans 32 outputs. For module 2, output 5 and a PellamAddress of 16
        // this gives 64 + 5 - 64 = 5, the sixth output in the address map.
        const int index = 32 * module + output - 4 * pellam[1];
        if (index >= 0) {
            if (auto pin = pinOfAddressIndex(index)) {
                setAspect(*pin, parameter, "Pellam, flex address " + num(32 * module + output));
                return;
            }
        }
        // A flex miss is not final for the board's own module: it goes on to command 1 below,
        // where the output number itself is the index.
        if (!ownModule) return;
    }
    if (!ownModule) return;
    switch (command) {
    case 0:
        if (output < kPinCount) setAspect(output, parameter, "Pellam");
        break;
    case 1:
        if (auto pin = pinOfAddressIndex(output))
            setAspect(*pin, parameter, "Pellam, address-map output " + num(output));
        else
            event("Pellam address-map output " + num(output) + " not assigned, ignored");
        break;
    case 2:
        powerUp();
        event("Pellam reset: outputs back to their initial aspects");
        break;
    case 8:
        if (output >= kPinCount) break;
        // -1 is the same "no aspect" value that initAspectOf() returns.
        m_outputs[output].aspect = -1;
        m_outputs[output].level = 0;
        m_outputs[output].lampTest = false;
        event("pin " + num(output) + " off (Pellam)");
        break;
    case 10:
        if (output >= kPinCount) break;
        // The aspect is kept during the test, and the next setAspect() for the pin clears the
        // flag.
        m_outputs[output].lampTest = true;
        event("pin " + num(output) + " lamp test " + num(parameter) + " (Pellam)");
        break;
    default: event("Pellam command " + num(command) + " ignored"); break;
    }
}

void SimulatedBoard::injectInputEvent(int input, bool on) {
    if (input < 0 || input > 3) return;
    m_inputs[input] = on;
    event("input " + num(input) + (on ? " on" : " off"));
    for (int p = 0; p < kPinCount; ++p) {
        const uint8_t b = on ? m_memory.pins[p].eventOn[input] : m_memory.pins[p].eventOff[input];
        // The high four bits must name this input and the low four give the aspect, with 15 for
        // none. For input 2, 0x25 sets aspect 5, while 0x2F and 0x15 do nothing.
        if ((b >> 4) == input && (b & 15) != 15) setAspect(p, b & 15, "event action of input " + num(input));
    }
    // Wraps from 127 to 0 so that the count fits a seven-bit data byte.
    m_eventCount = (m_eventCount + 1) % 128;
    // The leading 1 tells an event report from the input mask, which nextFeedback() sends with a
    // leading 0.
    m_feedback.push_back({1, uint8_t(input), uint8_t(on ? 1 : 0), uint8_t(m_eventCount)});
}

void SimulatedBoard::injectFeedback(std::vector<uint8_t> data) {
    // A reply frame holds at most 15 data bytes of seven bits each.
    if (data.size() > 15) data.resize(15);
    for (uint8_t& b : data) b &= 0x7F;
    m_feedback.push_back(std::move(data));
}

// A queued report, or when nothing happened the input levels as a mask.
std::vector<uint8_t> SimulatedBoard::nextFeedback() {
    // Reports leave oldest first, one per poll, so the current levels are not sent until the queue
    // is empty.
    if (!m_feedback.empty()) {
        std::vector<uint8_t> r = m_feedback.front();
        m_feedback.pop_front();
        return r;
    }
    uint8_t mask = 0;
    // Input i sets bit i: with inputs 0 and 2 on the mask is 5.
    for (int i = 0; i < 4; ++i) mask |= uint8_t(m_inputs[i] ? 1 << i : 0);
    return {0, mask, 0, 0};
}

void SimulatedBoard::erase() {
    // Must be a copy, not a reference, because the next line replaces the memory it comes from.
    const auto version = m_memory.general[kItemVersion];
    m_memory = BoardMemory::factoryDefaults();
    m_memory.general[kItemVersion] = version;
    // Runs after the defaults are in place so that the outputs take their initial aspects from
    // them. Input levels and queued feedback are left alone.
    powerUp();
    event("configuration memory erased, factory defaults restored");
}

// Called before a payload has been checked and also for refused ones, so it names what was asked
// for, not what was done: an erase with wrong guard bytes is still called "erase".
std::string SimulatedBoard::describe(std::span<const uint8_t> p) {
    if (p.empty()) return "feedback poll";
    const int c = p[0];
    // Bytes missing from a short payload show as "?" instead of being read past the end.
    auto at = [&](std::size_t i) { return i < p.size() ? num(p[i]) : std::string("?"); };
    const std::string pin = " pin " + at(1);
    switch (c) {
    case kImmediate: return "immediate " + at(1) + " target " + at(2) + " value " + at(3);
    case kSetPinConfig: return "set active pin configuration" + pin;
    case kGetPinConfig: return "get active pin configuration" + pin;
    case kWriteGeneral: return (p.size() > 1 && p[1] == 0) ? "erase" : "write general item " + at(1);
    case kWritePinConfig: return "write pin configuration" + pin;
    case kWriteAspectConfig: return "write aspect configuration" + pin;
    case kWriteStep: return "write step" + pin + " aspect " + at(2) + " step " + at(3);
    case kWriteInitEventOn: return (p.size() == 3 ? "write initial aspect" : "write Event-On") + pin;
    case kWriteEventOff: return "write Event-Off" + pin;
    case kWritePinAddressConfig: return "write address configuration" + pin;
    case kReadGeneral: return "read general item " + at(1);
    case kReadPinConfig: return "read pin configuration" + pin;
    case kReadAspectConfig: return "read aspect configuration" + pin;
    case kReadStep: return "read step" + pin + " aspect " + at(2) + " step " + at(3);
    case kReadInitEventOn: return "read initial aspect and Event-On" + pin;
    case kReadEventOff: return "read Event-Off" + pin;
    case kReadPinAddressConfig: return "read address configuration" + pin;
    default: return "command " + num(c);
    }
}

}  // namespace tarvex::sim
