/*
 * Exchanges the event tables and the enable map with the board, one request per pin and table. The
 * functions in body run the exchanges and report plain success; the public ones wrap them in
 * asRead or asWrite to get an Outcome. The overloads without a progress argument also create the
 * counter and the stop notice, while the others leave both to the longer operation. Actions travel
 * directly between the board and the store, so writes send committed values, not text still being
 * typed; the enable map travels through the event model instead.
 */
#include "EventControlTransactions.h"

#include "BoardExchange.h"
#include "OperationMessages.h"
#include "Transaction.h"
#include "EventControlModel.h"
#include "EventWireEncoding.h"
#include "GeneralMessages.h"
#include "PinEventMessages.h"
#include "PinWireEncoding.h"
#include "ProgressCounter.h"
#include "WritePrecheck.h"

#include <string>

namespace tarvex {

using namespace wire;

namespace {


void tell(BoardSession& s, const char* text) { s.prompts().inform(text, PromptIcon::None); }

// The action bytes start at firstData: 1 for an Event-On reply, 0 for an Event-Off reply. A byte's
// coding depends on its input, so each is decoded with its own index. Check the reply with
// matches() first; nothing is checked here.
void decodeInto(std::array<int16_t, kEventElements>& actions, const ReplyView& reply, int firstData) {
    for (int e = 0; e < kEventInputs; ++e)
        actions[static_cast<std::size_t>(e)] = static_cast<int16_t>(decodeEventByte(e, reply.data(firstData + e)));
}

// The four inputs are listed one by one, so a change of kEventInputs needs a change here too.
// Returns false when the write did not go through.
bool sendEvents(BoardSession& s, int command, int pin, const std::array<int16_t, kEventElements>& actions) {
    return sendWrite(s, {command, pin, encodeEventByte(0, actions[0]), encodeEventByte(1, actions[1]),
                         encodeEventByte(2, actions[2]), encodeEventByte(3, actions[3])});
}

EventControlEntry& entryOf(BoardSession& s, int pin) { return s.store().eventControl[static_cast<std::size_t>(pin)]; }

std::string eventProgressName(BoardSession& s, bool on, int pin) {
    return (on ? genmsg::kProgressEventOn : genmsg::kProgressEventOff) + std::to_string(pin + s.store().numberingBase);
}

// Fills the boxes from the store before asking for the page to be redrawn. Only the pin selected
// on the page is affected, whichever pins were read.
void showPinEvents(BoardSession& s) {
    s.events.showPinEvents();
    s.refreshes.add(Refresh::EventControlPage);
}

}  // namespace

// The transactions as they run; the public functions below tell how they ended.
namespace body {
bool readAllEvents(BoardSession& s, ProgressCounter& progress);
bool writeAllEvents(BoardSession& s, ProgressCounter& progress);
bool readPinEvents(BoardSession& s);
bool writePinEvents(BoardSession& s);
bool readEnableMap(BoardSession& s);
bool writeEnableMap(BoardSession& s);


// Replies go into the store pin by pin. When this returns false, the pins already decoded hold the
// new values; nothing is put back here.
bool readAllEvents(BoardSession& s, ProgressCounter& progress) {
    s.link.state().setBidirectional(true);
    for (int pin = 0; pin < kPinCount; ++pin) {
        progress.next(eventProgressName(s, true, pin));
        if (!sendRead(s, {kCmdReadInitEventOn, pin})) return false;
        ReplyView reply(s.link.state());
        // Length, command and pin must all fit, so a reply meant for another pin is not stored
        // under this one.
        if (!reply.matches(kInitEventOnReplyCount, kCmdReadInitEventOn, pin)) {
            tell(s, msg::kReadEventOnNotSupported);
            // Leaves this loop only, and the Event-Off half still runs. If pin 10 is refused, pins
            // 0 to 9 have new Event-On actions and pins 10 to 31 keep their old ones.
            break;
        }
        decodeInto(entryOf(s, pin).eventOn, reply, 1);
    }
    for (int pin = 0; pin < kPinCount; ++pin) {
        progress.next(eventProgressName(s, false, pin));
        if (!sendRead(s, {kCmdReadEventOff, pin})) return false;
        ReplyView reply(s.link.state());
        if (!reply.matches(kEventOffReplyCount, kCmdReadEventOff, pin)) {
            tell(s, msg::kReadEventOffNotSupported);
            break;
        }
        decodeInto(entryOf(s, pin).eventOff, reply, 0);
    }
    showPinEvents(s);
    // A cancel that came during the last exchange still means no success.
    return !stopForCancel(s);
}

bool writeAllEvents(BoardSession& s, ProgressCounter& progress) {
    // Asked once for all pins before the first byte goes out, so a refusal leaves the board
    // untouched.
    if (!admitWrite(s, WriteScope::everyPinsEvents())) return false;
    for (int pin = 0; pin < kPinCount; ++pin) {
        progress.next(eventProgressName(s, true, pin));
        if (!sendEvents(s, kCmdWriteInitEventOn, pin, entryOf(s, pin).eventOn)) return false;
        pauseAfterWrite(s);
    }
    for (int pin = 0; pin < kPinCount; ++pin) {
        progress.next(eventProgressName(s, false, pin));
        if (!sendEvents(s, kCmdWriteEventOff, pin, entryOf(s, pin).eventOff)) return false;
        pauseAfterWrite(s);
    }
    return !stopForCancel(s);
}

// Stricter than reading all pins: a reply that does not fit, from either table, ends the whole
// read as failed.
bool readPinEvents(BoardSession& s) {
    s.link.state().setBidirectional(true);
    const int pin = s.events.ecPin();
    if (!sendRead(s, {kCmdReadInitEventOn, pin})) return false;
    {
        // The block ends this view before the next request goes out, so the second reply is
        // examined through a view of its own.
        ReplyView reply(s.link.state());
        if (!reply.matches(kInitEventOnReplyCount, kCmdReadInitEventOn, pin)) {
            tell(s, msg::kFunctionNotSupported);
            return false;
        }
        decodeInto(entryOf(s, pin).eventOn, reply, 1);
    }
    if (!sendRead(s, {kCmdReadEventOff, pin})) return false;
    ReplyView reply(s.link.state());
    if (!reply.matches(kEventOffReplyCount, kCmdReadEventOff, pin)) {
        tell(s, msg::kFunctionNotSupported);
        // The Event-On half is already in the store by now, so the page is brought up to date even
        // though the read fails. The earlier failure has changed nothing and needs no redraw.
        showPinEvents(s);
        return false;
    }
    decodeInto(entryOf(s, pin).eventOff, reply, 0);
    showPinEvents(s);
    return true;
}

bool writePinEvents(BoardSession& s) {
    // Taken once, so that the admission check and both tables concern the same pin.
    const int pin = s.events.ecPin();
    if (!admitWrite(s, WriteScope::eventsOf(pin))) return false;
    if (!sendEvents(s, kCmdWriteInitEventOn, pin, entryOf(s, pin).eventOn)) return false;
    pauseAfterWrite(s);
    if (!sendEvents(s, kCmdWriteEventOff, pin, entryOf(s, pin).eventOff)) return false;
    pauseAfterWrite(s);
    return true;
}

bool readEnableMap(BoardSession& s) {
    s.link.state().setBidirectional(true);
    if (!sendRead(s, {kCmdReadGeneral, kEnableMapItem})) return false;
    ReplyView reply(s.link.state());
    // The length is checked before any byte is looked at, and the ticks change only after both
    // checks have passed.
    if (reply.count() != kEnableMapReplyCount) {
        tell(s, msg::kNoValidResponseSize);
        return false;
    }
    if (reply.command() != kCmdReadGeneral || reply.item() != kEnableMapItem) {
        tell(s, msg::kNoValidResponseType);
        return false;
    }
    s.events.setEnableMap(decodeEnableMasks(reply.data(0), reply.data(1)));
    s.refreshes.add(Refresh::EnableMap);
    return true;
}

bool writeEnableMap(BoardSession& s) {
    // The eight ticks are packed into two masks, sent in the order in which the read takes them:
    // on first, then off.
    const EnableMasks masks = encodeEnableMap(s.events.enableMap());
    return sendWrite(s, {kCmdWriteGeneral, kEnableMapItem, masks.on, masks.off});
}

}  // namespace body

Outcome readAllEvents(BoardSession& s, ProgressCounter& progress) {
    return asRead(s, [&] { return body::readAllEvents(s, progress); });
}

// The counter expects 64 items, 32 pins times two tables. A half that ends early counts fewer:
// with Event-On refused at pin 10 it is 11 + 32 = 43, and finish() closes the gap when the outcome
// is Done.
Outcome readAllEvents(BoardSession& s) {
    const ReadStopNotice notice(s, opmsg::kReadAllEventsCaption);
    ProgressCounter progress(s, kEventTableItems);
    const Outcome o = readAllEvents(s, progress);
    if (o == Outcome::Done) progress.finish();
    return notice(o);
}

Outcome writeAllEvents(BoardSession& s, ProgressCounter& progress) {
    return asWrite(s, [&] { return body::writeAllEvents(s, progress); });
}

Outcome writeAllEvents(BoardSession& s) {
    const WriteStopNotice notice(s);
    ProgressCounter progress(s, kEventTableItems);
    const Outcome o = writeAllEvents(s, progress);
    // Asks carriesOn() instead of comparing with Done as the read does, so that function decides
    // which outcomes complete the progress.
    if (carriesOn(o)) progress.finish();
    return notice(o);
}

Outcome readPinEvents(BoardSession& s) { return asRead(s, [&] { return body::readPinEvents(s); }); }

Outcome writePinEvents(BoardSession& s) {
    return asWrite(s, [&] { return body::writePinEvents(s); });
}

Outcome readEnableMap(BoardSession& s) { return asRead(s, [&] { return body::readEnableMap(s); }); }

Outcome writeEnableMap(BoardSession& s) {
    return asWrite(s, [&] { return body::writeEnableMap(s); });
}

}  // namespace tarvex
