#include "EventControlTransactions.h"

#include "BoardExchange.h"
#include "EventControlModel.h"
#include "EventWireEncoding.h"
#include "PinEventMessages.h"
#include "PinWireEncoding.h"

namespace tarvex {

using namespace wire;

namespace {

constexpr int kEventSteps = 2 * kPinCount;  // Event-On of every pin, then Event-Off

void tell(BoardSession& s, const char* text) { s.prompts().inform(text, PromptIcon::None); }

void decodeInto(std::array<int16_t, kEventElements>& actions, const ReplyView& reply, int firstData) {
    for (int e = 0; e < kEventInputs; ++e)
        actions[static_cast<std::size_t>(e)] = static_cast<int16_t>(decodeEventByte(e, reply.data(firstData + e)));
}

bool sendEvents(BoardSession& s, int command, int pin, const std::array<int16_t, kEventElements>& actions) {
    return sendWrite(s, {command, pin, encodeEventByte(0, actions[0]), encodeEventByte(1, actions[1]),
                         encodeEventByte(2, actions[2]), encodeEventByte(3, actions[3])});
}

EventControlEntry& entryOf(BoardSession& s, int pin) { return s.store().eventControl[static_cast<std::size_t>(pin)]; }

void showPinEvents(BoardSession& s) {
    s.events.showPinEvents();
    s.refreshes.add(Refresh::EventControlPage);
}

}  // namespace

bool readAllEvents(BoardSession& s) {
    s.link.state().setBidirectional(true);
    for (int pin = 0; pin < kPinCount; ++pin) {
        reportPinProgress(s, pin, kEventSteps, pin);
        if (!sendRead(s, {kCmdReadInitEventOn, pin})) return false;
        ReplyView reply(s.link.state());
        if (!reply.matches(kInitEventOnReplyCount, kCmdReadInitEventOn, pin)) {
            tell(s, msg::kReadEventOnNotSupported);
            break;
        }
        decodeInto(entryOf(s, pin).eventOn, reply, 1);
    }
    for (int pin = 0; pin < kPinCount; ++pin) {
        reportPinProgress(s, kPinCount + pin, kEventSteps, pin);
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
    if (stopForCancel(s)) return false;
    reportDone(s, kEventSteps);
    return true;
}

bool writeAllEvents(BoardSession& s) {
    for (int pin = 0; pin < kPinCount; ++pin) {
        reportPinProgress(s, pin, kEventSteps, pin);
        if (!sendEvents(s, kCmdWriteInitEventOn, pin, entryOf(s, pin).eventOn)) {
            hideBusyLabel(s);
            return false;
        }
        pauseAfterWrite(s);
    }
    for (int pin = 0; pin < kPinCount; ++pin) {
        reportPinProgress(s, kPinCount + pin, kEventSteps, pin);
        if (!sendEvents(s, kCmdWriteEventOff, pin, entryOf(s, pin).eventOff)) {
            hideBusyLabel(s);
            return false;
        }
        pauseAfterWrite(s);
    }
    hideBusyLabel(s);
    if (stopForCancel(s)) return false;
    reportDone(s, kEventSteps);
    return true;
}

bool readPinEvents(BoardSession& s) {
    s.link.state().setBidirectional(true);
    const int pin = s.events.ecPin();
    if (!sendRead(s, {kCmdReadInitEventOn, pin})) return false;
    {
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
        showPinEvents(s);
        return false;
    }
    decodeInto(entryOf(s, pin).eventOff, reply, 0);
    showPinEvents(s);
    return true;
}

bool writePinEvents(BoardSession& s) {
    const int pin = s.events.ecPin();
    if (!sendEvents(s, kCmdWriteInitEventOn, pin, entryOf(s, pin).eventOn)) {
        hideBusyLabel(s);
        return false;
    }
    pauseAfterWrite(s);
    if (!sendEvents(s, kCmdWriteEventOff, pin, entryOf(s, pin).eventOff)) {
        hideBusyLabel(s);
        return false;
    }
    pauseAfterWrite(s);
    return true;
}

bool readEnableMap(BoardSession& s) {
    s.link.state().setBidirectional(true);
    if (!sendRead(s, {kCmdReadGeneral, kEnableMapItem})) return false;
    ReplyView reply(s.link.state());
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
    const EnableMasks masks = encodeEnableMap(s.events.enableMap());
    return sendWrite(s, {kCmdWriteGeneral, kEnableMapItem, masks.on, masks.off});
}

}  // namespace tarvex
