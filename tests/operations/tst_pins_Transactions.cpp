// Pin transactions over a scripted port: the bytes they send, the replies they
// refuse, the pauses, progress and cancel.

#include "LinkMessages.h"
#include "OperationScheduler.h"
#include "PinEventMessages.h"
#include "PinEventOperations.h"
#include "PinTransactions.h"
#include "tst_pins_Rig.h"
#include "tst_pins_Runners.h"

#include <QTest>

#include <set>

using namespace tarvex;
using namespace tarvex::test;

// Makes the payload type known to Qt's type system, as it serves as a column of the data tables
// below. The macro specialises a Qt template and therefore stands outside the namespaces.
Q_DECLARE_METATYPE(tarvex::test::Payload)

namespace {

// A board whose pins have no aspects, no initial aspect, one address of each
// kind, no device and no configuration; writes get no reply.
std::optional<Payload> plainBoard(const Payload& p) {
    // Guards the access to the pin number below. The reads are answered with the echo of command
    // and pin first; anything else, writes included, falls through to no reply.
    if (p.size() < 2) return std::nullopt;
    switch (p[0]) {
    case 114: return Payload{114, p[1], 0};
    case 116: return Payload{116, p[1], 127, 15, 31, 47, 63};
    case 118: return Payload{118, p[1], 1, 17, 64};
    case 113:
    case 81: return Payload{p[0], p[1], 0};
    default: return std::nullopt;
    }
}

// Gives -1 for a payload without a pin byte, which cannot be mistaken for a pin index.
int pinOf(const Payload& p) { return p.size() > 1 ? p[1] : -1; }

// The user presses Cancel during the pause after the nth write without reply.
class CancelDuringPause final : public Clock {
public:
    // Wraps the test's clock, so time still passes as usual. The pauses count from 1: with 3, the
    // third call of sleepFor requests the cancel. Clock and progress are borrowed and must outlive
    // this object.
    CancelDuringPause(FakeClock& clock, Progress& progress, int pause) : m_clock(clock), m_progress(progress), m_pause(pause) {}
    TimePoint now() override { return m_clock.now(); }
    void sleepFor(Duration d) override {
        // The pause runs out in full before the cancel is requested, so the link finds the request
        // when it returns from sleeping.
        m_clock.sleepFor(d);
        if (++m_pauses == m_pause) m_progress.requestCancel();
    }

private:
    FakeClock& m_clock;
    Progress& m_progress;
    int m_pause;
    int m_pauses = 0;
};

// Like PinRig, but the link sleeps on the cancelling clock while the port keeps the plain one. The
// order of the members matters: clock and progress must exist before the cancelling clock, and
// that before the link.
struct PauseRig : InitialisedStore {
    explicit PauseRig(int cancelInPause) : cancelling(clock, progress, cancelInPause) {
        link.setPort(&port);
        link.state().linkSequence = 0x40;  // synchronised: one frame per write
        // With the bidirectional state off, writes expect no reply and are spaced by pauses
        // instead. Those pauses are what this rig counts.
        link.state().setBidirectional(false);
    }
    FakeClock clock;
    RecordingProgress progress;
    CancelDuringPause cancelling;
    RecordingPrompts prompts;
    ScriptedPort port{clock};
    Link link{store, cancelling, prompts};
    EventControlModel page{store};
    BoardSession session{link, page, nullptr, &progress, {}};
};

}  // namespace

