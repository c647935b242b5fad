/*
 * Moves the general settings between the configuration store and the board, one item per message,
 * and erases the board's configuration. Each public read or write runs its namesake in body
 * through asRead or asWrite, which turn the bool result into an Outcome. A read switches the link
 * to bidirectional, requests an item, checks the reply's count and echo, and only then decodes it
 * into the store. Writes encode the stored values and send them, in some cases after admitWrite
 * has agreed. Failures of a reply check are told to the user here; a failed request just ends the
 * transaction with false.
 */
#include "GeneralTransactions.h"

#include "BoardExchange.h"
#include "Transaction.h"
#include "EraseGuard.h"
#include "SafetyCopies.h"
#include "GeneralFieldLimits.h"
#include "GeneralItemEncoding.h"
#include "GeneralMessages.h"
#include "GeneralReplies.h"
#include "NumericValue.h"
#include "PinEventMessages.h"
#include "WritePrecheck.h"

#include <string>
#include <vector>

namespace tarvex {

using namespace genmsg;
using msg::kNoValidResponse;

namespace {

void tell(BoardSession& s, const std::string& text) { s.prompts().inform(text, PromptIcon::None); }

bool requestItem(BoardSession& s, int item) { return sendRead(s, {kCmdReadGeneral, item}); }

bool send(BoardSession& s, std::initializer_list<int> payload) { return sendWrite(s, payload); }

// Items 8, 2, 3 and 13 name the count and the echo they expected.
bool checkNumbered(BoardSession& s, const ReplyView& r, int item, int expectedCount) {
    // The count includes the two echo bytes, so an item with two data bytes expects 4. A false
    // result means the user has been told and the caller must not decode the data.
    if (r.count() != expectedCount) {
        tell(s, replySizeText(r.count(), expectedCount));
        return false;
    }
    if (!echoesItem(r, item)) {
        tell(s, replyEchoText(r, item));
        return false;
    }
    return true;
}

// Scope guard that sets the store's suppressChangeEvents flag and puts back the value it found,
// not plain false, so a guard inside another one leaves the outer suppression in force. The store
// must outlive the guard.
class SuppressChangeEvents {
public:
    explicit SuppressChangeEvents(ConfigurationStore& store)
        : m_store(store), m_previous(store.suppressChangeEvents) {
        m_store.suppressChangeEvents = true;
    }
    ~SuppressChangeEvents() { m_store.suppressChangeEvents = m_previous; }
    // A copy would restore the flag a second time, possibly after someone else had changed it.
    SuppressChangeEvents(const SuppressChangeEvents&) = delete;
    SuppressChangeEvents& operator=(const SuppressChangeEvents&) = delete;

private:
    ConfigurationStore& m_store;
    bool m_previous;
};

}  // namespace

// The transactions as they run; the public functions below tell how they ended.
namespace body {
bool readVersion(BoardSession& s);
bool readIdString(BoardSession& s);
bool writeIdString(BoardSession& s);
bool readDccSettings(BoardSession& s);
bool writeDccSettings(BoardSession& s);
bool readAddressSettings(BoardSession& s);
bool writeAddressSettings(BoardSession& s);
bool readLedConfig(BoardSession& s);
bool writeLedConfig(BoardSession& s);
bool readHardwareConfig(BoardSession& s);
bool writeHardwareConfig(BoardSession& s);
bool readSerialSettings(BoardSession& s);
bool writeSerialSettings(BoardSession& s);


bool readVersion(BoardSession& s) {
    GeneralSettings& g = s.store().general;
    // Set before the request, so that a failed or malformed read shows "Unknown" and not the
    // version of an earlier read.
    g.firmwareVersion = kUnknownVersion;
    s.link.state().setBidirectional(true);
    if (!requestItem(s, kItemVersion)) return false;
    ReplyView r(s.link.state());
    // Two echo bytes and the four parts of the version number.
    if (r.count() != 6) {
        tell(s, kVersionSize);
        return false;
    }
    if (!echoesItem(r, kItemVersion)) {
        tell(s, kVersionEcho);
        return false;
    }
    g.firmwareVersion = versionText(r.data(0), r.data(1), r.data(2), r.data(3));
    return true;
}

bool readIdString(BoardSession& s) {
    s.link.state().setBidirectional(true);
    if (!requestItem(s, kItemIdString)) return false;
    ReplyView r(s.link.state());
    // The text has no fixed length, so only the echo is required: a count of 2 is an empty string,
    // and a count of 7 carries five characters.
    if (r.count() <= 1 || !echoesItem(r, kItemIdString)) {
        tell(s, kNoValidResponse);
        return false;
    }
    s.store().general.idString = replyText(r);
    return true;
}

bool writeIdString(BoardSession& s) {
    std::string& id = s.store().general.idString;
    // id refers to the stored string, so the cut to 12 characters changes the configuration too,
    // even if the write is then refused for a character further on.
    if (id.size() > kIdStringMaxLength) id.resize(kIdStringMaxLength);
    if (auto bad = firstUnsendableCharacter(id)) {
        // The position found is 0-based and the message counts from 1.
        s.prompts().inform(kIdStringNot7Bit + std::to_string(*bad + 1), PromptIcon::Exclamation);
        return false;
    }
    std::vector<int> payload = idStringPayload(id);
    return sendWrite(s, std::span<const int>(payload));
}

// Reads options, DCC address and extended DCC address in that order. A malformed reply is
// reported, leaves its own fields as they were and does not stop the remaining items, so true
// means that all three requests went through, not that all three settings were updated.
bool readDccSettings(BoardSession& s) {
    GeneralSettings& g = s.store().general;
    s.link.state().setBidirectional(true);
    // Made once, before the first request, and consulted after each one: this relies on the view
    // showing the link state's current reply. Data must be taken out before the next request
    // replaces it.
    ReplyView r(s.link.state());

    if (!requestItem(s, kItemDccOptions)) return false;
    if (r.count() != 3) tell(s, kDccOptionsSize);
    else if (!echoesItem(r, kItemDccOptions)) tell(s, kDccOptionsEcho);
    else decodeDccOptions(r.data(0), g);

    if (!requestItem(s, kItemDccAddress)) return false;
    if (r.count() != 4) tell(s, kDccAddressSize);
    else if (!echoesItem(r, kItemDccAddress)) tell(s, kDccAddressEcho);
    else {
        // Low 40 and high 15 give 15 * 64 + 40 = 1000, stored as text. Two 7-bit bytes can reach
        // 8255, and the limit function gets the field right after it is set.
        g.dccAddress = std::to_string(decodeDecoderAddress(r.data(0), r.data(1)));
        limitDccAddress(g);
    }

    if (!requestItem(s, kItemXdccAddress)) return false;
    if (r.count() != 4 || !echoesItem(r, kItemXdccAddress)) tell(s, kNoValidResponse);
    else {
        g.xdccAddress = std::to_string(decodeDecoderAddress(r.data(0), r.data(1)));
        limitXdccAddress(g);
    }
    return true;
}

bool writeDccSettings(BoardSession& s) {
    const GeneralSettings& g = s.store().general;
    // Asked before the first send, so a refusal leaves none of the three items half written.
    if (!admitWrite(s, WriteScope::generalItems(WriteScope::Dcc))) return false;
    if (!send(s, {kCmdWriteGeneral, kItemDccOptions, encodeDccOptions(g)})) return false;
    auto a = encodeDecoderAddress(integerValue(g.dccAddress));
    send(s, {kCmdWriteGeneral, kItemDccAddress, a[0], a[1]});  // the board's answer to this one is not looked at
    auto b = encodeDecoderAddress(integerValue(g.xdccAddress));
    // The result rests on the options and this last item; a failure of the options ends the write
    // before either address is sent.
    return send(s, {kCmdWriteGeneral, kItemXdccAddress, b[0], b[1]});
}

bool readAddressSettings(BoardSession& s) {
    // Lives until the function returns, so the early returns restore the flag as well.
    SuppressChangeEvents suppress(s.store());
    GeneralSettings& g = s.store().general;
    s.link.state().setBidirectional(true);
    ReplyView r(s.link.state());

    if (!requestItem(s, kItemPellamAddressing)) return false;
    // On a bad reply the fields stay as they were and the next item is still requested.
    if (checkNumbered(s, r, kItemPellamAddressing, 4)) decodePellamAddressing(r.data(0), r.data(1), g);

    if (!requestItem(s, kItemModuleExtendedAddress)) return false;
    if (checkNumbered(s, r, kItemModuleExtendedAddress, 3))
        g.moduleExtendedAddress = static_cast<uint8_t>(r.data(0));

    if (!requestItem(s, kItemGroupMask)) return false;
    // Two echo bytes and four data bytes, each with four bits of the 16-bit mask.
    if (checkNumbered(s, r, kItemGroupMask, 6))
        g.extGroupMask = decodeGroupMask({r.data(0), r.data(1), r.data(2), r.data(3)});
    return true;
}

bool writeAddressSettings(BoardSession& s) {
    const GeneralSettings& g = s.store().general;
    if (!admitWrite(s, WriteScope::generalItems(WriteScope::SerialAddressing))) return false;
    auto pellam = encodePellamAddressing(g);
    auto mask = encodeGroupMask(g.extGroupMask);
    // The items go out one by one and the first failure ends the write; items already sent are not
    // taken back.
    if (!send(s, {kCmdWriteGeneral, kItemPellamAddressing, pellam[0], pellam[1]})) return false;
    if (!send(s, {kCmdWriteGeneral, kItemGroupMask, mask[0], mask[1], mask[2], mask[3]})) return false;
    return send(s, {kCmdWriteGeneral, kItemModuleExtendedAddress, g.moduleExtendedAddress});
}

bool readLedConfig(BoardSession& s) {
    GeneralSettings& g = s.store().general;
    s.link.state().setBidirectional(true);
    ReplyView r(s.link.state());
    // The two LEDs are handled independently: a malformed reply for green is reported and orange
    // is still read. Only a failed request ends the loop early.
    for (int item : {kItemGreenLed, kItemOrangeLed}) {
        if (!requestItem(s, item)) return false;
        if (r.count() != 3 || !echoesItem(r, item)) {
            tell(s, kNoValidResponse);
            continue;
        }
        (item == kItemGreenLed ? g.greenLedFunctions : g.orangeLedFunctions) = decodeLedFunctions(r.data(0));
    }
    return true;
}

bool writeLedConfig(BoardSession& s) {
    const GeneralSettings& g = s.store().general;
    if (!admitWrite(s, WriteScope::generalItems(WriteScope::Led))) return false;
    if (!send(s, {kCmdWriteGeneral, kItemGreenLed, encodeLedFunctions(g.greenLedFunctions)})) return false;
    return send(s, {kCmdWriteGeneral, kItemOrangeLed, encodeLedFunctions(g.orangeLedFunctions)});
}

bool readHardwareConfig(BoardSession& s) {
    GeneralSettings& g = s.store().general;
    s.link.state().setBidirectional(true);
    if (!requestItem(s, kItemHardwareConfig)) return false;
    ReplyView r(s.link.state());
    // A malformed reply is reported but does not stop Read All.
    if (r.count() != 6) {
        tell(s, msg::kNoValidResponseSize);
        return true;
    }
    if (!echoesItem(r, kItemHardwareConfig)) {
        tell(s, msg::kNoValidResponseType);
        return true;
    }
    // Each code is stored as soon as it passes. With 1, 2, 7, 0 the first two groups are updated,
    // then 7 is reported and ends the transaction with false, unlike a wrong size or echo, which
    // returns true.
    for (int i = 0; i < 4; ++i) {
        int code = r.data(i);
        if (!driverCodeValid(code)) {
            tell(s, kHardwareByte);
            return false;
        }
        g.hardwareConfig[static_cast<std::size_t>(i)] = static_cast<uint8_t>(code);
    }
    return true;
}

bool writeHardwareConfig(BoardSession& s) {
    const auto& hc = s.store().general.hardwareConfig;
    // encodeDriverCode keeps two bits of each code, so the four data bytes are 0 to 3 whatever the
    // store holds.
    return send(s, {kCmdWriteGeneral, kItemHardwareConfig, encodeDriverCode(hc[0]), encodeDriverCode(hc[1]),
                       encodeDriverCode(hc[2]), encodeDriverCode(hc[3])});
}

bool readSerialSettings(BoardSession& s) {
    GeneralSettings& g = s.store().general;
    s.link.state().setBidirectional(true);
    if (!requestItem(s, kItemSerialPort)) return false;
    ReplyView r(s.link.state());
    if (checkNumbered(s, r, kItemSerialPort, 4)) {
        // Any nonzero byte counts as enabled and is stored as 1. After a malformed reply neither
        // this flag nor the port settings change, and the read still returns true.
        g.serialEnable = r.data(0) != 0 ? 1 : 0;
        decodeSerialConfiguration(r.data(1), g);
    }
    return true;
}

bool writeSerialSettings(BoardSession& s) {
    const GeneralSettings& g = s.store().general;
    return send(s, {kCmdWriteGeneral, kItemSerialPort, g.serialEnable ? 1 : 0, encodeSerialConfiguration(g)});
}

}  // namespace body

// The body:: qualifier is essential in these wrappers: without it the name would refer to the
// public function itself.
Outcome readVersion(BoardSession& s) { return asRead(s, [&] { return body::readVersion(s); }); }

Outcome readIdString(BoardSession& s) { return asRead(s, [&] { return body::readIdString(s); }); }

Outcome writeIdString(BoardSession& s) {
    return asWrite(s, [&] { return body::writeIdString(s); });
}

Outcome readDccSettings(BoardSession& s) { return asRead(s, [&] { return body::readDccSettings(s); }); }

Outcome writeDccSettings(BoardSession& s) {
    return asWrite(s, [&] { return body::writeDccSettings(s); });
}

Outcome readAddressSettings(BoardSession& s) { return asRead(s, [&] { return body::readAddressSettings(s); }); }

Outcome writeAddressSettings(BoardSession& s) {
    return asWrite(s, [&] { return body::writeAddressSettings(s); });
}

Outcome readLedConfig(BoardSession& s) { return asRead(s, [&] { return body::readLedConfig(s); }); }

Outcome writeLedConfig(BoardSession& s) {
    return asWrite(s, [&] { return body::writeLedConfig(s); });
}

Outcome readHardwareConfig(BoardSession& s) { return asRead(s, [&] { return body::readHardwareConfig(s); }); }

Outcome writeHardwareConfig(BoardSession& s) {
    return asWrite(s, [&] { return body::writeHardwareConfig(s); });
}

Outcome readSerialSettings(BoardSession& s) { return asRead(s, [&] { return body::readSerialSettings(s); }); }

Outcome writeSerialSettings(BoardSession& s) {
    return asWrite(s, [&] { return body::writeSerialSettings(s); });
}

// Goes ahead only on Ok to the first question and Cancel to the second; any other pair of answers
// returns Cancelled before the link is touched.
Outcome eraseConfiguration(BoardSession& s) {
    Prompts& prompts = s.prompts();
    if (prompts.ask(kEraseFirstQuestion, PromptButtons::OkCancel, PromptIcon::Exclamation) != PromptAnswer::Ok)
        return Outcome::Cancelled;
    // The second question asks whether to cancel: only Cancel goes ahead.
    if (prompts.ask(kEraseSecondQuestion, PromptButtons::OkCancel, PromptIcon::Exclamation) !=
        PromptAnswer::Cancel)
        return Outcome::Cancelled;
    // The hook is optional. When set, it must return Done, or its own outcome goes back to the
    // caller and no erase is sent.
    if (s.beforeWholeWrite)
        if (const Outcome kept = s.beforeWholeWrite(s, WholeWrite::Erase); kept != Outcome::Done) return kept;
    // Created before the send and given its result at the end, so it has to stay ahead of
    // sendWrite.
    const WriteOutcome outcome(s);
    LinkState& state = s.link.state();
    // The erase is sent with bidirectional off. The earlier setting is kept here and put back
    // whether or not the send succeeded, so later exchanges find the link as it was.
    bool bidirectional = state.bidirectional();
    state.setBidirectional(false);
    std::vector<int> payload{kCmdWriteGeneral, kItemVersion};
    // The guard bytes follow the command and item directly, in their own order.
    payload.insert(payload.end(), kEraseGuardBytes.begin(), kEraseGuardBytes.end());
    // Never twice: a second erase would start the board's erase over.
    const bool sent = sendWrite(s, std::span<const int>(payload), Repeat::Never);
    state.setBidirectional(bidirectional);
    return outcome(sent);
}

}  // namespace tarvex
