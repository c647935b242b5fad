/*
 * Reads the board back request by request and compares each reply with the tool's values, writing
 * the differences into a report. A Check object lives for one of the three checks and carries the
 * session, the view of the latest reply and the running result; the row and pin helpers work
 * through it. A helper returns false only when the check must end, while a mismatch lowers the
 * result and lets the reading go on. The run functions clear the report, set up one progress
 * counter, run their checks and turn the result, with any cancel, into an Outcome.
 */
#include "Verification.h"

#include "GeneralItemEncoding.h"
#include "GeneralMessages.h"
#include "GeneralReplies.h"
#include "BoardExchange.h"
#include "EventControlModel.h"
#include "NumericValue.h"
#include "PinEventMessages.h"
#include "PinWireEncoding.h"
#include "ProgressCounter.h"

#include <string>

namespace tarvex {

using namespace genmsg;
using msg::kNoValidResponse;

namespace {

std::string num(int v) { return std::to_string(v); }

// Shared state of one check: the session, the report and the running result.
class Check {
public:
    Check(BoardSession& s, VerificationReport& report, ProgressCounter& progress)
        : s(s), reply(s.link.state()), m_report(report), m_progress(progress) {}

    void line(const std::string& text) { m_report.appendLine(text); }
    // Nothing sets the result back to true, so one mismatch fails the check however the later rows
    // compare, and a single run can list several differences.
    void mismatch(const std::string& text) {
        line(text);
        result = false;
    }
    // Ends the check: the line (if any) and false.
    bool fail(const std::string& text = {}) {
        // An empty text is for an end that needs no line of its own, such as a request that failed
        // or was cancelled. The false returned lets a caller end with "return c.fail(...)".
        if (!text.empty()) line(text);
        result = false;
        return false;
    }
    void next(const std::string& what) { m_progress.next(what); }
    // The result at the end; a cancelled check never passes.
    bool finish() const { return result && !cancelPending(s); }

    // A request awaiting a reply; true when it was sent and the reply is
    // valid, false also when a cancel stopped it before it was sent.
    bool request(std::initializer_list<int> payload) { return sendRead(s, payload); }
    bool requestItem(int item) { return request({kCmdReadGeneral, item}); }
    bool itemEchoed(int item) const { return echoesItem(reply, item); }

