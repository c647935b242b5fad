// Event-control transactions over a scripted port.

#include "EventControlTransactions.h"
#include "LinkMessages.h"
#include "PinEventOperations.h"
#include "PinEventMessages.h"
#include "tst_pins_Rig.h"
#include "tst_pins_Runners.h"

#include <QTest>

using namespace tarvex;
using namespace tarvex::test;

// The tests build a fresh PinRig each time, script the board through answerWith, and then compare
// requests, prompts, refreshes and stored tables. A script that returns nullopt leaves a request
// unanswered.
class TstEventTransactions : public QObject {
    Q_OBJECT

private slots:
    // One request carries the four inputs of one table: 100 for Event-On and 101 for Event-Off,
    // then the zero-based pin and four event bytes. The fifth array element is not sent. The clock
    // sleeps once after or between exchanges for each request, giving two sleeps.
    void writePinEvents_sendsOneBytePerInput() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.store.eventControl[3].eventOn = {2, -1, 11, 0, 0};
        rig.store.eventControl[3].eventOff = {-1, -1, -1, 5, 0};
        rig.page.spinPin(4);
        QCOMPARE(writePinEvents(rig.session), Outcome::Done);
        QCOMPARE(rig.requests(), (std::vector<Payload>{{100, 3, 0x02, 0x1F, 0x2B, 0x30}, {101, 3, 0x0F, 0x1F, 0x2F, 0x35}}));
        QCOMPARE(rig.clock.sleeps(), 2);
    }

    // The whole Event-On table goes out before the first Event-Off request, so requests 0 to 31
    // are type 100 and 32 to 63 are type 101, each with one sleep.
    void writeAllEvents_everyPinOnThenOff() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        rig.label.show();
        QCOMPARE(writeAllEvents(rig.session), Outcome::Done);
        const auto reqs = rig.requests();
        QCOMPARE(reqs.size(), std::size_t(64));
        QCOMPARE(reqs[0], (Payload{100, 0, 0x0F, 0x1F, 0x2F, 0x3F}));
        QCOMPARE(reqs[31][1], 31);
        QCOMPARE(reqs[32][0], 101);
        QCOMPARE(rig.clock.sleeps(), 64);
        // The label belongs to the operation that runs this part, not to the part.
        QVERIFY(rig.label.visible());
        // This wrapper runs the same write and then hides the label, which the bare part must
        // leave alone.
        QCOMPARE(runECWriteAll(rig.session), Outcome::Done);
        QVERIFY(!rig.label.visible());
    }

    // An Event-On reply has an extra 127 before its four event bytes, and an Event-Off reply has
    // none. Pin 7 answers 7 % 12 = 7 for input 0, while 0x25 in the place of input 1 names input 2
    // and so becomes -1.
    void readAllEvents_decodesBothTables() {
        PinRig rig;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 116) return Payload{116, p[1], 127, 0x00 + p[1] % 12, 0x25, 0x2F, 0x3B};
            if (p[0] == 117) return Payload{117, p[1], 0x0F, 0x13, 0x33, 0x3E};
            return std::nullopt;
        });
        rig.page.spinPin(8);
        QCOMPARE(readAllEvents(rig.session), Outcome::Done);
        QCOMPARE(rig.requests().size(), std::size_t(64));
        QCOMPARE(rig.store.eventControl[7].eventOn, (std::array<int16_t, 5>{7, -1, -1, 11, 0}));
        QCOMPARE(rig.store.eventControl[30].eventOff, (std::array<int16_t, 5>{-1, 3, -1, 14, 0}));
        // The page is refreshed once for the whole read, not once per pin.
        QCOMPARE(rig.session.refreshes.items(), std::vector<Refresh>{Refresh::EventControlPage});
        QCOMPARE(rig.page.actionText(EventTable::On, 0), std::string("7"));
        QVERIFY(rig.prompts.entries.empty());
    }

    // A reply of the wrong length is taken as a function the board lacks. Each half stops after
    // its first pin with its own message, and the outcome is still Done, unlike a missing reply.
    void readAllEvents_malformedRepliesEndEachHalfButNotTheOperation() {
        PinRig rig;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> { return Payload{p[0], p[1], 1}; });
        QCOMPARE(readAllEvents(rig.session), Outcome::Done);
        QCOMPARE(rig.prompts.texts(), (std::vector<std::string>{msg::kReadEventOnNotSupported, msg::kReadEventOffNotSupported}));
        QCOMPARE(rig.requests(), (std::vector<Payload>{{116, 0}, {117, 0}}));
    }

    // Pins 0 to 3 answer and index 4 stays silent, so there are 4 requests plus 3 attempts. The
    // message says pin 5 because it uses the numbering base of 1. Values already read are dropped,
    // leaving the tables as they were.
    void readAllEvents_droppedReplyFails() {
        PinRig rig;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 116 && p[1] == 4) return std::nullopt;
            if (p[0] == 116) return Payload{116, p[1], 127, 15, 31, 47, 63};
            return std::nullopt;
        });
        const auto before = rig.store.eventControl;
        QCOMPARE(readAllEvents(rig.session), Outcome::Failed);
        QCOMPARE(rig.requests().size(), std::size_t(4 + 3));  // the dropped one asked three times
        QCOMPARE(rig.prompts.texts(),
                 (std::vector<std::string>{linkmsg::kNoResponse, "Read All Events stopped at Event-On, pin 5: No "
                                                                 "response received. Nothing was changed."}));
        QVERIFY(rig.store.eventControl == before);
    }

    void cancelDuringTheLastExchange_isNoSuccess_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("Read All Events") << false;
        QTest::newRow("Write All Events") << true;
    }
    // A cancel that arrives while the 64th exchange is under way still wins over completion, for
    // reading and writing alike.
    void cancelDuringTheLastExchange_isNoSuccess() {
        QFETCH(bool, write);
        PinRig rig;
        // Reading needs replies, so two-way communication is on for it and off for writing. The
        // script runs for write requests too, which lets the counter below reach 64 in both rows.
        rig.link.state().setBidirectional(!write);
        rig.label.show();
        int exchanges = 0;
        rig.answerWith([&](const Payload& p) -> std::optional<Payload> {
            if (++exchanges == 64) rig.progress.requestCancel();
            if (p[0] == 116) return Payload{116, p[1], 127, 15, 31, 47, 63};
            if (p[0] == 117) return Payload{117, p[1], 15, 31, 47, 63};
            return std::nullopt;
        });
        QCOMPARE(write ? runECWriteAll(rig.session) : runECReadAll(rig.session), Outcome::Cancelled);
        QCOMPARE(rig.requests().size(), std::size_t(64));
        // Both directions report the cancel first. Only the write adds a warning, since the board
        // was changed, and it counts the last item as not written: 63 of 64.
        std::vector<std::string> texts{kOperationCancelled};
        if (write)
            texts.push_back("The board now holds a partly written configuration (63 of 64 items written, stopped at "
                            "Event-Off, pin 32). Write it again to make it whole.");
        QCOMPARE(rig.prompts.texts(), texts);
        QVERIFY(rig.progress.reports.back().done < 64);
        QVERIFY(!rig.label.visible());
    }

    // For a single pin both halves must be good before either is stored. The Event-On reply offers
    // action 2 for input 0, yet the store keeps -1 because the Event-Off reply has no event bytes.
    // The page is refreshed even on failure, so its boxes match the store.
    void readPinEvents_malformedReply() {
        PinRig rig;
        rig.answerWith([](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 116) return Payload{116, p[1], 127, 0x02, 0x1F, 0x2F, 0x3F};
            return Payload{117, p[1]};
        });
        QCOMPARE(readPinEvents(rig.session), Outcome::Failed);
        QCOMPARE(rig.prompts.texts(), std::vector<std::string>{msg::kFunctionNotSupported});
        QCOMPARE(int(rig.store.eventControl[0].eventOn[0]), -1);  // the good Event-On half is not kept alone
        QCOMPARE(rig.session.refreshes.items(), std::vector<Refresh>{Refresh::EventControlPage});
    }

    // A good reply has four values, with 11 in second place and then the ON and OFF masks. The bad
    // rows each break one condition: one value too few, or 10 in place of 11.
    void readEnableMap_fillsTheBoxesOrSaysWhy_data() {
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << Payload{112, 11, 5, 12} << "";
        QTest::newRow("size") << Payload{112, 11, 5} << "No valid response size";
        QTest::newRow("type") << Payload{112, 10, 5, 12} << "No valid response type";
    }
    void readEnableMap_fillsTheBoxesOrSaysWhy() {
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        PinRig rig;
        // The read has to wait for its reply even when two-way communication is switched off.
        rig.link.state().setBidirectional(false);
        // Ticking one box makes the starting map differ from the default, so a failed read that
        // reset the boxes would be noticed. A good reply has to clear it again, as mask 12
        // disables input 3.
        rig.page.setInitEnable(7, true);
        const wire::EnableMap before = rig.page.enableMap();
        rig.answerWith([&](const Payload&) { return std::optional<Payload>(reply); });
        const bool ok = succeeded(readEnableMap(rig.session));
        QCOMPARE(rig.requests(), (std::vector<Payload>{{112, 11}}));
        QCOMPARE(rig.session.refreshes.contains(Refresh::EnableMap), ok);
        if (message.isEmpty()) {
            QVERIFY(ok);
            // ON mask 5: inputs 1 and 3 enabled; OFF mask 12: inputs 0 and 1
            QCOMPARE(rig.page.enableMap(), (wire::EnableMap{false, true, false, true, true, true, false, false}));
            QVERIFY(rig.prompts.entries.empty());
        } else {
            QVERIFY(!ok);
            QCOMPARE(rig.page.enableMap(), before);
            QCOMPARE(rig.prompts.texts(), std::vector<std::string>{message.toStdString()});
        }
    }

    // Entry 0 clears bit 0 of the ON mask, 15 - 1 = 14, and entry 7 clears bit 3 of the OFF mask,
    // 15 - 8 = 7. The request list keeps growing over both writes, and this message needs no pause
    // after it.
    void writeEnableMap_freshPageSends15And15() {
        PinRig rig;
        rig.link.state().setBidirectional(false);
        QCOMPARE(writeEnableMap(rig.session), Outcome::Done);
        rig.page.setInitEnable(0, true);
        rig.page.setInitEnable(7, true);
        QCOMPARE(writeEnableMap(rig.session), Outcome::Done);
        QCOMPARE(rig.requests(), (std::vector<Payload>{{96, 11, 15, 15}, {96, 11, 14, 7}}));
        QCOMPARE(rig.clock.sleeps(), 0);
    }
};

// Returns the failure count from QtTest, with zero for a full pass.
int runEventTransactionTests(int argc, char** argv) {
    TstEventTransactions t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_events_Transactions.moc"
