/*
 * Moves pin records between the store and the board, one request at a time. The functions in body
 * do the exchanges and return a plain bool; the public functions of the same names run them
 * through asRead or asWrite to get an Outcome, and some add a stop notice and progress. Bodies
 * call other bodies, so a whole-board run is wrapped once and not once per pin. A reply stays in
 * the link state only until the next one overwrites it, so it is checked and used before another
 * request goes out.
 */
#include "PinTransactions.h"

#include "AddressAllocation.h"
#include "BoardExchange.h"
#include "OperationMessages.h"
#include "Transaction.h"
#include "PinEventMessages.h"
#include "ProgressCounter.h"
#include "WritePrecheck.h"

#include <string>
#include <vector>

namespace tarvex {

using namespace wire;

namespace {

bool validPin(int pin) { return pin >= 0 && pin < kPinCount; }

PinRecord& record(BoardSession& s, int pin) { return s.store().pins[static_cast<std::size_t>(pin)]; }

void tell(BoardSession& s, const std::string& text) { s.prompts().inform(text, PromptIcon::None); }

// Reads the three address-configuration bytes of pin; false (with the
// message for a malformed reply) when they could not be had.
bool readAddressConfig(BoardSession& s, int pin) {
    if (!sendRead(s, {kCmdReadPinAddressConfig, pin})) return false;
    if (!ReplyView(s.link.state()).matches(kPinAddressConfigReplyCount, kCmdReadPinAddressConfig, pin)) {
        tell(s, msg::kPinAddressConfigInvalid);
        return false;
    }
    // The three bytes remain in the link state; the caller reads them through its own ReplyView
    // before sending anything else.
    return true;
}

}  // namespace

// The transactions as they run; the public functions below tell how they ended.
namespace body {
// Declared ahead so that the bodies can call each other in any order. Their calls spell out
// body::, because argument-dependent lookup could otherwise also find the public function with the
// same name and parameters.
bool readPinAspects(BoardSession& s, int pin);
bool readPinConfig(BoardSession& s, PinConfigSet set, int pin);
bool readOnePin(BoardSession& s, int pin);
bool readEveryPin(BoardSession& s, ProgressCounter& progress);
bool readDevicePins(BoardSession& s, int pin);
bool writePinAspects(BoardSession& s, int pin);
bool writeAspect(BoardSession& s, int pin, int aspect);
bool writePinConfig(BoardSession& s, PinConfigSet set, int pin);
bool writeOnePin(BoardSession& s, int pin);
bool writeEveryPin(BoardSession& s, ProgressCounter& progress);
bool writeDevicePins(BoardSession& s, int pin);


// Reads the shape first, then the steps, the initial aspect and the address bytes. Fields are
// stored as their replies arrive, so an early return leaves the record holding what was read so
// far; this body does not roll it back.
bool readPinAspects(BoardSession& s, int pin) {
    s.link.state().setBidirectional(true);
    if (!validPin(pin)) return false;
    PinRecord& r = record(s, pin);

    if (!sendRead(s, {kCmdReadAspectConfig, pin})) return false;
    {
        ReplyView reply(s.link.state());
        if (!reply.matches(kAspectConfigReplyCount, kCmdReadAspectConfig, pin)) {
            tell(s, msg::kNoValidResponse);
            return false;
        }
        r.aspectConfig = static_cast<uint8_t>(reply.data(0));
    }

    // The shape comes from the byte just received, not the old record, and sets how many requests
    // follow: 4 aspects of 9 steps make 36.
    const AspectShape shape = aspectShapeOf(r.aspectConfig);
    for (int a = 0; a < shape.aspects; ++a) {
        s.detail = opmsg::kAspectDetail + std::to_string(a);
        for (int st = 0; st < shape.steps; ++st) {
            if (!sendRead(s, {kCmdReadStep, pin, a, st})) return false;
            ReplyView reply(s.link.state());
            // The reply repeats the aspect and the step in its first two data bytes. Both are
            // compared, so that a reply for another step cannot be stored in this one.
            if (!reply.matches(kStepReplyCount, kCmdReadStep, pin) || reply.data(0) != a || reply.data(1) != st) {
                tell(s, msg::kNoValidResponse);
                return false;
            }
            r.aspects[static_cast<std::size_t>(a)].steps[static_cast<std::size_t>(st)] =
                decodeStep(reply.data(2), {reply.data(3), reply.data(4), reply.data(5), reply.data(6)});
        }
    }

    // Cleared so that a stop in the requests below is not reported against the last aspect.
    s.detail.clear();
    // A failed exchange still ends the read; only a reply of another form is accepted as having no
    // initial aspect.
    if (!sendRead(s, {kCmdReadInitEventOn, pin})) return false;
    {
        // Boards without an initial aspect answer this request differently;
        // that is not an error, the pin simply has none.
        ReplyView reply(s.link.state());
        std::optional<uint8_t> init;
        if (reply.matches(kInitEventOnReplyCount, kCmdReadInitEventOn, pin)) init = decodeInitByte(reply.data(0));
        r.initAspect = init.value_or(0);
    }

    if (!readAddressConfig(s, pin)) return false;
    ReplyView reply(s.link.state());
    for (int i = 0; i < 3; ++i) {
        // The bytes are applied in turn, and one that is refused ends the read after those before
        // it have taken effect.
        if (!applyAddressByte(r, pin, reply.data(i))) {
            tell(s, msg::kPinAddressConfigInvalid);
            return false;
        }
    }
    return true;
}

bool readPinConfig(BoardSession& s, PinConfigSet set, int pin) {
    s.link.state().setBidirectional(true);
    if (!validPin(pin)) return false;
    if (!sendRead(s, {readPinConfigCommand(set), pin})) return false;
    ReplyView reply(s.link.state());
    // The count includes the command and the pin, so a count of 5 means 3 data bytes; without at
    // least one the reply is refused.
    const int k = reply.count() - 2;
    // Either command code is accepted as the echo, whichever set was requested.
    const bool knownEcho = reply.command() == kCmdGetPinConfig || reply.command() == kCmdReadPinConfig;
    if (k < 1 || !knownEcho || reply.item() != pin) {
        tell(s, msg::kNoValidResponse);
        return false;
    }
    std::vector<int> bytes;
    // Data bytes beyond kPinConfigElements are dropped.
    for (int i = 0; i < k && i < kPinConfigElements; ++i) bytes.push_back(reply.data(i));
    applyPinConfigReply(record(s, pin), set, bytes);
    return true;
}

bool readOnePin(BoardSession& s, int pin) {
    if (!body::readPinAspects(s, pin)) return false;
    // The result is not used: the aspects decide, and a refused configuration reply alone does not
    // make this body return false. stopForCancel has the last word.
    body::readPinConfig(s, PinConfigSet::Permanent, pin);
    return !stopForCancel(s);
}

bool readEveryPin(BoardSession& s, ProgressCounter& progress) {
    for (int p = 0; p < kPinCount; ++p) {
        // Called before the read, so the progress names the pin in work; the first pin that fails
        // ends the loop.
        progress.next(pinProgressName(s, p));
        if (!body::readOnePin(s, p)) return false;
    }
    return true;
}

bool readDevicePins(BoardSession& s, int pin) {
    // Without replies the address requests below would go unanswered and
    // Read Device would end without doing anything or saying why.
    s.link.state().setBidirectional(true);
    if (!validPin(pin)) return false;
    if (!readAddressConfig(s, pin)) return false;
    // Stays -1 unless one of the three bytes is a device pointer. The bytes are recognised by kind
    // and not by position, and the last pointer found counts.
    int head = -1;
    {
        ReplyView reply(s.link.state());
        for (int i = 0; i < 3; ++i) {
            const int b = reply.data(i);
            if (classifyAddressByte(b) == AddressByteKind::DevicePointer) head = devicePointerHead(b, pin);
        }
    }
    if (head < 0) {
        tell(s, msg::kCannotReadDevicePointer + std::to_string(pin + s.store().numberingBase));
        return false;
    }
    // Membership is asked of the board and not taken from the store, so every pin gets an address
    // request and the progress runs over all pins. Pointers are relative, so each is turned into
    // an absolute head before it is compared.
    for (int p = 0; p < kPinCount; ++p) {
        reportPinProgress(s, p, kPinCount, p);
        if (!readAddressConfig(s, p)) return false;
        ReplyView reply(s.link.state());
        // Decided before the pin is read, whose replies overwrite this one;
        // a pin with two bytes naming the head is still read once.
        bool member = false;
        for (int i = 0; i < 3; ++i) {
            const int b = reply.data(i);
            if (classifyAddressByte(b) == AddressByteKind::DevicePointer && devicePointerHead(b, p) == head)
                member = true;
        }
        if (member && !body::readOnePin(s, p)) return false;
    }
    // The last pins need not be members: a cancel during their address
    // request must still end the operation without success.
    if (stopForCancel(s)) return false;
    reportDone(s, kPinCount);
    return true;
}

// Sends the shape, the initial aspect and the address bytes before the steps, with a pause after
// each write. Permission is asked before the first send; a failure after that leaves the earlier
// writes on the board.
bool writePinAspects(BoardSession& s, int pin) {
    if (!validPin(pin)) return false;
    if (!admitWrite(s, WriteScope::pinAspectsOf(pin))) return false;
    PinRecord& r = record(s, pin);
    if (!sendWrite(s, {kCmdWriteAspectConfig, pin, r.aspectConfig})) return false;
    pauseAfterWrite(s);
    if (!sendWrite(s, {kCmdWriteInitEventOn, pin, encodeInitByte(r.initAspect)})) return false;
    pauseAfterWrite(s);
    if (!sendWrite(s, {kCmdWritePinAddressConfig, pin, encodeDccAddressByte(r), encodePellamAddressByte(r),
                       encodeDevicePointerByte(r.devicePointer)}))
        return false;
    pauseAfterWrite(s);
    const AspectShape shape = aspectShapeOf(r.aspectConfig);
    for (int a = 0; a < shape.aspects; ++a) {
        if (!body::writeAspect(s, pin, a)) return false;
    }
    return true;
}

bool writeAspect(BoardSession& s, int pin, int aspect) {
    // The aspect is limited by the size of the record's array, while the number of steps sent
    // comes from the pin's shape.
    if (!validPin(pin) || aspect < 0 || aspect >= kAspectEntries) return false;
    if (!admitWrite(s, WriteScope::oneAspect(pin, aspect))) return false;
    const PinRecord& r = record(s, pin);
    const AspectShape shape = aspectShapeOf(r.aspectConfig);
    for (int st = 0; st < shape.steps; ++st) {
        const AspectStep& step = r.aspects[static_cast<std::size_t>(aspect)].steps[static_cast<std::size_t>(st)];
        const std::array<int, 4> w = encodeStepParameters(step);
        // After the pin the order matches what readPinAspects decodes: aspect, step, opcode, then
        // four parameters.
        if (!sendWrite(s, {kCmdWriteStep, pin, aspect, st, encodeOpcodeByte(step), w[0], w[1], w[2], w[3]}))
            return false;
        pauseAfterWrite(s);
    }
    // With a shape of no steps nothing was sent, and that does not count as written.
    return shape.steps > 0;
}

bool writePinConfig(BoardSession& s, PinConfigSet set, int pin) {
    if (!validPin(pin)) return false;
    PinRecord& r = record(s, pin);
    // Works on the store's own record and not on a copy, so the reduced flags stay there even if
    // the send fails.
    reduceServoFlagsBeforeSend(r);
    std::vector<int> payload = {writePinConfigCommand(set), pin};
    for (int b : encodePinConfigBlock(r, set)) payload.push_back(b);
    return sendWrite(s, payload);
}

bool writeOnePin(BoardSession& s, int pin) {
    if (!admitWrite(s, WriteScope::onePin(pin))) return false;
    if (!body::writePinAspects(s, pin)) return false;
    // As in the read, the result is left unused, and only the aspects and a cancel decide the
    // return value.
    body::writePinConfig(s, PinConfigSet::Permanent, pin);
    return !stopForCancel(s);
}

bool writeEveryPin(BoardSession& s, ProgressCounter& progress) {
    // Asked for all pins at once, so a refusal comes before the first pin and not halfway through
    // the board.
    if (!admitWrite(s, WriteScope::everyPin())) return false;
    for (int p = 0; p < kPinCount; ++p) {
        progress.next(pinProgressName(s, p));
        if (!body::writeOnePin(s, p)) return false;
    }
    return true;
}

bool writeDevicePins(BoardSession& s, int pin) {
    if (!validPin(pin)) return false;
    const auto& pins = s.store().pins;
    // Pin plus pointer gives the absolute head, which all members share. With pointers 0, -1 and
    // -2 on pins 4, 5 and 6, each sum is 4, so writing from any of them sends all three; pin 7
    // with pointer 0 gives 7 and is left out.
    const int head = pin + pins[static_cast<std::size_t>(pin)].devicePointer;
    std::vector<int> members;
    for (int p = 0; p < kPinCount; ++p) {
        if (p + pins[static_cast<std::size_t>(p)].devicePointer == head) members.push_back(p);
    }
    WriteScope scope;
    // The members' scopes are joined so that the whole device is admitted or refused in one step.
    for (int p : members) scope = unite(scope, WriteScope::onePin(p));
    if (!admitWrite(s, scope)) return false;
    // Progress counts members only, because the store already tells which pins belong.
    const int total = static_cast<int>(members.size());
    for (int i = 0; i < total; ++i) {
        reportPinProgress(s, i, total, members[static_cast<std::size_t>(i)]);
        if (!body::writeOnePin(s, members[static_cast<std::size_t>(i)])) return false;
    }
    reportDone(s, total);
    return true;
}

}  // namespace body

Outcome readPinAspects(BoardSession& s, int pin) { return asRead(s, [&] { return body::readPinAspects(s, pin); }); }

Outcome readPinConfig(BoardSession& s, PinConfigSet set, int pin) {
    return asRead(s, [&] { return body::readPinConfig(s, set, pin); });
}

Outcome readOnePin(BoardSession& s, int pin) {
    const ReadStopNotice notice(s, opmsg::kReadPinCaption);
    // Set before the first request so that a stop has an item to name; an invalid pin has no name
    // to show and fails in the body.
    if (validPin(pin)) s.position = pinProgressName(s, pin);
    return notice(asRead(s, [&] { return body::readOnePin(s, pin); }));
}

// For a caller that owns the counter: finishing it and giving the stop notice are left to that
// caller.
Outcome readEveryPin(BoardSession& s, ProgressCounter& progress) {
    return asRead(s, [&] { return body::readEveryPin(s, progress); });
}

Outcome readEveryPin(BoardSession& s) {
    const ReadStopNotice notice(s, opmsg::kReadAllDevicesCaption);
    ProgressCounter progress(s, kPinCount);
    // The second argument selects the overload above, so this is not a recursion.
    const Outcome o = readEveryPin(s, progress);
    if (o == Outcome::Done) progress.finish();
    return notice(o);
}

Outcome readDevicePins(BoardSession& s, int pin) {
    const ReadStopNotice notice(s, opmsg::kReadDeviceCaption);
    // The first address request goes out before the loop reports a pin, so the position is set
    // here.
    if (validPin(pin)) s.position = pinProgressName(s, pin);
    return notice(asRead(s, [&] { return body::readDevicePins(s, pin); }));
}

Outcome writePinAspects(BoardSession& s, int pin) {
    return asWrite(s, [&] { return body::writePinAspects(s, pin); });
}

Outcome writeAspect(BoardSession& s, int pin, int aspect) {
    return asWrite(s, [&] { return body::writeAspect(s, pin, aspect); });
}

Outcome writePinConfig(BoardSession& s, PinConfigSet set, int pin) {
    return asWrite(s, [&] { return body::writePinConfig(s, set, pin); });
}

Outcome writeOnePin(BoardSession& s, int pin) {
    const WriteStopNotice notice(s);
    if (validPin(pin)) s.position = pinProgressName(s, pin);
    // The single pin is the whole job, so a stop is counted against a total of one item.
    s.itemsTotal = 1;
    return notice(asWrite(s, [&] { return body::writeOnePin(s, pin); }));
}

Outcome writeEveryPin(BoardSession& s, ProgressCounter& progress) {
    return asWrite(s, [&] { return body::writeEveryPin(s, progress); });
}

Outcome writeEveryPin(BoardSession& s) {
    const WriteStopNotice notice(s);
    ProgressCounter progress(s, kPinCount);
    const Outcome o = writeEveryPin(s, progress);
    if (carriesOn(o)) progress.finish();
    return notice(o);
}

Outcome writeDevicePins(BoardSession& s, int pin) {
    const WriteStopNotice notice(s);
    // No position is set here, since the body reports each member before writing it.
    return notice(asWrite(s, [&] { return body::writeDevicePins(s, pin); }));
}

void refreshAfterPinRead(BoardSession& s) {
    // The address counts just read shift the first addresses of later pins, so the indexes are
    // recomputed before the displays that depend on them are refreshed.
    recomputeAddressIndexes(s.store());
    s.refreshes.add(Refresh::AddressDisplays);
    refreshPinView(s);
    hideBusyLabel(s);
    s.refreshes.add(Refresh::PinConfigPage);
}

// True when the pointer leads to a pin in range whose own pointer is 0. Pin 6 with pointer -2
// needs pin 4 to hold 0; if pin 4 points elsewhere the answer is false. A pin with pointer 0 is
// its own head and passes.
bool deviceHeadIsReal(const ConfigurationStore& store, int pin) {
    if (!validPin(pin)) return false;
    const int head = pin + store.pins[static_cast<std::size_t>(pin)].devicePointer;
    if (!validPin(head)) return false;
    return store.pins[static_cast<std::size_t>(head)].devicePointer == 0;
}

}  // namespace tarvex
