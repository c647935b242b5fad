// The verification checks and their drivers against a scripted board that
// holds a freshly initialised configuration; each row changes one reply and
// names the exact lines it must give.

#include "GeneralMessages.h"
#include "Verification.h"
#include "tst_general_Rig.h"
#include "tst_general_Runners.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace tarvex;
using namespace tarvex::test;

namespace {

using Override = std::optional<Payload>;  // nullopt = the board does not answer

// The replies of a board that matches a freshly initialised store, written
// out byte by byte; overrides (keyed by the whole request) replace single
// replies.
struct FreshBoard {
    // A key that is present with nullopt means silence from the board, while an absent key falls
    // through to the built-in replies. The two must not be confused, which is why the value is
    // itself optional.
    std::map<Payload, Override> overrides;

    // Overrides are looked up first, so a test can change the reply to a request whose built-in
    // answer is already matching, and can also give one to a request the tables below do not know.
    // Whatever is neither overridden nor listed goes unanswered.
    std::optional<Payload> answer(const Payload& p) const {
        if (auto it = overrides.find(p); it != overrides.end()) return it->second;
        // Both of the first two bytes are read next, so a shorter request has to leave here.
        if (p.size() < 2) return std::nullopt;
        const int cmd = p[0], x = p[1];
        if (cmd == 112) {
            // Keyed by the second request byte and holding only what follows the two echoed bytes.
            // The empty entry for 10 therefore becomes the two-byte reply 112,10, an empty ID
            // string. Entry 11 belongs to event control, the other eleven to the general settings.
            static const std::map<int, Payload> general = {
                {10, {}},           {1, {0, 0, 0, 0}}, {4, {1, 0}}, {12, {1, 0}}, {5, {2}},
                {8, {0, 0}},        {2, {0}},          {3, {0, 0, 0, 0}},          {6, {0}},
                {7, {0}},           {13, {0, 0}},      {11, {15, 15}}};
            auto it = general.find(x);
            if (it == general.end()) return std::nullopt;
            Payload r{112, x};
            r.insert(r.end(), it->second.begin(), it->second.end());
            return r;
        }
        switch (cmd) {
        case 113: return Payload{113, x, 0};                          // not configured
        case 114: return Payload{114, x, 0};                          // no aspects
        case 115: return Payload{115, x, p[2], p[3], 0, 0, 0, 0, 0};  // empty step
        // After the init byte 127 comes one byte per input: the input number in the high four bits
        // and the action in the low four, where 15 reads as no action. So 0x1F is input 1 without
        // an action, and 0x13 would be input 1 with action 3.
        case 116: return Payload{116, x, 127, 0x0F, 0x1F, 0x2F, 0x3F};
        case 117: return Payload{117, x, 0x0F, 0x1F, 0x2F, 0x3F};
        case 118: return Payload{118, x, 9, 17, 64};                  // counts 1, 1, 1; own head
        default: return std::nullopt;
        }
    }
};

// A GeneralRig whose board answers from the fresh table. The lambda holds this, so a rig has to
// stay where it was built: a copy would go on answering from the first rig's overrides.
struct VerifyRig : GeneralRig {
    FreshBoard fresh;
    VerificationReport report;
    VerifyRig() {
        board = [this](const Payload& p) { return fresh.answer(p); };
    }
    // Setting the same request again replaces the earlier reply. An override stays in force for
    // the whole test and is given for each repeat of the request, whichever check sends it.
    void set(Payload request, Override reply) { fresh.overrides[std::move(request)] = std::move(reply); }
};

// Report of a full run without findings, with numbering from 1. The note appears twice because
// event control and the pins each write their own. Tests below cut off the first line or the last
// one to build their expectations, so the start line and the verdict must keep those places.
const std::vector<std::string> kAllGood = {
    "Start General Settings Verification", "Start EC Verification", "Note: Numbering starts at 1",
    "Start Pin Verification", "Note: Numbering starts at 1", "Verify OK"};

// Keeps the numbers and the texts in parallel vectors, so that entry i of both belongs to the same
// step.
struct RecordingProgress : Progress {
    std::vector<std::pair<int, int>> counts;
    std::vector<std::string> names;
    void report(int done, int total, const std::string& what) override {
        counts.emplace_back(done, total);
        names.push_back(what);
    }
};

}  // namespace


// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the
// table for the slot of the same name, which then runs once per row. Each test builds its own rig,
// so no override or cancel leaks into the next.
class TstVerifyChecks : public QObject {
    Q_OBJECT

private slots:
    // With no aspects configured no step is ever read, so each pin costs four requests: 113, 114,
    // 116 and 118. Request 116 goes out twice per pin, once for the events and once for the init
    // value. The total is 11 + 65 + 128 = 204.
    void verifyAll_matchingBoard() {
        VerifyRig rig;
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Done);
        QCOMPARE(rig.report.lines(), kAllGood);
        // Unlike the event control driver, this one puts no line break after the verdict.
        QVERIFY(rig.report.text().ends_with("\r\nVerify OK"));
        QVERIFY(rig.texts().empty());
        // 11 general rows, 32 + 32 event reads and the enable map, 4 reads per pin.
        QCOMPARE(rig.requests.size(), std::size_t(11 + 65 + 32 * 4));
    }

    // Base 0 drops both notes and changes nothing else: the same board replies still match, since
    // the base affects only how numbers are shown.
    void verifyAll_numberingFromZeroHasNoNotes() {
        VerifyRig rig;
        rig.store.numberingBase = 0;
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Done);
        QCOMPARE(rig.report.lines(), (std::vector<std::string>{"Start General Settings Verification",
                                                               "Start EC Verification", "Start Pin Verification",
                                                               "Verify OK"}));
    }

    // One report serves all four runs, yet each expected text holds only the latest run, so a
    // driver has to start by emptying it. The line break after the last line differs too: the pin
    // driver leaves it out after the verdict, the event driver writes it.
    void otherDrivers_closingWords() {
        VerifyRig rig;
        QCOMPARE(runVerifyAllPins(rig.session, rig.report), Outcome::Done);
        QCOMPARE(rig.report.text(), std::string("Start Pin Verification\r\nNote: Numbering starts at 1\r\nVerify OK"));
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Done);
        QCOMPARE(rig.report.text(),
                 std::string("Start EC Verification\r\nNote: Numbering starts at 1\r\nVerify OK\r\n"));

        // The store still says configuration 0, so the 2 is a difference. On failure this driver
        // ends with the finding itself and adds no closing word, where the full run would add
        // "Verification Stopped".
        rig.set({114, 0}, Payload{114, 0, 2});  // aspect configuration differs
        QCOMPARE(runVerifyAllPins(rig.session, rig.report), Outcome::Failed);
        QCOMPARE(rig.report.text(),
                 std::string("Start Pin Verification\r\nNote: Numbering starts at 1\r\nPin 1: Aspectconfig does not compare\r\n"));
        // The first byte 0x05 is input 0 with action 5, where the store has none. The override set
        // above for 114 does not matter here, because event control never asks for it.
        rig.set({117, 31}, Payload{117, 31, 0x05, 0x1F, 0x2F, 0x3F});
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Failed);
        QVERIFY(!rig.report.text().ends_with("Verify OK\r\n"));
    }

    // Two flags are needed because findings differ in weight. A value that differs fails the run
    // but lets the remaining general rows be asked, a malformed reply mostly ends the check at
    // once, and a few odd replies are only noted and leave the result good.
    void generalRows_data() {
        QTest::addColumn<Payload>("request");
        QTest::addColumn<Override>("reply");
        QTest::addColumn<QStringList>("lines");  // after the start line
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("rowsAfterAsked");  // the serial port row still asked

        // The bytes after the two echoed ones are the ID text, here compared with the empty ID of
        // a fresh store.
        QTest::newRow("ID differs") << Payload{112, 10} << Override(Payload{112, 10, 'B', 'o', 'x'})
                                    << QStringList{"ID does not compare: TarvexConfig = <> Tarvex = <Box>"} << false
                                    << true;
        QTest::newRow("ID n 1") << Payload{112, 10} << Override(Payload{112})
                                << QStringList{"ReadIDString: No valid response"} << false << false;
        QTest::newRow("ID echo") << Payload{112, 10} << Override(Payload{112, 1})
                                 << QStringList{"ReadIDString: No valid response"} << false << false;
        QTest::newRow("ID invalid reply skips the row")
            << Payload{112, 10} << Override(kReplyWithOtherSequenceBit) << QStringList{} << true << true;
        // On the direct link a reply that never comes unticks "Bidirectional
        // Comm.", so the rows after it go unanswered too and the DCC row ends the check.
        QTest::newRow("ID unanswered on the direct link")
            << Payload{112, 10} << Override() << QStringList{} << false << false;
        // This row keeps the right echo and breaks the length; the next keeps the full six bytes
        // and breaks the echo. Changing one thing at a time shows which of the two messages
        // belongs to which fault.
        QTest::newRow("HWC size") << Payload{112, 1} << Override(Payload{112, 1, 0})
                                  << QStringList{"HWCRead: No valid response size"} << false << false;
        QTest::newRow("HWC type") << Payload{112, 1} << Override(Payload{112, 2, 0, 0, 0, 0})
                                  << QStringList{"HWCRead: No valid response type"} << false << false;
        // All four bytes differ from the stored zeros, yet a single line is expected: the
        // comparison reports the configuration as a whole.
        QTest::newRow("HWC differs once") << Payload{112, 1} << Override(Payload{112, 1, 1, 2, 3, 3})
                                          << QStringList{"Hardware configuration does not compare"} << false << true;
        QTest::newRow("HWC invalid reply skips")
            << Payload{112, 1} << Override(kReplyWithOtherSequenceBit) << QStringList{} << true << true;
        // A reply without its two address bytes is noted but does not fail the run, while the next
        // row, complete but with echo 12 instead of 4, gives the same text and ends the check. The
        // text alone does not tell the two apart.
        QTest::newRow("DCC n 2 noted, result kept") << Payload{112, 4} << Override(Payload{112, 4})
                                                   << QStringList{"DCC Address: No valid response"} << true << true;
        QTest::newRow("DCC echo ends") << Payload{112, 4} << Override(Payload{112, 12, 1, 0})
                                       << QStringList{"DCC Address: No valid response"} << false << false;
        QTest::newRow("DCC differs") << Payload{112, 4} << Override(Payload{112, 4, 44, 4})
                                     << QStringList{"DCC address does not compare"} << false << true;
        // Silence ends the check without a line, so the report goes straight from the start line
        // to "Verification Stopped".
        QTest::newRow("DCC no reply ends silently") << Payload{112, 4} << Override() << QStringList{} << false << false;
        QTest::newRow("XDCC n 3 noted") << Payload{112, 12} << Override(Payload{112, 12, 1})
                                        << QStringList{"eXtended DCC Address: No valid response"} << true << true;
        QTest::newRow("XDCC differs") << Payload{112, 12} << Override(Payload{112, 12, 2, 0})
                                      << QStringList{"eXtended DCC address does not compare"} << false << true;
        QTest::newRow("options size") << Payload{112, 5} << Override(Payload{112, 5})
                                      << QStringList{"DCC Options: No valid response"} << false << false;
        QTest::newRow("options differ") << Payload{112, 5} << Override(Payload{112, 5, 3})
                                        << QStringList{"DCC Options do not compare"} << false << true;
        // The sizes in the text count the whole reply with its two echoed bytes: 112,8,0 is 3, and
        // two value bytes would make it 4.
        QTest::newRow("serial address size")
            << Payload{112, 8} << Override(Payload{112, 8, 0})
            << QStringList{"Serial Address Settings: No valid response, size = 3 expected = 4"} << false << false;
        QTest::newRow("serial address echo")
            << Payload{112, 8} << Override(Payload{112, 9, 0, 0})
            << QStringList{"Serial Address Settings: No valid response, msg = 112,9 expected = 112,8"} << false
            << false;
        QTest::newRow("serial address differs") << Payload{112, 8} << Override(Payload{112, 8, 0, 64})
                                                << QStringList{"Serial Address Settings do not compare"} << false
                                                << true;
        QTest::newRow("xaddr size") << Payload{112, 2} << Override(Payload{112, 2})
                                    << QStringList{"eXtended Address: No valid response, size = 2 expected = 3"}
                                    << false << false;
        QTest::newRow("xaddr echo") << Payload{112, 2} << Override(Payload{112, 3, 0})
                                    << QStringList{"eXtended Address: No valid response, msg = 112,3 expected = 112,2"}
                                    << false << false;
        QTest::newRow("xaddr differs, rows go on") << Payload{112, 2} << Override(Payload{112, 2, 5})
                                                   << QStringList{"eXtended Address does not compare"} << false << true;
        QTest::newRow("group mask size")
            << Payload{112, 3} << Override(Payload{112, 3, 0, 0, 0})
            << QStringList{"eXtended Group Mask: No valid response, size = 5 expected = 6"} << false << false;
        QTest::newRow("group mask echo")
            << Payload{112, 3} << Override(Payload{113, 3, 0, 0, 0, 0})
            << QStringList{"eXtended Group Mask: No valid response, msg = 113,3 expected = 112,3"} << false << false;
        // One changed byte out of four is enough, whatever its place in the mask.
        QTest::newRow("group mask differs") << Payload{112, 3} << Override(Payload{112, 3, 0, 0, 8, 0})
                                            << QStringList{"eXtended Group Mask does not compare"} << false << true;
        // Silence does give a line here, unlike for the DCC address. The text is shared by both
        // LEDs and does not name the one that failed.
        QTest::newRow("green no reply") << Payload{112, 6} << Override()
                                        << QStringList{"ReadLEDConfig: No valid response"} << false << false;
        QTest::newRow("orange size") << Payload{112, 7} << Override(Payload{112, 7})
                                     << QStringList{"ReadLEDConfig: No valid response"} << false << false;
        QTest::newRow("green differs") << Payload{112, 6} << Override(Payload{112, 6, 1})
                                       << QStringList{"Green LED configuration does not compare"} << false << true;
        QTest::newRow("orange differs") << Payload{112, 7} << Override(Payload{112, 7, 64})
                                        << QStringList{"Orange LED configuration does not compare"} << false << true;
        // The flag is true for these rows although the check fails, because the request it looks
        // for is the very one whose reply is bad.
        QTest::newRow("serial port size")
            << Payload{112, 13} << Override(Payload{112, 13, 0})
            << QStringList{"Serial Port Config: No valid response, size = 3 expected = 4"} << false << true;
        QTest::newRow("serial port echo")
            << Payload{112, 13} << Override(Payload{112, 14, 0, 0})
            << QStringList{"Serial Port Config: No valid response, msg = 112,14 expected = 112,13"} << false << true;
        QTest::newRow("serial port enable differs") << Payload{112, 13} << Override(Payload{112, 13, 1, 0})
                                                    << QStringList{"Serial Port Configuration does not compare"}
                                                    << false << true;
    }
    // Runs the full verification with one reply changed and compares the whole report, so an extra
    // or a missing line fails as surely as a wrong one.
    void generalRows() {
        QFETCH(Payload, request);
        QFETCH(Override, reply);
        QFETCH(QStringList, lines);
        QFETCH(bool, passes);
        QFETCH(bool, rowsAfterAsked);
        VerifyRig rig;
        // The rows are about what the verification makes of one bad reply;
        // asking again is the link's business and tested there.
        rig.link.setRetries(0);
        rig.set(request, reply);
        QCOMPARE(succeeded(runVerifyAll(rig.session, rig.report)), passes);

        std::vector<std::string> expected{"Start General Settings Verification"};
        // Findings stand directly behind the start line because the general settings are finished
        // before event control writes its own start line.
        for (const QString& l : lines) expected.push_back(l.toStdString());
        if (passes) {
            // A passing row must be followed by everything a clean run writes, which shows that
            // the later checks really ran.
            expected.insert(expected.end(), kAllGood.begin() + 1, kAllGood.end());
        } else {
            expected.push_back("Verification Stopped");
            QVERIFY(rig.requestsOf(116).empty());  // event control is not verified
        }
        QCOMPARE(rig.report.lines(), expected);
        const auto& asked = rig.requests;
        // The request 112,13 comes after the rows tried above it. Finding it among the requests
        // shows that the bad reply did not end the general check; its absence shows that it did.
        QCOMPARE(std::find(asked.begin(), asked.end(), Payload{112, 13}) != asked.end(), rowsAfterAsked);
    }

    // The table covers the three reads of event control: 116 for Event-On, 117 for Event-Off and
    // 112,11 for the enable map. The base is a column because it shifts the pin number in the
    // texts.
    void eventRows_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<Payload>("request");
        QTest::addColumn<Override>("reply");
        QTest::addColumn<QStringList>("lines");  // after the start line and the note
        QTest::addColumn<bool>("passes");

        // The reply's 0x13 means input 1, action 3. The pin is index 4 and is shown as 5 because
        // numbering starts at 1, whereas the input number is not shifted. An action that is not
        // set is shown as -1.
        QTest::newRow("Event-On action 3 of input 1 on pin 4")
            << 1 << Payload{116, 4} << Override(Payload{116, 4, 127, 0x0F, 0x13, 0x2F, 0x3F})
            << QStringList{"Event-On(1) for pin  5 does not compare: Configured Action = -1, Tarvex Reply = 3"}
            << false;
        // The byte stands in the place of input 1 but names input 2 in its high bits, so its
        // action 3 is ignored and the place counts as none, which equals the store.
        QTest::newRow("byte of another input counts as none")
            << 1 << Payload{116, 4} << Override(Payload{116, 4, 127, 0x0F, 0x23, 0x2F, 0x3F}) << QStringList{} << true;
        // 0x37 is input 3 with action 7. With base 0 the pin index 9 is shown unchanged, and no
        // note is expected.
        QTest::newRow("Event-Off with numbering from 0")
            << 0 << Payload{117, 9} << Override(Payload{117, 9, 0x0F, 0x1F, 0x2F, 0x37})
            << QStringList{"Event-Off(3) for pin  9 does not compare: Configured Action = -1, Tarvex Reply = 7"}
            << false;
        // The reply lacks the byte of the last input. The next row has the full length but echoes
        // pin 1 instead of 0. Both are taken as the function not being supported, and the run
        // fails.
        QTest::newRow("Event-On not supported")
            << 1 << Payload{116, 3} << Override(Payload{116, 3, 127, 0x0F, 0x1F, 0x2F})
            << QStringList{"Read Event-On: Function not supported by Device"} << false;
        QTest::newRow("Event-Off not supported")
            << 1 << Payload{117, 0} << Override(Payload{117, 1, 0x0F, 0x1F, 0x2F, 0x3F})
            << QStringList{"Read Event-Off: Function not supported by Device"} << false;
        QTest::newRow("enable map size") << 1 << Payload{112, 11} << Override(Payload{112, 11, 15})
                                         << QStringList{"ECInit: No valid response size"} << false;
        QTest::newRow("enable map type") << 1 << Payload{112, 11} << Override(Payload{112, 12, 15, 15})
                                         << QStringList{"ECInit: No valid response type"} << false;
        // A fresh store matches 15 in both masks. Here 14 clears one bit of the first byte only,
        // so the OFF mask must stay unmentioned.
        QTest::newRow("ON mask differs") << 1 << Payload{112, 11} << Override(Payload{112, 11, 14, 15})
                                         << QStringList{"ECInit: ON-mask does not compare"} << false;
        QTest::newRow("both masks differ") << 1 << Payload{112, 11} << Override(Payload{112, 11, 0, 0})
                                           << QStringList{"ECInit: ON-mask does not compare",
                                                          "ECInit: OFF-mask does not compare"}
                                           << false;
        // Silence on this request adds no line and no failure, unlike a reply of wrong size or
        // type.
        QTest::newRow("enable map unanswered keeps the result")
            << 1 << Payload{112, 11} << Override() << QStringList{} << true;
    }
    // Retries stay at their default here, unlike in generalRows. The report of a failed event run
    // ends with its last finding, so nothing is appended when the row does not pass.
    void eventRows() {
        QFETCH(int, base);
        QFETCH(Payload, request);
        QFETCH(Override, reply);
        QFETCH(QStringList, lines);
        QFETCH(bool, passes);
        VerifyRig rig;
        rig.store.numberingBase = uint8_t(base);
        rig.set(request, reply);
        QCOMPARE(succeeded(runEcVerify(rig.session, rig.report)), passes);
        std::vector<std::string> expected{"Start EC Verification"};
        // The note belongs to numbering from 1 and comes before any finding; with base 0 it must
        // be absent.
        if (base == 1) expected.push_back("Note: Numbering starts at 1");
        for (const QString& l : lines) expected.push_back(l.toStdString());
        if (passes) expected.push_back("Verify OK");
        QCOMPARE(rig.report.lines(), expected);
    }

    // Reading Event-On stops at the first pin that does not support it, but Event-Off is a
    // separate function and is still read for every pin.
    void eventOn_notSupportedAsksNoFurtherPinsButEventOff() {
        VerifyRig rig;
        rig.set({116, 3}, Payload{116, 3, 127});
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Failed);
        // Pins 0, 1 and 2 answer, and pin 3 gives the short reply that ends the loop: four
        // requests.
        QCOMPARE(rig.requestsOf(116).size(), std::size_t(4));
        QCOMPARE(rig.requestsOf(117).size(), std::size_t(32));
    }

    // The opposite direction of the table above: the store holds an action and the board has none.
    void eventOff_storedActionAgainstNone() {
        VerifyRig rig;
        rig.store.numberingBase = 0;
        rig.store.eventControl[0].eventOff[0] = 5;
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Failed);
        // Index 1 is the first finding only because base 0 leaves out the note; with base 1 the
        // note would stand there.
        QCOMPARE(rig.report.lines()[1],
                 std::string("Event-Off(0) for pin  0 does not compare: Configured Action = 5, Tarvex Reply = -1"));
    }

    // On the wire a cleared bit means enabled. All eight flags set in the page therefore match two
    // zero bytes, just as the fresh store with none set matches 15 and 15.
    void enableMap_isInverted() {
        VerifyRig rig;
        for (int k = 0; k < 8; ++k) rig.page.setInitEnable(k, true);
        rig.set({112, 11}, Payload{112, 11, 0, 0});
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Done);
    }

    // A difference lets the remaining pins be verified, while a reply that cannot be read ends the
    // run. The flag goesOn tells the two apart, since both close with "Verification Stopped".
    void pinRows_data() {
        QTest::addColumn<Payload>("request");
        QTest::addColumn<Override>("reply");
        QTest::addColumn<QStringList>("lines");  // after the start line and the note
        QTest::addColumn<bool>("goesOn");        // pin 31 is still verified

        QTest::newRow("pin config differs") << Payload{113, 2} << Override(Payload{113, 2, 4, 1, 2})
                                            << QStringList{"Pin 3: Pinconfig does not compare"} << true;
        // A reply that starts with 81 is read like one that starts with 113; the rest says not
        // configured, as the store does, so nothing is reported.
        QTest::newRow("active echo 81 accepted") << Payload{113, 2} << Override(Payload{81, 2, 0}) << QStringList{}
                                                 << true;
        // Only the two echoed bytes arrive, without the value that says whether the pin is
        // configured. Such a reply cannot be compared, so it ends the run with a line that names
        // no pin.
        QTest::newRow("pin config k 0") << Payload{113, 2} << Override(Payload{113, 2})
                                        << QStringList{"No valid response"} << false;
        QTest::newRow("pin config wrong pin") << Payload{113, 2} << Override(Payload{113, 3, 0})
                                              << QStringList{"No valid response"} << false;
        // One reply yields the same line twice, and the run still goes on to the last pin.
        QTest::newRow("short PWM reply counts twice") << Payload{113, 0} << Override(Payload{113, 0, 2, 5})
                                                      << QStringList{"Pin 1: Pinconfig does not compare",
                                                                     "Pin 1: Pinconfig does not compare"}
                                                      << true;
        QTest::newRow("aspect config malformed") << Payload{114, 7} << Override(Payload{114, 7})
                                                 << QStringList{"No valid response"} << false;
        // The four event bytes keep their fresh values on purpose. Event control sends this same
        // request earlier in the run, and any other byte there would add a finding of its own
        // before the pins are reached.
        QTest::newRow("init differs") << Payload{116, 0} << Override(Payload{116, 0, 114, 0x0F, 0x1F, 0x2F, 0x3F})
                                      << QStringList{"Pin 1: Init does not compare"} << true;
        QTest::newRow("init not valid is not compared")
            << Payload{116, 0} << Override(Payload{116, 0, 0x62, 0x0F, 0x1F, 0x2F, 0x3F}) << QStringList{} << true;
        // As with the serial settings the length counts the echoed bytes, so two values make 4
        // where 5 are expected. Unlike a malformed pin or aspect configuration, this does not end
        // the run.
        QTest::newRow("address config short")
            << Payload{118, 3} << Override(Payload{118, 3, 9, 17})
            << QStringList{"Pin Address Configuration: Invalid Response, expected 5,118,3, received 4,118,3"} << true;
        // Each of the next rows changes one of the three bytes 9, 17 and 64, so that the DCC part,
        // the serial part and the device pointer are each reported by their own line.
        QTest::newRow("address config DCC differs") << Payload{118, 3} << Override(Payload{118, 3, 1, 17, 64})
                                                    << QStringList{"Pin 4: DCC Address Configuration does not compare"}
                                                    << true;
        QTest::newRow("address config Pellam differs")
            << Payload{118, 3} << Override(Payload{118, 3, 9, 16 + 8 + 2, 64})
            << QStringList{"Pin 4: Serial Address Configuration does not compare"} << true;
        QTest::newRow("byte 100 is a device pointer")
            << Payload{118, 3} << Override(Payload{118, 3, 9, 17, 100})
            << QStringList{"Pin 4: Device Pointer does not compare"} << true;
        // Unlike 100 above, 40 is not accepted as a device pointer at all, so it gets the
        // invalid-response line instead of a comparison.
        QTest::newRow("byte 40 is invalid") << Payload{118, 3} << Override(Payload{118, 3, 40, 17, 64})
                                            << QStringList{"Pin Address Configuration: Invalid Response 2"} << true;
        QTest::newRow("no reply ends") << Payload{118, 3} << Override() << QStringList{} << false;
    }
    void pinRows() {
        QFETCH(Payload, request);
        QFETCH(Override, reply);
        QFETCH(QStringList, lines);
        QFETCH(bool, goesOn);
        VerifyRig rig;
        rig.set(request, reply);
        // The run has to stand first in this condition: with the operands swapped, rows without
        // lines would skip it and leave the report empty. Rows with lines must fail; those without
        // are settled by the verdict expected below.
        QVERIFY(!succeeded(runVerifyAll(rig.session, rig.report)) || lines.isEmpty());
        // The event control lines stay in the expectation because the pins are only reached after
        // a clean pass through it. Only the verdict is removed.
        std::vector<std::string> expected(kAllGood.begin(), kAllGood.end() - 1);
        for (const QString& l : lines) expected.push_back(l.toStdString());
        // An empty list alone does not mean success: when the address request goes unanswered
        // there is no line either, yet the run stops. Both conditions are needed.
        expected.push_back(lines.isEmpty() && goesOn ? "Verify OK" : "Verification Stopped");
        QCOMPARE(rig.report.lines(), expected);
        // Request 118 for pin 31 is the last one of a complete run. The check for an empty list
        // protects back(), which may not be called on an empty vector.
        QCOMPARE(!rig.requestsOf(118).empty() && rig.requestsOf(118).back() == Payload({118, 31}), goesOn);
    }

    void steps_firstDifferenceOfAnAspectOnly() {
        VerifyRig rig;
        PinRecord& pin = rig.store.pins[4];
        // The store and the board's reply to 114 must agree, otherwise the aspect configuration
        // itself would be reported as well.
        pin.aspectConfig = 2;  // 12 aspects of 3 steps
        rig.set({114, 4}, Payload{114, 4, 2});
        // Steps 0 and 1 both differ from the stored zeros. The second difference is there to show
        // that it is neither read nor reported once the first is found.
        rig.set({115, 4, 2, 0}, Payload{115, 4, 2, 0, 5, 0, 0, 0, 0});
        rig.set({115, 4, 2, 1}, Payload{115, 4, 2, 1, 6, 0, 0, 0, 0});
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Failed);
        std::vector<std::string> expected(kAllGood.begin(), kAllGood.end() - 1);
        // The pin is shifted to numbering from 1, so index 4 is shown as 5, but the aspect keeps
        // its index 2.
        expected.push_back("Pin 5: Aspect 2 does not compare");
        expected.push_back("Verification Stopped");
        QCOMPARE(rig.report.lines(), expected);
        // Aspect 2 stops at its first difference; aspects 3..11 are still read; all 32 pins compared.
        std::vector<Payload> steps = rig.requestsOf(115);
        // Aspects 0 and 1 are read in full (6), aspect 2 only up to its first step (1), and the
        // nine after it in full again (27): 34 requests.
        QCOMPARE(steps.size(), std::size_t(2 * 3 + 1 + 9 * 3));
        QCOMPARE(rig.requestsOf(118).back(), (Payload{118, 31}));
    }

    // A stored step has six fields but travels in five bytes, so the comparison has to use the
    // packed form. This test pairs stored steps with the bytes they become.
    void steps_sendSerialFullBytesCompareEqual() {
        VerifyRig rig;
        PinRecord& pin = rig.store.pins[0];
        pin.aspectConfig = 3;  // 4 aspects of 9 steps
        // The value 200 does not fit in seven bits and travels as two bytes, 1 and 72, since 1 *
        // 128 + 72 = 200. The 1 takes the place of the field before it.
        pin.aspects[1].steps[2] = AspectStep{4, 0, 0, 200, 5, 7};
        // Here the second field, 1, is folded into the first byte as 16: 35 + 16 = 51. The other
        // four fields follow unchanged.
        pin.aspects[1].steps[3] = AspectStep{35, 1, 2, 3, 4, 5};
        rig.set({114, 0}, Payload{114, 0, 3});
        rig.set({115, 0, 1, 2}, Payload{115, 0, 1, 2, 4, 1, 72, 5, 7});
        rig.set({115, 0, 1, 3}, Payload{115, 0, 1, 3, 35 + 16, 2, 3, 4, 5});
        QCOMPARE(runVerifyAllPins(rig.session, rig.report), Outcome::Done);
        // Four aspects of nine steps. The full count shows that no aspect was cut short by a
        // difference.
        QCOMPARE(rig.requestsOf(115).size(), std::size_t(36));
    }

    // The store has 43 and the board 50 in the third value, and the two must still compare equal;
    // the other twelve values are identical.
    void pinConfig_servoFlagsInTheOldLayout() {
        VerifyRig rig;
        PinRecord& pin = rig.store.pins[6];
        pin.pinConfig = {1, 64, 43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        rig.set({113, 6}, Payload{113, 6, 1, 64, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        QCOMPARE(runVerifyAllPins(rig.session, rig.report), Outcome::Done);
    }

    // The cancel falls after ten pin requests, that is after pins 0 and 1 with four each and two
    // of pin 2. The exact request count shows that nothing more goes out, and the user is told
    // once by a message besides the report.
    void cancel_stopsAtOnceAndSaysSo() {
        VerifyRig rig;
        rig.cancelAfter = 11 + 65 + 10;  // in the middle of the pins
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Cancelled);
        QCOMPARE(rig.requests.size(), std::size_t(11 + 65 + 10));
        auto lines = rig.report.lines();
        QCOMPARE(lines.back(), std::string("Verification Stopped"));
        QCOMPARE(lines[lines.size() - 2], std::string("Verification cancelled"));
        QCOMPARE(rig.texts(), std::vector<std::string>{kOperationCancelled});
    }

    // An LED row that gets no reply normally writes "ReadLEDConfig: No valid response". A cancel
    // also leaves it without a reply, but must not be reported as a fault of the board.
    void cancel_beforeAnLedRowAddsNoFinding() {
        VerifyRig rig;
        rig.cancelAfter = 8;  // the group mask is the last request that goes out
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Cancelled);
        QCOMPARE(rig.requests.size(), std::size_t(8));
        QCOMPARE(rig.report.lines(), (std::vector<std::string>{"Start General Settings Verification",
                                                               "Verification cancelled", "Verification Stopped"}));
    }

    // Everything has been read and matches by then, but a cancelled run must not claim "Verify
    // OK". The event driver closes with the cancel line itself, without "Verification Stopped".
    void cancel_afterTheLastExchangeIsNoSuccess() {
        VerifyRig rig;
        rig.cancelAfter = 65;  // the enable map, the last request of event control
        QCOMPARE(runEcVerify(rig.session, rig.report), Outcome::Cancelled);
        QCOMPARE(rig.report.lines().back(), std::string("Verification cancelled"));
    }

    // The total of 108 is 11 general rows, 65 event requests and 32 pins: a pin counts as one
    // step, although it takes four requests.
    void progress_countsThroughAllThreeChecks() {
        VerifyRig rig;
        RecordingProgress progress;
        rig.session.progress = &progress;
        QCOMPARE(runVerifyAll(rig.session, rig.report), Outcome::Done);
        QCOMPARE(progress.counts.size(), std::size_t(108));
        // Each step is reported before it counts as done, so the numbers run from 0 to 107 and 108
        // of 108 is never reported.
        for (std::size_t i = 0; i < progress.counts.size(); ++i)
            QCOMPARE(progress.counts[i], std::make_pair(int(i), 108));
        QCOMPARE(progress.names.front(), std::string("General settings"));
        // Entries 0 to 10 are the general rows, so index 11 is the first step of event control.
        QCOMPARE(progress.names[11], std::string("Event-On, pin 1"));
        QCOMPARE(progress.names.back(), std::string("Pin 32"));
    }
};

// This suite brings no main of its own; the caller passes the arguments on to Qt Test. The result
// is 0 when all tests passed.
int runVerifyCheckTests(int argc, char** argv) {
    TstVerifyChecks t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_verify_Checks.moc"