// With PinRig each write is exactly one frame, so the index of a request is the index of its
// message. Tests of writes mostly switch the bidirectional state off, as the port gives no answer
// by itself; tests of reads script the board with answerWith.
class TstPinTransactions : public QObject {
    Q_OBJECT

private slots:
    void writeFourAspectPin_withoutReplies_pauses39Times() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.store.pins[2].aspectConfig = 3;
        QCOMPARE(writeOnePin(rig.session, 2), Outcome::Done);
        QCOMPARE(rig.requests().size(), std::size_t(40));
        // The pauses lie between the writes: 40 messages leave 39 gaps of 100 ms, 3900 ms in all.
        // No pause follows the last message.
        QCOMPARE(rig.clock.sleeps(), 39);
        QCOMPARE(rig.clock.slept(), Duration(std::chrono::milliseconds(3900)));
        QVERIFY(rig.prompts.entries.empty());
    }

    void writeOnePin_sendsOnlyTheShape_data() {
        QTest::addColumn<int>("aspectConfig");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("aspects");
        QTest::addColumn<int>("steps");
        QTest::newRow("no aspects") << 0 << 4 << 0 << 0;
        QTest::newRow("4 aspects of 9") << 3 << 40 << 4 << 9;
        QTest::newRow("12 aspects of 3") << 2 << 40 << 12 << 3;
        // A value without a known shape counts as having no aspects, so no steps go out, but the
        // value 7 itself is still sent unchanged in the first message.
        QTest::newRow("unknown shape") << 7 << 4 << 0 << 0;
    }
    void writeOnePin_sendsOnlyTheShape() {
        QFETCH(int, aspectConfig);
        QFETCH(int, messages);
        QFETCH(int, aspects);
        QFETCH(int, steps);
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.store.pins[9].aspectConfig = uint8_t(aspectConfig);
        QCOMPARE(writeOnePin(rig.session, 9), Outcome::Done);
        const auto reqs = rig.requests();
        QCOMPARE(int(reqs.size()), messages);
        QCOMPARE(reqs[0], (Payload{98, 9, aspectConfig}));
        QCOMPARE(reqs[1][0], 100);
        QCOMPARE(reqs[2][0], 102);
        // The steps begin after the three opening messages and go aspect by aspect, each aspect's
        // steps in rising order. A step message has nine values: command, pin, aspect, step and
        // five bytes of content. The pin configuration closes the sequence.
        int i = 3;
        for (int a = 0; a < aspects; ++a)
            for (int s = 0; s < steps; ++s, ++i) {
                QCOMPARE(reqs[std::size_t(i)].size(), std::size_t(9));
                QCOMPARE(reqs[std::size_t(i)][0], 99);
                QCOMPARE(reqs[std::size_t(i)][2], a);
                QCOMPARE(reqs[std::size_t(i)][3], s);
            }
        QCOMPARE(reqs.back()[0], 97);
    }

    void writeOnePin_encodesEveryField() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        PinRecord& r = rig.store.pins[5];
        r.aspectConfig = 3;
        r.initAspect = 3;
        r.devicePointer = -3;
        r.dccAddressCount = 2;
        r.xdccAddressCount = 1;
        r.pellamAddressCount = 3;
        r.aspects[0].steps[0] = AspectStep{5, 0, 0, 200, 5, 0};
        r.aspects[1].steps[8] = AspectStep{3, 1, 30, 1, 0, 0};
        r.pinConfig = {1, 70, 70, 64, 127, 58, 127, 127, 64, 0, 64, 0, 99};
        QCOMPARE(writeOnePin(rig.session, 5), Outcome::Done);
        const auto reqs = rig.requests();
        // Initial aspect 3 travels as 114; the read tests below decode the same number back to 3.
        QCOMPARE(reqs[1], (Payload{100, 5, 114}));
        // The first byte joins two counts, 2 + 8 x 1 = 10. The second is 16 + 3 = 19. The third is
        // the pointer in five-bit two's complement plus 64: -3 becomes 29, and 64 + 29 = 93.
        QCOMPARE(reqs[2], (Payload{102, 5, 10, 19, 93}));
        // Parameter 200 does not fit into seven bits, so it is split: 200 = 1 x 128 + 72, with the
        // 1 in the place where other opcodes carry their offset.
        QCOMPARE(reqs[3], (Payload{99, 5, 0, 0, 5, 1, 72, 5, 0}));
        // Index 20 skips the three opening messages, the nine steps of aspect 0 and eight steps of
        // aspect 1. The fade flag adds 16 to the opcode: 3 + 16 = 19.
        QCOMPARE(reqs[3 + 9 + 8], (Payload{99, 5, 1, 8, 19, 30, 1, 0, 0}));
        // Type 1 sends twelve elements, so the thirteenth, 99, stays behind. Element 2 goes out as
        // 6 instead of 70.
        QCOMPARE(reqs.back(), (Payload{97, 5, 1, 70, 6, 64, 127, 58, 127, 127, 64, 0, 64, 0}));
        QCOMPARE(int(r.pinConfig[2]), 6);  // kept as the board will report it
    }

    void writePinConfig_activeSetCarriesActive1() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        PinRecord& r = rig.store.pins[1];
        r.pinConfig = {2, 10, 3, 28, 0, 31, 0, 0, 0, 0, 0, 0, 0};
        r.pinConfigActive1 = 17;
        QCOMPARE(writePinConfig(rig.session, PinConfigSet::Active, 1), Outcome::Done);
        // Command 65 writes the active set. Its element 1 comes from pinConfigActive1, so 17 is
        // sent and not the 10 of pinConfig; the other elements are shared. Type 2 ends after six
        // elements.
        QCOMPARE(rig.requests(), (std::vector<Payload>{{65, 1, 2, 17, 3, 28, 0, 31}}));
        QCOMPARE(rig.clock.sleeps(), 0);
    }

    void writeAspect_withoutShape_sendsNothing() {
        PinRig rig;
        rig.store.pins[3].aspectConfig = 0;
        // The missing shape is found before anything reaches the port. The caller gets a failure,
        // not a success with nothing sent.
        QCOMPARE(writeAspect(rig.session, 3, 0), Outcome::Failed);
        QVERIFY(rig.port.writes().empty());
    }

    void writeDevicePins_writesTheStoreMembers() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        // Pins 5, 6 and 8 all point at 4: 5 - 1, 6 - 2 and 8 - 4. Pin 7 points at 8, which is a
        // member and not the head, so pin 7 stays out. Naming member 6 is enough to find the whole
        // device.
        rig.store.pins[5].devicePointer = -1;
        rig.store.pins[6].devicePointer = -2;
        rig.store.pins[8].devicePointer = -4;
        rig.store.pins[7].devicePointer = 1;  // another device
        QCOMPARE(writeDevicePins(rig.session, 6), Outcome::Done);
        std::set<int> pins;
        for (const auto& p : rig.requests()) pins.insert(pinOf(p));
        QCOMPARE(pins, (std::set<int>{4, 5, 6, 8}));
        // Four pins without aspects take four messages each. Nothing is asked of the board: unlike
        // the device read, the write goes by the pointers in the store.
        QCOMPARE(rig.requests().size(), std::size_t(16));
    }

    void writeEveryPin_stopsAtTheFirstFailedSend() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        int sent = 0;
        rig.port.setResponder([&](std::span<const uint8_t>) -> ScriptedPort::Bytes {
            // The error is set while the ninth frame is being handled. No tenth may follow, for
            // this pin or a later one.
            if (++sent == 9) rig.port.injectWriteError("The device was removed");
            return {};
        });
        QCOMPARE(writeEveryPin(rig.session), Outcome::Failed);
        QCOMPARE(rig.requests().size(), std::size_t(9));  // pins 0, 1 and the first of pin 2
        QCOMPARE(pinOf(rig.requests().back()), 2);
    }

    void readOnePin_plainPin_takesFourExchanges() {
        PinRig rig;
        rig.answerWith(plainBoard);
        // The store starts with values that differ from the board's. The board reports no aspects,
        // so no steps are asked for and this old step stays, even though the store's own shape of
        // four aspects covered it.
        rig.store.pins[4].aspects[0].steps[0] = AspectStep{9, 0, 1, 2, 3, 0};
        rig.store.pins[4].aspectConfig = 3;
        rig.store.pins[4].initAspect = 2;
        rig.store.pins[4].dccAddressCount = 7;
        QCOMPARE(readOnePin(rig.session, 4), Outcome::Done);
        QCOMPARE(rig.requests(), (std::vector<Payload>{{114, 4}, {116, 4}, {118, 4}, {113, 4}}));
        const PinRecord& r = rig.store.pins[4];
        QCOMPARE(int(r.aspectConfig), 0);
        QCOMPARE(int(r.initAspect), 0);
        QCOMPARE(int(r.dccAddressCount), 1);
        QCOMPARE(r.aspects[0].steps[0], (AspectStep{9, 0, 1, 2, 3, 0}));  // outside the shape: kept
        QVERIFY(rig.prompts.entries.empty());
    }

    void readPinAspects_decodesSteps() {
        PinRig rig;
        // The reported shape 2 means twelve aspects of three steps. Two steps carry opcode 5 with
        // and without fade, and the rest share one answer: its first byte 50 is opcode 34 plus 16
        // for fade.
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 114) return Payload{114, p[1], 2};
            if (p[0] == 115) {
                if (p[2] == 1 && p[3] == 2) return Payload{115, p[1], 1, 2, 21, 1, 72, 5, 0};  // 5 with fade bit
                if (p[2] == 3 && p[3] == 0) return Payload{115, p[1], 3, 0, 5, 1, 72, 5, 0};
                return Payload{115, p[1], p[2], p[3], 50, 31, 2, 0, 0};
            }
            if (p[0] == 116) return Payload{116, p[1], 114, 15, 31, 47, 63};
            // The bytes come in another order than the one used for writing, because each is
            // recognised by its range and not by its place. 93 gives pointer -3, 9 is 1 + 8 x 1
            // and 20 is 16 + 4.
            if (p[0] == 118) return Payload{118, p[1], 64 + 29, 9, 20};
            return std::nullopt;
        });
        // Step 3 of aspect 0 lies just past the three steps of the shape, so the read must leave
        // it as it is.
        rig.store.pins[5].aspects[0].steps[3] = AspectStep{9, 0, 0, 7, 0, 0};
        QCOMPARE(readPinAspects(rig.session, 5), Outcome::Done);
        // One aspect configuration, 36 steps, then initial aspect and addresses. The pin
        // configuration is not part of this read.
        QCOMPARE(rig.requests().size(), std::size_t(1 + 36 + 2));
        const PinRecord& r = rig.store.pins[5];
        QCOMPARE(r.aspects[0].steps[0], (AspectStep{34, 1, 31, 2, 0, 0}));
        QCOMPARE(r.aspects[3].steps[0], (AspectStep{5, 0, 0, 200, 5, 0}));
        QCOMPARE(r.aspects[1].steps[2], (AspectStep{5, 1, 0, 200, 5, 0}));  // byte 21: opcode 5 with fade
        QCOMPARE(r.aspects[0].steps[3], (AspectStep{9, 0, 0, 7, 0, 0}));
        QCOMPARE(int(r.initAspect), 3);
        QCOMPARE(int(r.devicePointer), -3);
        QCOMPARE(int(r.dccAddressCount), 1);
        QCOMPARE(int(r.xdccAddressCount), 1);
        QCOMPARE(int(r.pellamAddressCount), 4);
    }

    // The last column tells where the read stops. A bad aspect configuration ends it after 1
    // request and a bad first step after 2; a bad address configuration comes after 1 + 36 + 1
    // good ones, as number 39. A malformed reply is not asked for again, unlike a missing one.
    void readPinAspects_malformedReplies_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("aspect config count") << 114 << Payload{114, 6, 2, 0} << msg::kNoValidResponse << 1;
        QTest::newRow("aspect config echo") << 114 << Payload{113, 6, 2} << msg::kNoValidResponse << 1;
        QTest::newRow("aspect config pin") << 114 << Payload{114, 7, 2} << msg::kNoValidResponse << 1;
        QTest::newRow("step of another aspect")
            << 115 << Payload{115, 6, 1, 0, 9, 0, 0, 0, 0} << msg::kNoValidResponse << 2;
        QTest::newRow("address config count") << 118 << Payload{118, 6, 1, 17} << msg::kPinAddressConfigInvalid << 39;
        QTest::newRow("address config echo") << 118 << Payload{102, 6, 1, 17, 64} << msg::kPinAddressConfigInvalid << 39;
        QTest::newRow("address byte 40") << 118 << Payload{118, 6, 3, 40, 64} << msg::kPinAddressConfigInvalid << 39;
        QTest::newRow("address byte 100") << 118 << Payload{118, 6, 3, 17, 100} << msg::kPinAddressConfigInvalid << 39;
    }
    void readPinAspects_malformedReplies() {
        QFETCH(int, command);
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        QFETCH(int, requests);
        PinRig rig;
        // The row's reply replaces the answer to one command. The other answers are valid and
        // describe the shape of twelve aspects, so the read gets as far as the command under test.
        rig.answerWith([&](const Payload& p) -> std::optional<Payload> {
            if (p[0] == command) return reply;
            if (p[0] == 114) return Payload{114, p[1], 2};
            if (p[0] == 115) return Payload{115, p[1], p[2], p[3], 9, 0, 0, 0, 0};
            return plainBoard(p);
        });
        // In the row with address byte 40 the valid 3 stands before the bad byte. Comparing the
        // whole record with this copy shows that the 3 was not stored.
        const PinRecord before = rig.store.pins[6];
        QCOMPARE(readPinAspects(rig.session, 6), Outcome::Failed);
        QCOMPARE(rig.prompts.texts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(int(rig.requests().size()), requests);
        // Nothing of the failed read stays, not even the bytes before the bad one.
        QVERIFY(rig.store.pins[6] == before);
    }

    void readPinAspects_unusableInitReplyMeansNone() {
        PinRig rig;
        rig.store.pins[1].initAspect = 4;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            // 0x6F is 111 and names no initial aspect. The read goes on and replaces the earlier 4
            // with 0, without a message, whereas a bad address configuration would end it.
            if (p[0] == 116) return Payload{116, p[1], 0x6F, 15, 31, 47, 63};
            return plainBoard(p);
        });
        QCOMPARE(readPinAspects(rig.session, 1), Outcome::Done);
        QCOMPARE(int(rig.store.pins[1].initAspect), 0);
        QVERIFY(rig.prompts.entries.empty());
    }

    void reads_tickBidirectionalEvenWhenTheyFail() {
        PinRig rig;
        // Without a port both reads fail before any traffic, so the state that is on afterwards
        // was switched on by the read itself and not by a reply.
        rig.link.setPort(nullptr);
        rig.link.state().setBidirectional(false);
        QCOMPARE(readPinAspects(rig.session, 0), Outcome::Failed);
        QVERIFY(rig.link.state().bidirectional());
        rig.link.state().setBidirectional(false);
        QCOMPARE(readPinConfig(rig.session, PinConfigSet::Permanent, 0), Outcome::Failed);
        QVERIFY(rig.link.state().bidirectional());
        // the closed port is the link's to report
        QCOMPARE(rig.prompts.texts(), (std::vector<std::string>{"Select communications port", "Select communications port"}));
    }

    // The request is asked three times; then the link's message and where the read stopped.
    void droppedReply_askedThreeTimesThenEndsTheRead() {
        PinRig rig;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 118) return std::nullopt;
            return plainBoard(p);
        });
        QCOMPARE(readOnePin(rig.session, 0), Outcome::Failed);
        QCOMPARE(rig.prompts.texts(),
                 (std::vector<std::string>{linkmsg::kNoResponse,
                                           "Read Pin stopped at Pin 1: No response received. Nothing was changed."}));
        // The requests that were answered are not repeated, only the one for the addresses. The
        // pin configuration, which would be next, is not asked for.
        QCOMPARE(rig.requests(), (std::vector<Payload>{{114, 0}, {116, 0}, {118, 0}, {118, 0}, {118, 0}}));
    }

    void readPinConfig_echoAndSets_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("element1");
        QTest::addColumn<int>("active1");
        // Columns element1 and active1 show where the reply's 90 ends up. A reply with the echo of
        // the other set is accepted, but the value goes to the set that was asked for. The three
        // refused replies leave both at 70.
        QTest::newRow("permanent") << 1 << Payload{113, 2, 1, 90, 8} << true << 90 << 70;
        QTest::newRow("permanent answered as active") << 1 << Payload{81, 2, 1, 90, 8} << true << 90 << 70;
        QTest::newRow("active") << 0 << Payload{81, 2, 1, 90, 8} << true << 70 << 90;
        QTest::newRow("no configuration bytes") << 1 << Payload{113, 2} << false << 70 << 70;
        QTest::newRow("other echo") << 1 << Payload{97, 2, 1, 90} << false << 70 << 70;
        QTest::newRow("other pin") << 1 << Payload{113, 3, 1, 90} << false << 70 << 70;
    }
    void readPinConfig_echoAndSets() {
        QFETCH(int, set);
        QFETCH(Payload, reply);
        QFETCH(bool, ok);
        QFETCH(int, element1);
        QFETCH(int, active1);
        PinRig rig;
        // Both places for element 1 start at 70, so a 90 shows which one the read has changed.
        rig.store.pins[2].pinConfig = {1, 70, 8, 64, 127, 58, 127, 127, 64, 0, 64, 0, 0};
        rig.store.pins[2].pinConfigActive1 = 70;
        rig.answerWith([&](const Payload&) { return std::optional<Payload>(reply); });
        // The number from the table is turned into the set: 1 is the permanent one, asked with
        // command 113, and 0 the active one, asked with 81.
        QCOMPARE(succeeded(readPinConfig(rig.session, PinConfigSet(set), 2)), ok);
        QCOMPARE(rig.requests(), (std::vector<Payload>{{set ? 113 : 81, 2}}));
        QCOMPARE(int(rig.store.pins[2].pinConfig[1]), element1);
        QCOMPARE(int(rig.store.pins[2].pinConfigActive1), active1);
        QCOMPARE(rig.prompts.entries.size(), std::size_t(ok ? 0 : 1));
        if (!ok) QCOMPARE(rig.prompts.texts()[0], std::string("No valid response"));
    }

    void readDevicePins_withoutPointerByte_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("message");
        QTest::newRow("numbering from 1") << 1 << "Cannot read DevicePointer from Pin 6";
        QTest::newRow("numbering from 0") << 0 << "Cannot read DevicePointer from Pin 5";
    }
    void readDevicePins_withoutPointerByte() {
        QFETCH(int, base);
        QFETCH(QString, message);
        PinRig rig;
        rig.store.numberingBase = uint8_t(base);
        // None of the three bytes is a device pointer: 1 and 2 are small counts and 17 is 16 + 1.
        // Without the pointer of the named pin its head is unknown, so the read ends after this
        // single request.
        rig.answerWith([](const Payload& p) -> std::optional<Payload> { return Payload{118, p[1], 1, 17, 2}; });
        QCOMPARE(readDevicePins(rig.session, 5), Outcome::Failed);
        // Both messages follow the store's numbering base: index 5 is Pin 6 when counting from 1
        // and Pin 5 when counting from 0.
        const std::string stopped =
            "Read Device stopped at Pin " + std::to_string(5 + base) + ": No valid response. Nothing was changed.";
        QCOMPARE(rig.prompts.texts(), (std::vector<std::string>{message.toStdString(), stopped}));
        QCOMPARE(rig.requests().size(), std::size_t(1));
    }

    void readDevicePins_ticksBidirectionalFirst() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.answerWith(plainBoard);
        QCOMPARE(readDevicePins(rig.session, 3), Outcome::Done);
        QVERIFY(rig.port.writes()[0][1] & 0x20);  // the first request already asks for a reply
        // plain board: every pin heads its own device, so only pin 3 is read
        std::set<int> read;
        for (const auto& p : rig.requests())
            if (p[0] == 114) read.insert(p[1]);
        QCOMPARE(read, std::set<int>{3});
        // One request finds the head of the named pin, 32 look through the pointers of the pins,
        // and four read pin 3, the single member, in full.
        QCOMPARE(rig.requests().size(), std::size_t(1 + 32 + 4));
    }

    void readDevicePins_cancelDuringTheLastExchangeIsNoSuccess() {
        PinRig rig;
        int exchanges = 0;
        rig.answerWith([&](const Payload& p) {
            // The cancel arrives while the 37th and last answer is being made, and that answer is
            // still valid. No further request follows that could notice the cancel, so it has to
            // be checked once more before the read counts as done.
            if (++exchanges == 1 + 32 + 4) rig.progress.requestCancel();  // pin 31's address configuration
            return plainBoard(p);
        });
        QCOMPARE(readDevicePins(rig.session, 3), Outcome::Cancelled);
        QCOMPARE(exchanges, 1 + 32 + 4);
        QCOMPARE(rig.prompts.texts(), std::vector<std::string>{kOperationCancelled});
    }

    void readEveryPin_reportsProgressPerPin() {
        PinRig rig;
        rig.answerWith(plainBoard);
        QCOMPARE(readEveryPin(rig.session), Outcome::Done);
        QCOMPARE(rig.requests().size(), std::size_t(32 * 4));
        // One report comes before each of the 32 pins and one at the end. The first therefore says
        // 0 of 32, and 32 is reached only by the last.
        QCOMPARE(rig.progress.reports.size(), std::size_t(33));
        QCOMPARE(rig.progress.reports[0].done, 0);
        QCOMPARE(rig.progress.reports[0].total, 32);
        QCOMPARE(rig.progress.reports[0].what, std::string("Pin 1"));
        QCOMPARE(rig.progress.reports[31].what, std::string("Pin 32"));
        QCOMPARE(rig.progress.reports[32].done, 32);
    }

    void cancel_stopsAtOnceChangesNothingAndSaysSo() {
        PinRig rig;
        int answered = 0;
        rig.answerWith([&](const Payload& p) -> std::optional<Payload> {
            if (++answered == 10) rig.progress.requestCancel();  // during pin 2's third exchange
            // The board's count 2 differs from the store's 1, so a pin kept from the broken read
            // would show.
            if (p[0] == 118) return Payload{118, p[1], 2, 17, 64};
            return plainBoard(p);
        });
        const auto before = rig.store.pins;
        QCOMPARE(readEveryPin(rig.session), Outcome::Cancelled);
        // Pins 0 and 1 take four requests each and pin 2 gets two. The request during which the
        // cancel arrives is the last one sent.
        QCOMPARE(rig.requests().size(), std::size_t(10));
        QCOMPARE(rig.prompts.texts(), std::vector<std::string>{kOperationCancelled});
        // Pins 1 and 2 were read whole before the cancel; they are not kept either.
        QCOMPARE(int(rig.store.pins[1].dccAddressCount), 1);
        QVERIFY(rig.store.pins == before);
        QVERIFY(rig.progress.reports.back().done < 32);
    }

    void cancel_duringTheLastExchangeOfAPinIsNoSuccess() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.store.pins[0].aspectConfig = 0;
        int sent = 0;
        rig.port.setResponder([&](std::span<const uint8_t>) -> ScriptedPort::Bytes {
            // With no aspects the fourth message is the last of the pin, so everything has gone
            // out when the cancel arrives.
            if (++sent == 4) rig.progress.requestCancel();
            return {};
        });
        QCOMPARE(writeOnePin(rig.session, 0), Outcome::Cancelled);
        QCOMPARE(rig.requests().size(), std::size_t(4));
        // The pin is not counted as written although its four messages went out, hence 0 of 1. A
        // cancelled write adds this warning because the board may have changed; a cancelled read
        // shows the first message alone.
        QCOMPARE(rig.prompts.texts(),
                 (std::vector<std::string>{kOperationCancelled,
                                           "The board now holds a partly written configuration (0 of 1 items "
                                           "written, stopped at Pin 1). Write it again to make it whole."}));
    }

    // The pause after a write is no write: a cancel there lets nothing more out.
    void cancel_duringThePauseAfterAWrite_sendsNoMore_data() {
        // Each write but the last is followed by one pause, so the number of the pause is also the
        // number of writes that have gone out. After the third, the pin configuration is still due
        // and must not be sent.
        QTest::addColumn<int>("pause");
        QTest::newRow("after the first write") << 1;
        QTest::newRow("after the third write") << 3;
    }
    void cancel_duringThePauseAfterAWrite_sendsNoMore() {
        QFETCH(int, pause);
        PauseRig rig(pause);
        rig.store.pins[0].aspectConfig = 0;
        QCOMPARE(writeOnePin(rig.session, 0), Outcome::Cancelled);
        QCOMPARE(rig.port.writes().size(), std::size_t(pause));
        QCOMPARE(rig.prompts.texts(),
                 (std::vector<std::string>{kOperationCancelled,
                                           "The board now holds a partly written configuration (0 of 1 items "
                                           "written, stopped at Pin 1). Write it again to make it whole."}));
    }

    void refreshAfterPinRead_runsEvenAfterAFailedRead() {
        PinRig rig;
        // The missing port makes the read fail at once, so the refreshes and the hidden label
        // below cannot depend on its success.
        rig.link.setPort(nullptr);
        rig.store.pins[0].dccAddressCount = 4;
        rig.label.show();
        runReadPin(rig.session);
        QCOMPARE(rig.session.refreshes.items(), (std::vector<Refresh>{Refresh::AddressDisplays, Refresh::AspectGrid,
                                                                      Refresh::AspectDetails, Refresh::PinConfigPage}));
        QVERIFY(!rig.label.visible());
        // The address index is worked out again from the store as well: pin 0 has 4 addresses, so
        // those of pin 1 start at 4.
        QCOMPARE(int(rig.store.dccAddressIndex[1]), 4);
    }

    void scheduledReadPin_runsInTheTickAndHidesTheLabel() {
        PinRig rig;
        OperationScheduler scheduler(rig.link, rig.label);
        registerPinEventOperations(scheduler, rig.session);
        rig.answerWith(plainBoard);
        rig.store.currentPin = 6;
        // A request shows the label and leaves the work waiting. Nothing is written to the port
        // until the tick, which runs the operation and hides the label again.
        QVERIFY(scheduler.request(OperationName::ReadPin));
        QVERIFY(rig.label.visible());
        QVERIFY(rig.port.writes().empty());
        scheduler.tick();
        QVERIFY(!rig.label.visible());
        QCOMPARE(rig.requests().size(), std::size_t(4));
        // A single pin gives two reports, one before it and one with 1 done. The name follows the
        // current pin, index 6, counted from 1.
        QCOMPARE(rig.progress.reports.size(), std::size_t(2));
        QCOMPARE(rig.progress.reports[0].what, std::string("Pin 7"));
        QCOMPARE(rig.progress.reports[1].done, 1);
    }

    void paspReadPin_showsThePinOnlyOnSuccess() {
        PinRig rig;
        rig.answerWith(plainBoard);
        rig.label.show();
        runPAspReadPin(rig.session);
        QCOMPARE(rig.session.refreshes.items(), (std::vector<Refresh>{Refresh::AspectGrid, Refresh::AspectDetails}));
        QVERIFY(!rig.label.visible());
        // Emptied so that the check after the second run sees just what that run asked for.
        rig.session.refreshes.clear();
        // A reply of the echo alone lacks the aspect configuration byte, so the read fails. The
        // label is shown again first, to prove that a failed run hides it too.
        rig.answerWith([](const Payload& p) -> std::optional<Payload> { return Payload{p[0], p[1]}; });
        rig.label.show();
        runPAspReadPin(rig.session);
        QVERIFY(rig.session.refreshes.empty());
        QVERIFY(!rig.label.visible());
    }
};

// Returns zero when the tests pass, so the results of several classes can be added up.
int runPinTransactionTests(int argc, char** argv) {
    TstPinTransactions t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pins_Transactions.moc"
