// What the board is known to hold, followed through the tool's own
// operations against the in-process simulated board, and Write Changes,
// which writes only what differs from it.
#include "BoardContext.h"
#include "FramePayload.h"
#include "BoardImageMessages.h"
#include "DemoBoard.h"
#include "GeneralTransactions.h"
#include "PinTransactions.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "Verification.h"
#include "WholeBoard.h"
#include "WriteChanges.h"

#include <QtTest>

using namespace tarvex;
using namespace tarvex::sim;

namespace {

using Payloads = std::vector<std::vector<int>>;

// A tool with the demo board on the "Simulated board" port, read whole.
struct Rig {
    Rig() : source(clock) {
        board.setup.addPortSource(source);
        board.setup.refreshPortList();
        board.setup.choosePort(0);
    }
    SimulatedLine& line() { return source.line(); }
    BoardMemory& memory() { return line().board().memory(); }
    BoardSyncStatus status() { return boardSyncStatus(board); }
    void readWhole() {
        QCOMPARE(readAll(board.session), Outcome::Done);
        QCOMPARE(status(), (BoardSyncStatus{BoardSync::InSync, 0}));
        line().log().clear();
    }
    std::size_t requestsSent() { return source.line().log().count(Direction::FromTool, FrameKind::Request); }

    FakeClock clock;
    test::RecordingPrompts prompts;
    Progress progress;
    SimulatedBoardSource source;
    BoardContext board{clock, prompts, progress};
};

using test::requestPayloads;

// Edits of several kinds: a step, an event action, the identification
// string, a general number and a pin's whole shape.
void editSeveralItems(ConfigurationStore& store) {
    store.pins[0].aspects[1].steps[0].par2 = 17;
    store.eventControl[7].eventOff[2] = 4;
    store.general.idString = "Changed";
    store.general.dccAddress = "301";
}

}  // namespace

