// The tool's whole-board operations against the simulated board: what a
// newcomer sees after "Read All" on the built-in demo board, and a round trip
// Read All -> Write All -> Verify All onto a board straight from the factory.
#include "ConfigurationStore.h"
#include "DemoBoard.h"
#include "EventControlModel.h"
#include "Link.h"
#include "OutcomeText.h"
#include "RecordingPrompts.h"
#include "SimRig.h"
#include "SimTests.h"
#include "SimulatedBoardPort.h"
#include "Verification.h"
#include "WholeBoard.h"

using namespace tarvex;
using namespace tarvex::sim;

namespace {

// Puts the tool's store, link and event page on a simulated demo board, with a fake clock and
// recorded prompts in place of real time and dialogs. Each test builds its own rig and passes its
// session to the whole-board calls, then checks the outcome, the prompts, the store or the board's
// memory. Members are built in declaration order: the clock must precede the port made from it,
// and the store, clock and prompts must precede the link that takes them.
struct ToolOnSim {
    ToolOnSim() : demo(makeSimulatedBoardPort(clock)) {
        initialiseStore(store);
        link.setPort(demo.get());
    }

    ConfigurationStore store;
    FakeClock clock;
    tarvex::test::RecordingPrompts prompts;
    std::unique_ptr<SimulatedBoardPort> demo;
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BoardSession session{link, page, nullptr, nullptr, {}};
};

}  // namespace

class TestWholeBoard : public QObject {
    Q_OBJECT
private slots:
    void readAll_onTheDemoBoard_showsAConfiguredBoard() {
        ToolOnSim t;
        QCOMPARE(readAll(t.session), Outcome::Done);
        // An unexpected question fails the test by itself, but inform() only records its text, so
        // this check is what catches a stray message.
        QVERIFY(t.prompts.entries.empty());
        QCOMPARE(t.store.general.firmwareVersion, std::string("3.2.0.14"));
        QCOMPARE(t.store.general.idString, std::string("Demo layout"));
        QCOMPARE(t.store.general.dccAddress, std::string("300"));
        QCOMPARE(int(t.store.pins[0].aspectConfig), 2);
        QCOMPARE(int(t.store.pins[0].aspects[1].steps[0].opcode), 13);
        QCOMPARE(int(t.store.pins[0].aspects[1].steps[0].fade), 1);
        QCOMPARE(int(t.store.pins[2].devicePointer), -2);
        QCOMPARE(int(t.store.pins[0].pellamAddressCount), 2);
        QCOMPARE(int(t.store.pins[4].pinConfig[0]), 1);
        QCOMPARE(int(t.store.pins[4].aspects[1].steps[0].par1), 94);
        QCOMPARE(int(t.store.pins[5].pinConfig[0]), 2);
        QCOMPARE(int(t.store.pins[8].pinConfig[0]), 4);
        QCOMPARE(int(t.store.eventControl[0].eventOn[0]), 1);
        QCOMPARE(int(t.store.eventControl[4].eventOff[1]), 0);
        QCOMPARE(int(t.store.eventControl[4].eventOff[0]), -1);
    }

    void readAll_writeAll_verifyAll_copiesTheDemoBoardExactly() {
        ToolOnSim t;
        QCOMPARE(readAll(t.session), Outcome::Done);
        SimulatedBoardPort blank(t.clock);
        // Only the port changes. The store still holds what was read from the demo board, and that
        // is what gets written.
        t.link.setPort(&blank);
        QCOMPARE(writeAll(t.session), Outcome::Done);
        QVERIFY(t.prompts.entries.empty());
        // Compares the board's memory directly, so the copy is proved without relying on the
        // tool's own verify.
        QVERIFY(blank.line().board().memory() == demoBoardMemory());

        VerificationReport report;
        QCOMPARE(runVerifyAll(t.session, report), Outcome::Done);
        QVERIFY2(report.text().ends_with("Verify OK"), report.text().c_str());

        // One differing step on the board is found.
        blank.line().board().memory().pins[5].steps[1][0][2] = 20;
        // The store still has the old step, so the compare must fail. Pins are indexed from 0 but
        // reported from 1: pins[5] is "Pin 6", while steps[1] is "Aspect 1".
        QCOMPARE(runVerifyAllPins(t.session, report), Outcome::Failed);
        QVERIFY2(report.text().find("Pin 6: Aspect 1 does not compare") != std::string::npos, report.text().c_str());
    }
};

// qExec runs each private slot as a test and returns nonzero when one fails.
int runWholeBoardTests(int argc, char** argv) {
    TestWholeBoard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_WholeBoard.moc"