    BoardSession& s;
    // One view serves the whole check and shows the latest reply, so whatever is needed from a
    // reply must be compared or copied before the next request.
    ReplyView reply;
    bool result = true;

private:
    VerificationReport& m_report;
    ProgressCounter& m_progress;
};

std::string sizeLine(const char* prefix, int n, int expected) { return prefix + replySizeText(n, expected); }

std::string echoLine(const char* prefix, const ReplyView& r, int item) { return prefix + replyEchoText(r, item); }

// Rows 6, 7, 8 and 11 share their two failure lines: false when malformed.
bool numberedRowOk(Check& c, const char* prefix, int item, int expectedCount) {
    // The count includes the command and the item: 4 means two data bytes. Size comes before echo,
    // so the caller reads data only from a reply of the length it expects.
    if (c.reply.count() != expectedCount) return c.fail(sizeLine(prefix, c.reply.count(), expectedCount));
    if (!c.itemEchoed(item)) return c.fail(echoLine(prefix, c.reply, item));
    return true;
}

// Rows 9 and 10. A request that a cancel kept from going out is no finding
// about the board.
bool ledRow(Check& c, int item, uint8_t expected, const char* mismatch) {
    if (!c.requestItem(item)) return c.fail(cancelPending(c.s) ? "" : kLedNoResponse);
    // Three elements are the command, the item and one data byte with the LED functions.
    if (c.reply.count() != 3 || !c.itemEchoed(item)) return c.fail(kLedNoResponse);
    if (encodeLedFunctions(expected) != c.reply.data(0)) c.mismatch(mismatch);
    return true;
}

// Rows 3 and 4: a short reply is noted and passed over, a wrong echo ends the check.
bool decoderAddressRow(Check& c, int item, const std::string& field, const char* noResponse,
                       const char* mismatch) {
    if (!c.requestItem(item)) return c.fail();
    // A full reply has two data bytes after command and item, which together decode to one
    // address.
    if (c.reply.count() != 4) {
        c.line(noResponse);
        return true;
    }
    if (!c.itemEchoed(item)) return c.fail(noResponse);
    // Compared as the write sends it: the whole number nearest to the field's number.
    if (integerValue(field) != decodeDecoderAddress(c.reply.data(0), c.reply.data(1))) c.mismatch(mismatch);
    return true;
}

// The base shifts only the shown number: with base 1, pin 0 on the wire is labelled 1. Requests
// and store indexes stay zero-based.
std::string pinLabel(int pin, int base) { return kPinLabel + num(pin + base); }

// One of the three address-configuration bytes, classified by its upper bits.
void compareAddressByte(Check& c, const PinRecord& rec, const std::string& label, int b) {
    // The value range tells which kind of address the byte holds, and only the field of that kind
    // is compared.
    if (b >= 0 && b <= 15) {
        if (wire::encodeDccAddressByte(rec) != b) c.mismatch(label + kDccAddressConfigCompare);
    } else if (b >= 16 && b <= 31) {
        // The low four bits are the count: a byte of 21 is compared as 5.
        if (rec.pellamAddressCount != b % 16) c.mismatch(label + kSerialAddressConfigCompare);
    } else if (b >= 64 && b <= 127) {
        // The remainder of a negative number is negative in C++, so 32 is added and the remainder
        // taken again: a pointer of -3 becomes 29. The board's byte is reduced the same way, 100
        // to 4, so pointers that differ by a multiple of 32 compare equal.
        int forward = ((rec.devicePointer % 32) + 32) % 32;
        if (forward != b % 32) c.mismatch(label + kDevicePointerCompare);
    } else {
        // Values from 32 to 63, above 127 or below 0 belong to no kind. The line names the upper
        // part: 40 gives 2.
        c.mismatch(kAddressByteInvalid + num(b / 16));
    }
}

// Steps 1 to 4 of a pin: the pin configuration. False when the check ends.
bool verifyPinConfig(Check& c, int pin, const PinRecord& rec, const std::string& label) {
    if (!c.request({wire::kCmdReadPinConfig, pin})) return c.fail();
    const ReplyView& r = c.reply;
    // What remains without command and item: a reply of 8 elements carries 6 configuration
    // elements. With none there is no pin type to judge by.
    int k = r.count() - 2;
    if (k < 1) return c.fail(kNoValidResponse);
    // Either of the two command codes is accepted in the reply, but the pin must be the one asked
    // for.
    if ((r.command() != wire::kCmdGetPinConfig && r.command() != wire::kCmdReadPinConfig) ||
        r.item() != pin)
        return c.fail(kNoValidResponse);
    // Filled with zeros first, so the tests on elements 0 and 2 have defined values after a short
    // reply too.
    std::array<int, kPinConfigElements> d{};
    for (int i = 0; i < k; ++i) d[static_cast<std::size_t>(i)] = r.data(i);
    // Must come before the comparison, which then matches the store against the normalised flags
    // instead of the raw element.
    if (d[0] == 1) d[2] = wire::normaliseReadServoFlags(d[2]);
    // Only the elements received are compared, and the first difference ends the loop with one
    // line for the pin.
    for (int i = 0; i < k; ++i) {
        if (rec.pinConfig[static_cast<std::size_t>(i)] != d[static_cast<std::size_t>(i)]) {
            c.mismatch(label + kPinconfigCompare);
            break;
        }
    }
    // A short PWM reply stands for off level 0 and on level 31.
    if ((d[0] == 2 || d[0] == 3) && k < 6 && (rec.pinConfig[4] != 0 || rec.pinConfig[5] != 31))
        c.mismatch(label + kPinconfigCompare);
    return true;
}

// Step 5: aspect configuration and the steps of its shape.
bool verifyPinAspects(Check& c, int pin, const PinRecord& rec, const std::string& label) {
    if (!c.request({wire::kCmdReadAspectConfig, pin})) return c.fail();
    const ReplyView& r = c.reply;
    if (r.count() != wire::kAspectConfigReplyCount || !echoes(r, wire::kCmdReadAspectConfig, pin))
        return c.fail(kNoValidResponse);
    // The steps are read by the shape of the tool's aspect configuration. If the board has another
    // one, its steps need not line up with that shape, so the difference is noted and no step is
    // read.
    if (r.data(0) != rec.aspectConfig) {
        c.mismatch(label + kAspectconfigCompare);
        return true;
    }
    wire::AspectShape shape = wire::aspectShapeOf(rec.aspectConfig);
    for (int a = 0; a < shape.aspects; ++a) {
        for (int s = 0; s < shape.steps; ++s) {
            // One exchange per step: a shape of 2 aspects with 3 steps takes up to 6, fewer when a
            // difference skips the rest of an aspect.
            if (!c.request({wire::kCmdReadStep, pin, a, s})) return c.fail();
            // Data 0 and 1 repeat the aspect and the step, which shows that the reply belongs to
            // this request; the step itself is in data 2 to 6.
            if (r.count() != wire::kStepReplyCount || !echoes(r, wire::kCmdReadStep, pin) || r.data(0) != a ||
                r.data(1) != s)
                return c.fail(kNoValidResponse);
            AspectStep board = wire::decodeStep(r.data(2), {r.data(3), r.data(4), r.data(5), r.data(6)});
            if (!(board == rec.aspects[static_cast<std::size_t>(a)].steps[static_cast<std::size_t>(s)])) {
                c.mismatch(label + kAspectOpen + num(a) + kDoesNotCompare);
                break;  // the next aspect
            }
        }
    }
    return true;
}

// Runs the readings of one pin in order. False means the whole check is over; a pin that merely
// differs returns true, so the next pin is still read.
bool verifyOnePin(Check& c, int pin, int base) {
    const PinRecord& rec = c.s.store().pins[static_cast<std::size_t>(pin)];
    const std::string label = pinLabel(pin, base);
    const ReplyView& r = c.reply;

    if (!verifyPinConfig(c, pin, rec, label)) return false;
    if (!verifyPinAspects(c, pin, rec, label)) return false;
    if (!c.request({wire::kCmdReadInitEventOn, pin})) return c.fail();
    if (r.count() == wire::kInitEventOnReplyCount && echoes(r, wire::kCmdReadInitEventOn, pin)) {
        // Compared only when the byte decodes to an init aspect; a byte that does not adds no
        // line.
        if (auto init = wire::decodeInitByte(r.data(0)); init && *init != rec.initAspect)
            c.mismatch(label + kInitCompare);
    }
    if (!c.request({wire::kCmdReadPinAddressConfig, pin})) return c.fail();
    // A malformed reply here counts as a mismatch and does not end the check: the three address
    // bytes are left out and the next pin follows.
    if (r.count() != wire::kPinAddressConfigReplyCount || !echoes(r, wire::kCmdReadPinAddressConfig, pin)) {
        // The pin without the numbering base here: it names the wire value.
        c.mismatch(kAddressConfigInvalid + num(pin) + kAddressConfigReceived + num(r.count()) + kComma +
                   num(r.command()) + kComma + num(r.item()));
        return true;
    }
    for (int i = 0; i < 3; ++i) compareAddressByte(c, rec, label, r.data(i));
    return true;
}

// Event-On (command 116, D1..D4) or Event-Off (117, D0..D3) of every pin.
bool verifyEventTable(Check& c, bool on) {
    const int command = on ? wire::kCmdReadInitEventOn : wire::kCmdReadEventOff;
    const int expectedCount = on ? wire::kInitEventOnReplyCount : wire::kEventOffReplyCount;
    // The reply that carries Event-On has the init byte in front, so input 2 is data 3 there but
    // data 2 in an Event-Off reply.
    const int first = on ? 1 : 0;
    const ConfigurationStore& store = c.s.store();
    for (int pin = 0; pin < kPinCount; ++pin) {
        c.next((on ? kProgressEventOn : kProgressEventOff) + num(pin + store.numberingBase));
        if (!c.request({command, pin})) return c.fail();
        if (c.reply.count() != expectedCount || !echoes(c.reply, command, pin)) {
            // No further pins are asked for this table.
            c.mismatch(on ? msg::kReadEventOnNotSupported : msg::kReadEventOffNotSupported);
            // True, although the result is already false, so that whatever follows this table is
            // still read.
            return true;
        }
        const auto& stored = on ? store.eventControl[static_cast<std::size_t>(pin)].eventOn
                                : store.eventControl[static_cast<std::size_t>(pin)].eventOff;
        for (int e = 0; e < kEventInputs; ++e) {
            int board = wire::decodeEventByte(e, c.reply.data(first + e));
            int configured = stored[static_cast<std::size_t>(e)];
            if (board != configured)
                c.mismatch((on ? kEventOnOpen : kEventOffOpen) + num(e) + kForPin + " " +
                           num(pin + store.numberingBase) + kEventCompare + kConfiguredAction + num(configured) +
                           kActionSeparator + kTarvexReply + num(board));
        }
    }
    return true;
}

}  // namespace

// Goes through eleven rows in a fixed order, each counted as progress before its request goes out.
// The first two rows may be skipped for want of a reply; from the third on, a request without a
// valid reply ends the check.
bool verifyGeneralSettings(BoardSession& s, VerificationReport& report, ProgressCounter& progress) {
    Check c(s, report, progress);
    const GeneralSettings& g = s.store().general;
    const ReplyView& r = c.reply;
    c.line(kStartGeneral);
    // Set before the first request, since every comparison below depends on a reply coming back.
    s.link.state().setBidirectional(true);

    // 1: identification string; no valid reply skips the row.
    c.next(kProgressGeneral);
    // A cancel also looks like a skipped row here, but finish() tests for it again, so it cannot
    // end as a pass.
    if (c.requestItem(kItemIdString)) {
        if (r.count() <= 1 || !c.itemEchoed(kItemIdString)) return c.fail(kVerifyIdNoResponse);
        std::string board = replyText(r);
        if (g.idString != board)
            c.mismatch(kIdCompareStart + g.idString + kIdCompareMiddle + board + kIdCompareEnd);
    }

    // 2: hardware configuration; no valid reply skips the row.
    c.next(kProgressGeneral);
    if (c.requestItem(kItemHardwareConfig)) {
        if (r.count() != 6) return c.fail(kHwcSize);
        if (!c.itemEchoed(kItemHardwareConfig)) return c.fail(kHwcType);
        // One line covers all four drivers, so the first difference ends the loop.
        for (int i = 0; i < 4; ++i) {
            if (encodeDriverCode(g.hardwareConfig[static_cast<std::size_t>(i)]) != r.data(i)) {
                c.mismatch(kHwcCompare);
                break;
            }
        }
    }

    // 3, 4: decoder addresses.
    c.next(kProgressGeneral);
    if (!decoderAddressRow(c, kItemDccAddress, g.dccAddress, kDccNoResponse, kDccCompare)) return false;
    c.next(kProgressGeneral);
    if (!decoderAddressRow(c, kItemXdccAddress, g.xdccAddress, kXdccNoResponse, kXdccCompare)) return false;

    // 5: DCC options.
    c.next(kProgressGeneral);
    if (!c.requestItem(kItemDccOptions)) return c.fail();
    if (r.count() != 3 || !c.itemEchoed(kItemDccOptions)) return c.fail(kDccOptionsNoResponse);
    if (encodeDccOptions(g) != r.data(0)) c.mismatch(kDccOptionsCompare);

    // 6: serial (Pellam) addressing, compared as one number: flag x 128 + address.
    c.next(kProgressGeneral);
    if (!c.requestItem(kItemPellamAddressing)) return c.fail();
    if (!numberedRowOk(c, kSerialAddressPrefix, kItemPellamAddressing, 4)) return false;
    {
        // With flexible addressing on and address 5, 128 + 5 = 133 matches data 1 and 5. With it
        // off the address is left out: native mode expects 64, data 0 and 64, and otherwise 0.
        int expected = g.pellamFlexAddressing ? 128 + g.pellamAddress : 64 * (g.nativeMode ? 1 : 0);
        if (expected != r.data(0) * 128 + r.data(1)) c.mismatch(kSerialAddressCompare);
    }

    // 7: module eXtended address.
    c.next(kProgressGeneral);
    if (!c.requestItem(kItemModuleExtendedAddress)) return c.fail();
    if (!numberedRowOk(c, kXaddrPrefix, kItemModuleExtendedAddress, 3)) return false;
    if (g.moduleExtendedAddress != r.data(0)) c.mismatch(kXaddrCompare);

    // 8: eXtended group mask.
    c.next(kProgressGeneral);
    if (!c.requestItem(kItemGroupMask)) return c.fail();
    if (!numberedRowOk(c, kGroupMaskPrefix, kItemGroupMask, 6)) return false;
    {
        // The mask is encoded as for the wire and compared byte by byte, with one line however
        // many of the four bytes differ.
        auto expected = encodeGroupMask(g.extGroupMask);
        for (int i = 0; i < 4; ++i) {
            if (expected[static_cast<std::size_t>(i)] != r.data(i)) {
                c.mismatch(kGroupMaskCompare);
                break;
            }
        }
    }

    // 9, 10: LED functions.
    c.next(kProgressGeneral);
    if (!ledRow(c, kItemGreenLed, g.greenLedFunctions, kGreenCompare)) return false;
    c.next(kProgressGeneral);
    if (!ledRow(c, kItemOrangeLed, g.orangeLedFunctions, kOrangeCompare)) return false;

    // 11: the board's own serial port, compared as enable x 128 + configuration byte.
    c.next(kProgressGeneral);
    if (!c.requestItem(kItemSerialPort)) return c.fail();
    if (!numberedRowOk(c, kSerialPortPrefix, kItemSerialPort, 4)) return false;
    // An enabled port with configuration byte 5 gives 128 + 5 = 133, which matches data 1 and 5.
    if (128 * (g.serialEnable ? 1 : 0) + encodeSerialConfiguration(g) != r.data(0) * 128 + r.data(1))
        c.mismatch(kSerialPortCompare);

    return c.finish();
}

// Checks the Event-On table, the Event-Off table and then the enable map. The tables are compared
// with the store, but the map with the session's event page, so both must hold the wanted values
// before the call.
bool verifyEventControl(BoardSession& s, VerificationReport& report, ProgressCounter& progress) {
    Check c(s, report, progress);
    const ReplyView& r = c.reply;
    c.line(kStartEc);
    if (s.store().numberingBase == 1) c.line(kNumberingNote);
    s.link.state().setBidirectional(true);

    if (!verifyEventTable(c, true)) return false;
    if (!verifyEventTable(c, false)) return false;
    c.next(kProgressEvents);
    // Without a valid reply the map is not compared and the result so far stands, except that
    // finish() still turns a cancel into false.
    if (!c.requestItem(wire::kEnableMapItem)) return c.finish();
    if (r.count() != wire::kEnableMapReplyCount) return c.fail(kEcInitSize);
    if (!c.itemEchoed(wire::kEnableMapItem)) return c.fail(kEcInitType);
    // Encoded into one mask for on and one for off, compared separately so that the report tells
    // which of them differs.
    wire::EnableMasks expected = wire::encodeEnableMap(s.events.enableMap());
    if (expected.on != r.data(0)) c.mismatch(kEcInitOnCompare);
    if (expected.off != r.data(1)) c.mismatch(kEcInitOffCompare);
    return c.finish();
}

// Finishes all readings of one pin before the next, so the report lists its findings pin by pin.
bool verifyPins(BoardSession& s, VerificationReport& report, ProgressCounter& progress) {
    Check c(s, report, progress);
    const int base = s.store().numberingBase;
    c.line(kStartPins);
    if (base == 1) c.line(kNumberingNote);
    s.link.state().setBidirectional(true);
    for (int pin = 0; pin < kPinCount; ++pin) {
        c.next(pinLabel(pin, base));
        if (!verifyOnePin(c, pin, base)) return false;
    }
    return c.finish();
}

namespace {
// A cancelled verification says so in the report before the closing word.
bool closeCancelled(BoardSession& s, VerificationReport& report, bool ok) {
    // Asked after the check has ended, whatever its result, so a cancel that came after the last
    // exchange still counts.
    if (!cancelPending(s)) return ok;
    report.appendLine(kVerificationCancelled);
    return false;
}
}  // namespace

Outcome runVerifyAll(BoardSession& s, VerificationReport& report) {
    report.clear();
    // One counter spans all three checks, 11 + 65 + 32 = 108 items, so progress does not start
    // over between them.
    ProgressCounter counter(s.progress, kGeneralVerifyItems + kEventVerifyItems + kPinVerifyItems);
    // The && chain runs a check only if the one before it passed: a single mismatch in the general
    // settings leaves event control and pins unread.
    bool ok = verifyGeneralSettings(s, report, counter) && verifyEventControl(s, report, counter) &&
              verifyPins(s, report, counter);
    ok = closeCancelled(s, report, ok);
    report.append(ok ? kVerifyOk : kVerificationStopped);
    return readOutcome(s, ok);
}

Outcome runVerifyAllPins(BoardSession& s, VerificationReport& report) {
    report.clear();
    ProgressCounter counter(s.progress, kPinVerifyItems);
    // The check runs first, as an argument, so closeCancelled sees a cancel made during it and
    // adds its line after the findings.
    bool ok = closeCancelled(s, report, verifyPins(s, report, counter));
    if (ok) report.append(kVerifyOk);
    return readOutcome(s, ok);
}

Outcome runEcVerify(BoardSession& s, VerificationReport& report) {
    report.clear();
    // 65 items: each of the 32 pins once per event table, and one for the enable map.
    ProgressCounter counter(s.progress, kEventVerifyItems);
    bool ok = closeCancelled(s, report, verifyEventControl(s, report, counter));
    if (ok) report.appendLine(kVerifyOk);
    return readOutcome(s, ok);
}

}  // namespace tarvex