class TstBoardImage : public QObject {
    Q_OBJECT

private slots:
    void labels_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<bool>("partly");
        QTest::addColumn<QString>("label");
        const int changed = int(BoardSync::ChangesNotWritten);
        QTest::newRow("unknown") << int(BoardSync::Unknown) << 0 << 0 << false << "Board: unknown";
        QTest::newRow("in sync") << int(BoardSync::InSync) << 0 << 0 << false << "Board: in sync";
        QTest::newRow("one") << changed << 1 << 0 << false << "Board: 1 change not written";
        QTest::newRow("many") << changed << 37 << 0 << false << "Board: 37 changes not written";
        QTest::newRow("partly written") << changed << 3 << 3 << true << "Board: 3 items unknown (partly written)";
        QTest::newRow("partly written, more to write")
            << changed << 5 << 1 << true << "Board: 1 item unknown (partly written), 4 changes not written";
        QTest::newRow("not confirmed, one more")
            << changed << 3 << 2 << false << "Board: 2 items unknown (not confirmed), 1 change not written";
    }
    void labels() {
        QFETCH(int, state);
        QFETCH(int, changes);
        QFETCH(int, unknown);
        QFETCH(bool, partly);
        QFETCH(QString, label);
        const BoardSyncStatus status{BoardSync(state), changes, unknown, partly};
        QCOMPARE(QString::fromStdString(boardSyncLabel(status)), label);
        QCOMPARE(writeChangesRefusal(status).empty(), status.state != BoardSync::Unknown);
    }

    void freshTool_boardUnknown_writeChangesRefusedWithoutTraffic() {
        Rig t;
        QCOMPARE(t.status().state, BoardSync::Unknown);
        QCOMPARE(writeChanges(t.board.session), Outcome::Failed);
        QCOMPARE(t.prompts.texts(), std::vector<std::string>{imagemsg::kWriteChangesNeedsImage});
        QCOMPARE(t.requestsSent(), std::size_t(0));
    }

    // Which pins Write Changes would touch: none after a read, the edited
    // pins after edits, none known while the board is unknown.
    void pinsDiffering_followTheEditedPins() {
        Rig t;
        QVERIFY(pinsDifferingFromBoard(t.board).empty());
        t.readWhole();
        QCOMPARE(pinsDifferingFromBoard(t.board), std::vector<bool>(std::size_t(tarvex::kPinCount), false));
        t.board.store.pins[0].aspects[1].steps[0].par2 = 17;
        t.board.store.eventControl[7].eventOff[2] = 4;
        t.board.store.general.dccAddress = "77";  // not a pin's
        std::vector<bool> want(std::size_t(tarvex::kPinCount), false);
        want[0] = want[7] = true;
        QCOMPARE(pinsDifferingFromBoard(t.board), want);
    }

    void readAll_knowsTheWholeBoard_andAPartialReadDoesNot() {
        Rig t;
        t.readWhole();
        QVERIFY(t.board.image.complete());
        // The board's own bytes: step 0 of aspect 1 of pin 0, as a write would send them.
        const ItemBytes* step = t.board.image.known(ItemKey{99, 0, 1, 0, 0});
        QVERIFY(step);
        const auto& want = t.memory().pins[0].steps[1][0];
        QCOMPARE(*step, (ItemBytes{99, 0, 1, 0, want[0], want[1], want[2], want[3], want[4]}));

        Rig partial;
        QCOMPARE(readOnePin(partial.board.session, 4), Outcome::Done);
        QVERIFY(partial.board.image.knownItems() > 0);
        QCOMPARE(partial.status().state, BoardSync::Unknown);
    }

    // The image keeps what the board replied, not what the tool made of it:
    // a SendSerial step whose first parameter byte carries a bit the tool
    // drops is rewritten, because Write All would send other bytes.
    void read_keepsTheBoardsBytes_notTheDecodedValues() {
        Rig t;
        t.memory().pins[0].steps[0][0] = {4, 5, 10, 20, 0};
        QCOMPARE(readAll(t.board.session), Outcome::Done);
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, 1}));
        t.line().log().clear();
        QCOMPARE(writeChanges(t.board.session), Outcome::Done);
        QCOMPARE(requestPayloads(t.line().log()), (Payloads{{99, 0, 0, 0, 4, 1, 10, 20, 0}}));
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
    }

    void acknowledgedWrite_isKnown_unacknowledgedWriteIsNot() {
        Rig t;
        t.readWhole();
        t.board.store.pins[0].aspects[1].steps[0].par2 = 17;
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, 1}));

        QCOMPARE(writeAspect(t.board.session, 0, 1), Outcome::Done);
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
        QCOMPARE((*t.board.image.known(ItemKey{99, 0, 1, 0, 0}))[7], uint8_t(17));

        // Without Bidirectional Comm. nothing confirms the writes: the
        // aspect's steps are unknown, and still to be written.
        t.board.link.state().setBidirectional(false);
        QCOMPARE(writeAspect(t.board.session, 0, 1), Outcome::Done);
        const int steps = wire::aspectShapeOf(t.board.store.pins[0].aspectConfig).steps;
        QVERIFY(!t.board.image.known(ItemKey{99, 0, 1, 0, 0}));
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, steps, steps, false}));
    }

    void anotherBoardOrAnErase_forgetsEverything_data() {
        QTest::addColumn<QString>("change");
        for (const char* c : {"module address", "eXtended addressing", "eXtended address", "port chosen again",
                              "tunnelling", "erase"})
            QTest::newRow(c) << QString(c);
    }
    void anotherBoardOrAnErase_forgetsEverything() {
        QFETCH(QString, change);
        Rig t;
        t.readWhole();
        LinkSetup& setup = t.board.setup;
        if (change == "module address") {
            setup.commitModuleAddressField(setup.moduleAddressField() + 1);
        } else if (change == "eXtended addressing") {
            t.board.link.state().setExtendedAddressing(true);
        } else if (change == "eXtended address") {
            t.board.link.state().setExtendedAddressing(true);
            QCOMPARE(readVersion(t.board.session), Outcome::Done);  // the image follows the new identity
            QCOMPARE(readAll(t.board.session), Outcome::Done);
            QCOMPARE(t.status().state, BoardSync::InSync);
            setup.commitExtendedAddressField(setup.extendedAddressField() + 1);
        } else if (change == "port chosen again") {
            setup.choosePort(0);
        } else if (change == "tunnelling") {
            t.board.link.state().setTunnelling(true);
        } else {
            t.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel};
            QCOMPARE(eraseConfiguration(t.board.session), Outcome::Done);
            QCOMPARE(t.board.image.knownItems(), std::size_t(0));
        }
        QCOMPARE(t.status().state, BoardSync::Unknown);
        QVERIFY(!writeChangesRefusal(t.status()).empty());
    }

    // A Write All that loses the line half-way: the item in flight is
    // unknown, the ones not reached are still the board's old values, the
    // label says both, and the user is told how far it got.
    void writeAll_stoppedHalfWay_labelNamesTheUnknownItem() {
        Rig t;
        t.readWhole();
        editSeveralItems(t.board.store);
        t.board.store.pins[20].aspectConfig = 3;
        const BoardSyncStatus before = t.status();
        QCOMPARE(before.unknown, 0);
        t.line().faults().faults.push_back({FaultKind::DisconnectAfter, t.line().exchanges() + 20});
        QCOMPARE(writeAll(t.board.session), Outcome::Failed);

        const BoardSyncStatus after = t.status();
        QCOMPARE(after.state, BoardSync::ChangesNotWritten);
        QCOMPARE(after.unknown, 1);
        QVERIFY(after.partlyWritten);
        QVERIFY(after.changes > after.unknown);
        QCOMPARE(QString::fromStdString(boardSyncLabel(after)),
                 QString("Board: 1 item unknown (partly written), %1 changes not written").arg(after.changes - 1));
        const auto texts = t.prompts.texts();
        QCOMPARE(texts.size(), std::size_t(2));  // the port lost, then how far the write got
        QVERIFY2(texts[1].starts_with("The board now holds a partly written configuration ("), texts[1].c_str());
    }

    // After another port was chosen, a Verify All that finds the board as
    // the tool has it makes the board known again.
    void verifyAll_thatComparesEqual_makesTheBoardKnownAgain() {
        Rig t;
        t.readWhole();
        t.board.setup.choosePort(0);
        QCOMPARE(t.status().state, BoardSync::Unknown);
        QCOMPARE(runVerifyAll(t.board.session, t.board.report), Outcome::Done);
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
    }

    // The plan is what Write All sends, write for write, for a rich store
    // with edits Write All itself adjusts (the cut identification string,
    // the servo flags reduced before sending).
    void plan_isWhatWriteAllSends() {
        Rig t;
        t.readWhole();
        editSeveralItems(t.board.store);
        t.board.store.general.idString = "Fifteen letter!";
        t.board.store.pins[4].pinConfig[2] = 70;
        t.board.events.setInitEnable(2, true);
        const WritePlan plan = planWriteAll(t.board.store, t.board.events.enableMap());
        QVERIFY(plan.runsThrough);
        QCOMPARE(t.board.store.general.idString, std::string("Fifteen letter!"));  // the plan changed nothing

        QCOMPARE(writeAll(t.board.session), Outcome::Done);
        const Payloads sent = requestPayloads(t.line().log());
        QCOMPARE(sent.size(), plan.writes.size());
        QVERIFY(sent == plan.writes);
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
    }

    // Write All would stop at a value that cannot travel: whatever it would
    // have sent before that, the board does not hold the store.
    void plan_thatStopsPartWay_isNotInSync() {
        Rig t;
        t.readWhole();
        t.board.store.general.dccAddress = "70000";
        QVERIFY(!planWriteAll(t.board.store, t.board.events.enableMap()).runsThrough);
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, 1}));
        QCOMPARE(boardSyncLabel(t.status()), std::string("Board: 1 change not written"));
    }

    void writeChanges_sendsOnlyTheChanges_andLeavesTheBoardAsWriteAllWould() {
        Rig t;
        t.readWhole();
        editSeveralItems(t.board.store);
        t.board.store.pins[3].aspectConfig = 3;  // a pin without aspects gets 36 new steps
        const int newSteps = 4 * 9;
        const int changes = 4 + 1 + newSteps;
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, changes}));

        // Write All of the same store onto a second copy of the board.
        SimulatedBoardPort other(t.clock, LineConfig{}, demoBoardMemory());
        ConfigurationStore store = t.board.store;
        test::RecordingPrompts prompts;
        Link link(store, t.clock, prompts);
        EventControlModel events(store);
        events.setEnableMap(t.board.events.enableMap());
        link.setPort(&other);
        BoardSession s{link, events, nullptr, nullptr, {}};
        QCOMPARE(writeAll(s), Outcome::Done);

        QCOMPARE(writeChanges(t.board.session), Outcome::Done);
        QCOMPARE(t.requestsSent(), std::size_t(changes));
        QVERIFY(t.memory() == other.line().board().memory());
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
        QVERIFY(t.prompts.entries.empty());

        // In sync, it sends nothing at all.
        t.line().log().clear();
        QCOMPARE(writeChanges(t.board.session), Outcome::Done);
        QCOMPARE(t.requestsSent(), std::size_t(0));
    }

    // Writes that went out unconfirmed are written again by the next Write
    // Changes, which then confirms them.
    void writeChanges_afterUnacknowledgedWrites_writesThemAgain() {
        Rig t;
        t.readWhole();
        editSeveralItems(t.board.store);
        t.board.link.state().setBidirectional(false);
        QCOMPARE(writeChanges(t.board.session), Outcome::Done);
        QCOMPARE(t.requestsSent(), std::size_t(4));
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::ChangesNotWritten, 4, 4, false}));
        QCOMPARE(boardSyncLabel(t.status()), std::string("Board: 4 items unknown (not confirmed)"));

        t.board.link.state().setBidirectional(true);
        t.line().log().clear();
        QCOMPARE(t.board.scheduler.run(OperationName::WriteChanges), std::optional(Outcome::Done));
        QCOMPARE(t.requestsSent(), std::size_t(4));
        QCOMPARE(t.status(), (BoardSyncStatus{BoardSync::InSync, 0}));
    }
};

int main(int argc, char** argv) {
    TstBoardImage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_BoardImage.moc"
