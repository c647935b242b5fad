// Write All, Read All, Verify All and the erase against the in-process
// simulated board: what the tool writes comes back field for field, the board
// verifies clean, and one changed byte on the board gives its report line.

#include "AddressAllocation.h"
#include "EventControlModel.h"
#include "FeedbackMonitor.h"
#include "GeneralMessages.h"
#include "GeneralOperations.h"
#include "GeneralTransactions.h"
#include "LiveControl.h"
#include "OperationScheduler.h"
#include "SimulatedBoardPort.h"
#include "Verification.h"
#include "WholeBoard.h"
#include "tst_general_Rig.h"
#include "tst_general_Runners.h"

#include <QTest>

#include <memory>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// One run of the tool on a link to a simulated board; a second session on the
// same board is a fresh tool reading back.
struct ToolSession {
    // Members are built in the order they are declared, and link, page and session are constructed
    // from other members, so those have to stand above them.
    ConfigurationStore store;
    RecordingPrompts prompts;
    Link link;
    EventControlModel page{store};
    BusyLabel label;
    Progress progress;
    BoardSession session{link, page, &label, &progress, {}};
    VerificationReport report;

    // The clock and the port come from outside, so two sessions can talk to one board while each
    // keeps its own store, prompts and report. The store is initialised here, before any exchange
    // takes place.
    ToolSession(FakeClock& clock, BytePort& port) : link(store, clock, prompts) {
        initialiseStore(store);
        link.setPort(&port);
    }
};

// A step that survives the wire unchanged: fade only where the opcode byte
// keeps it (20 would read back as a faded 4), no Offset on the two
// "SendSerial" opcodes, which carry full bytes.
AspectStep richStep(int seed) {
    // The last digit of the seed picks the opcode, and an odd tens digit asks for fade, so an
    // opcode that can fade occurs both ways. Seed 13 gives opcode 5, a SendSerial, with offset 0
    // and parameters 481 % 256 = 225 and 689 % 256 = 177.
    static const int opcodes[] = {1, 3, 4, 5, 10, 18, 33, 40, 64, 100};
    const int opcode = opcodes[seed % 10];
    AspectStep s;
    s.opcode = uint8_t(opcode);
    const bool fadeKept = (opcode >= 3 && opcode <= 15) || (opcode >= 32 && opcode <= 47);
    s.fade = fadeKept ? uint8_t(seed / 10 % 2) : 0;
    const bool sendSerial = opcode == 4 || opcode == 5;
    s.offset = sendSerial ? 0 : uint8_t(seed % 32);
    s.par1 = uint8_t(sendSerial ? (seed * 37) % 256 : (seed * 13) % 128);
    s.par2 = uint8_t(sendSerial ? (seed * 53) % 256 : (seed * 7) % 128);
    s.par3 = uint8_t(seed % 4);
    return s;
}

// Fills the store with varied values, so that a field dropped or swapped on the way to the board
// and back shows up as a difference. Each value has to be one the board returns unchanged, or the
// round-trip comparison fails for that reason alone. The page is needed for the enable map.
void fillRichStore(ConfigurationStore& s, EventControlModel& page) {
    GeneralSettings& g = s.general;
    g.idString = "Yard West 12";
    g.dccAddress = "300";
    g.xdccAddress = "1025";
    g.dccPacketRetention = 3;
    g.dccBasicPacketStateInvert = 1;
    g.dccAllowAddress0 = 1;
    g.pellamFlexAddressing = 1;
    g.pellamAddress = 9;
    g.moduleExtendedAddress = 17;
    g.extGroupMask = 0xA5C3;
    g.hardwareConfig = {1, 2, 3, 0};
    g.greenLedFunctions = 0x15;
    g.orangeLedFunctions = 0x42;
    g.serialEnable = 1;
    g.serialBaudRate = "19200";
    g.serialDataBits = 8;
    g.serialParity = 2;
    g.serialStopBits = 2;

    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& r = s.pins[std::size_t(p)];
        // Configuration 2 gets 12 aspects of 3 steps and 3 gets 4 aspects of 9, so both come to 36
        // steps; with 0 no step is filled. The exchange counts in the tests below rest on this
        // pattern of p % 3.
        r.aspectConfig = uint8_t(p % 3 == 0 ? 2 : (p % 3 == 1 ? 3 : 0));
        const int aspects = r.aspectConfig == 2 ? 12 : (r.aspectConfig == 3 ? 4 : 0);
        const int steps = r.aspectConfig == 2 ? 3 : 9;
        for (int a = 0; a < aspects; ++a)
            for (int st = 0; st < steps; ++st) r.aspects[std::size_t(a)].steps[std::size_t(st)] = richStep(p * 41 + a * 9 + st);
        r.initAspect = uint8_t(p % 5);
        r.dccAddressCount = uint8_t(p % 8);
        r.xdccAddressCount = uint8_t(p % 2);
        r.pellamAddressCount = uint8_t((p + 1) % 8);
        const int type = p % 6;
        // Cleared first, so that the bytes a type does not set are zero and not leftovers; type 0
        // sets nothing beyond its own byte.
        r.pinConfig = {};
        r.pinConfig[0] = uint8_t(type);
        if (type == 1) {
            r.pinConfig[1] = 70;
            r.pinConfig[2] = 24;  // servo flags the board keeps as they are
            for (int i = 3; i <= 11; ++i) r.pinConfig[std::size_t(i)] = uint8_t(p + i);
            r.pinConfigActive1 = 64;  // what reading a new servo pin starts with
        } else if (type == 2 || type == 3) {
            for (int i = 1; i <= 5; ++i) r.pinConfig[std::size_t(i)] = uint8_t(3 * i + p);
        } else if (type == 4 || type == 5) {
            for (int i = 1; i <= 4; ++i) r.pinConfig[std::size_t(i)] = uint8_t(i + p % 3);
        }
        for (int e = 0; e < kEventInputs; ++e) {
            // Values lie between -1 and 11, so a negative one makes the trip too. The factor 3 in
            // the off table sets it apart from this one: pin 1, input 0 has 0 here and 2 there.
            s.eventControl[std::size_t(p)].eventOn[std::size_t(e)] = int16_t((p + e) % 13 - 1);
            s.eventControl[std::size_t(p)].eventOff[std::size_t(e)] = int16_t((p * 3 + e) % 13 - 1);
        }
    }
    // Pins 4..6 form one device headed by pin 4.
    s.pins[5].devicePointer = -1;
    s.pins[6].devicePointer = -2;
    recomputeAddressIndexes(s);
    // The pattern reads differently from either end, so a map sent or read in reverse order is
    // noticed.
    page.setEnableMap({true, false, true, false, false, true, true, false});
}

const std::vector<std::string> kVerifyAllGood = {
    "Start General Settings Verification", "Start EC Verification", "Note: Numbering starts at 1",
    "Start Pin Verification", "Note: Numbering starts at 1", "Verify OK"};

// The requests the tool sent since record first, as general item numbers
// ("g5" for a read, "w5" for a write) with each run of pin and event-control
// requests shown once as "pins" or "events". Command 116 serves both the pin
// reads (initial aspect) and the Event-On reads, so it is left out.
std::vector<std::string> requestOutline(const sim::FrameLog& log, std::size_t first) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < log.records().size(); ++i) {
        const sim::FrameRecord& r = log.records()[i];
        if (r.direction != sim::Direction::FromTool || r.kind != sim::FrameKind::Request) continue;
        std::string item;
        const std::string& note = r.note;
        // The item number follows 18 characters of this note and 19 of the write note. The
        // initial-aspect note is tested before the search for "Event-" because it contains
        // Event-On and would otherwise count as events. A request that matches none of these is
        // taken as a pin request.
        if (note.starts_with("read general item ")) item = "g" + note.substr(18, note.find(' ', 18) - 18);
        else if (note.starts_with("write general item ")) item = "w" + note.substr(19, note.find(' ', 19) - 19);
        else if (note.starts_with("read initial aspect and Event-On")) continue;
        else if (note.find("Event-") != std::string::npos) item = "events";
        else item = "pins";
        // A repeated "pins" or "events" is dropped, while general items are added even when the
        // same one comes twice, so a doubled general request changes the outline.
        if (out.empty() || out.back() != item || item[0] == 'g' || item[0] == 'w') out.push_back(item);
    }
    return out;
}

// The common start of the tests: one clock, one simulated board on it, and a tool whose store is
// filled but not yet written to the board. The writer takes clock and port by reference, so both
// stand above it.
struct EndToEnd {
    FakeClock clock;
    sim::SimulatedBoardPort port{clock};
    ToolSession writer{clock, port};

    sim::BoardMemory& memory() { return port.line().board().memory(); }
    EndToEnd() { fillRichStore(writer.store, writer.page); }
};

}  // namespace

class TstGeneralEndToEnd : public QObject {
    Q_OBJECT

private slots:
    // Write All makes five reports before the first pin and Read All seven. From there the layout
    // is shared: 32 pins, 32 Event-On, 32 Event-Off, then event control, which is report 5 + 96 =
    // 101 of a write and 103 of a read, counted from 0.
    void wholeBoard_countsOneProgressFrom0ToItsTotal_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("firstPin");  // index of the report naming "Pin 1"
        QTest::newRow("Write All") << true << kWriteAllItems << 5;
        QTest::newRow("Read All") << false << kReadAllItems << 7;
    }
    void wholeBoard_countsOneProgressFrom0ToItsTotal() {
        QFETCH(bool, write);
        QFETCH(int, total);
        QFETCH(int, firstPin);
        EndToEnd t;
        // Records each report and whether the label was visible at that moment. The label pointer
        // is used without a check, so it has to be set before the operation runs.
        struct Counting : Progress {
            const BusyLabel* label = nullptr;
            bool labelShownThroughout = true;
            std::vector<std::pair<int, int>> counts;
            std::vector<std::string> names;
            void report(int done, int all, const std::string& what) override {
                counts.emplace_back(done, all);
                names.push_back(what);
                labelShownThroughout = labelShownThroughout && label->visible();
            }
        } progress;
        progress.label = &t.writer.label;
        t.writer.session.progress = &progress;
        // The test shows the label itself because it calls the operation directly, without the
        // scheduler; the operation still hides it at the end.
        t.writer.label.show();
        QCOMPARE(write ? writeAll(t.writer.session) : readAll(t.writer.session), Outcome::Done);
        // The busy label stays from the start to the end, not to the end of a part.
        QVERIFY(progress.labelShownThroughout);
        QVERIFY(!t.writer.label.visible());
        // Every item once, in order, then the end: 0, 1, ... total, against one total.
        QCOMPARE(progress.counts.size(), std::size_t(total + 1));
        for (int i = 0; i <= total; ++i) QCOMPARE(progress.counts[std::size_t(i)], std::make_pair(i, total));
        QCOMPARE(progress.names.front(), std::string("General settings"));
        QCOMPARE(progress.names[std::size_t(firstPin)], std::string("Pin 1"));
        QCOMPARE(progress.names[std::size_t(firstPin + 32)], std::string("Event-On, pin 1"));
        QCOMPARE(progress.names[std::size_t(firstPin + 64)], std::string("Event-Off, pin 1"));
        QCOMPARE(progress.names[std::size_t(firstPin + 96)], std::string("Event control"));
        QCOMPARE(progress.names.back(), std::string());
    }

    void writeAll_thenReadAllIntoAFreshStore() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        QVERIFY(t.writer.prompts.entries.empty());
        QCOMPARE(t.memory().idString(), std::string("Yard West 12"));

        ToolSession reader(t.clock, t.port);
        reader.label.show();
        QCOMPARE(readAll(reader.session), Outcome::Done);
        QVERIFY(reader.prompts.entries.empty());
        QVERIFY(!reader.label.visible());
        QCOMPARE(reader.store.general.firmwareVersion, std::string("3.2.0.14"));

        // The writer has not read a firmware version from the board, so the version is put into a
        // copy of its settings before the comparison.
        GeneralSettings expected = t.writer.store.general;
        expected.firmwareVersion = "3.2.0.14";
        QCOMPARE(reader.store.general, expected);
        for (int p = 0; p < kPinCount; ++p) {
            if (!(reader.store.pins[std::size_t(p)] == t.writer.store.pins[std::size_t(p)]))
                QFAIL(qPrintable(QString("pin %1 differs").arg(p)));
            QCOMPARE(reader.store.eventControl[std::size_t(p)], t.writer.store.eventControl[std::size_t(p)]);
        }
        QCOMPARE(reader.store.dccAddressIndex, t.writer.store.dccAddressIndex);
        QCOMPARE(reader.store.pellamAddressIndex, t.writer.store.pellamAddressIndex);
        QCOMPARE(reader.page.enableMap(), t.writer.page.enableMap());
        ConfigurationStore whole = t.writer.store;
        whole.general.firmwareVersion = "3.2.0.14";
        QVERIFY(reader.store == whole);

        // Both the writer's and the reader's copy verify clean.
        QCOMPARE(runVerifyAll(t.writer.session, t.writer.report), Outcome::Done);
        QCOMPARE(t.writer.report.lines(), kVerifyAllGood);
        QVERIFY(t.writer.report.text().ends_with("Verify OK"));
        QCOMPARE(runVerifyAll(reader.session, reader.report), Outcome::Done);
        QCOMPARE(reader.report.lines(), kVerifyAllGood);
    }

    void wholeBoard_orderOfTheParts() {
        EndToEnd t;
        const sim::FrameLog& log = t.port.line().log();
        // The log carries on from one operation to the next, so this index marks where the coming
        // one starts; it is taken again before the read.
        std::size_t first = log.records().size();
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        // The serial addressing settings go last, after the enable map.
        QCOMPARE(requestOutline(log, first),
                 (std::vector<std::string>{"w10", "w5", "w4", "w12", "w6", "w7", "w1", "w13", "pins", "events",
                                           "w11", "w8", "w3", "w2"}));
        first = log.records().size();
        ToolSession reader(t.clock, t.port);
        QCOMPARE(readAll(reader.session), Outcome::Done);
        QCOMPARE(requestOutline(log, first),
                 (std::vector<std::string>{"g0", "g10", "g5", "g4", "g12", "g8", "g2", "g3", "g6", "g7", "g1",
                                           "g13", "pins", "events", "g11"}));
    }

    void oneChangedStepOnTheBoard() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        QCOMPARE(int(t.writer.store.pins[4].aspectConfig), 3);
        // A reference into the board's own memory, so the change reaches what the next verify
        // reads. The % 128 keeps the changed byte within seven bits.
        auto& step = t.memory().pins[4].steps[2][1];
        step[1] = uint8_t((step[1] + 1) % 128);  // W0 of aspect 2, step 1 of pin 4
        const int before = t.port.line().exchanges();
        QCOMPARE(runVerifyAll(t.writer.session, t.writer.report), Outcome::Failed);
        std::vector<std::string> expected(kVerifyAllGood.begin(), kVerifyAllGood.end() - 1);
        expected.push_back("Pin 5: Aspect 2 does not compare");
        expected.push_back("Verification Stopped");
        QCOMPARE(t.writer.report.lines(), expected);
        // Every pin was compared: 11 general rows, 65 event reads, 4 per pin plus the steps.
        int steps = 0;
        // Eleven pins have p % 3 == 0 and eleven have 1, which gives 22 * 36 = 792 steps, or 785
        // after the early stop on pin 4. With 4 more reads for each of the 32 pins, the total is
        // 11 + 65 + 128 + 785 = 989 exchanges.
        for (int p = 0; p < kPinCount; ++p)
            steps += p % 3 == 0 ? 36 : (p % 3 == 1 ? 36 : 0);
        steps -= 9 - 2;  // aspect 2 of pin 4 stops after its second step
        QCOMPARE(t.port.line().exchanges() - before, 11 + 65 + 4 * kPinCount + steps);

        t.writer.report.clear();
        QCOMPARE(runVerifyAllPins(t.writer.session, t.writer.report), Outcome::Failed);
        QVERIFY(!t.writer.report.text().ends_with("Verify OK"));
    }

    void changedExtendedAddressStopsBeforeEventControl() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        // The store holds 17, so just this item differs. The mismatch does not cut the general
        // part short, but the event-control heading is never reached.
        t.memory().general[sim::kItemExtendedAddress][0] = 18;
        const int before = t.port.line().exchanges();
        QCOMPARE(runVerifyAll(t.writer.session, t.writer.report), Outcome::Failed);
        QCOMPARE(t.writer.report.lines(),
                 (std::vector<std::string>{"Start General Settings Verification", "eXtended Address does not compare",
                                           "Verification Stopped"}));
        QCOMPARE(t.port.line().exchanges() - before, 11);  // all general rows, nothing after
    }

    void readAll_cancelChangesNothing() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        ToolSession reader(t.clock, t.port);
        // Cancel once the tool has started on pin 3 (progress names it "Pin 4").
        struct CancelAtPin : Progress {
            // The cancel is requested from inside the report, in the middle of the operation. A
            // pin is reported before its first read, so pin 3 adds no exchange to the count below.
            void report(int, int, const std::string& what) override {
                if (what == "Pin 4") requestCancel();
            }
        } progress;
        reader.session.progress = &progress;
        const int before = t.port.line().exchanges();
        // A copy from before the read. The later check that its general settings differ from the
        // writer's matters: without a difference, an unchanged store would prove nothing.
        const ConfigurationStore initial = reader.store;
        QCOMPARE(readAll(reader.session), Outcome::Cancelled);
        QCOMPARE(reader.prompts.texts(), std::vector<std::string>{kOperationCancelled});
        // The general settings and three pins had been read whole: none of it stays.
        QVERIFY(!(initial.general == t.writer.store.general));
        QCOMPARE(reader.store.general, initial.general);
        QVERIFY(reader.store == initial);
        // 12 general exchanges and the three pins, then nothing more.
        QCOMPARE(t.port.line().exchanges() - before, 12 + 40 + 40 + 4);
        QVERIFY(!reader.label.visible());
    }

    void scheduledOperations_runThroughTheTick() {
        EndToEnd t;
        OperationScheduler scheduler(t.writer.link, t.writer.label);
        registerGeneralOperations(scheduler, t.writer.session, t.writer.report);
        // The request shows the label, and the tick that follows carries out the work and hides it
        // again, so each request below needs its own tick before anything is checked.
        QVERIFY(scheduler.request(OperationName::WriteAll));
        QVERIFY(t.writer.label.visible());
        scheduler.tick();
        QVERIFY(!t.writer.label.visible());
        QCOMPARE(t.memory().idString(), std::string("Yard West 12"));
        // The ID string may have been cut to what the board keeps.
        QVERIFY(t.writer.session.refreshes.contains(Refresh::GeneralPage));
        // Emptied here so that the check after the three verify runs sees what they add and
        // nothing older, and the exact list after Read All holds its own entries alone.
        t.writer.session.refreshes.clear();

        QVERIFY(scheduler.request(OperationName::VerifyAll));
        scheduler.tick();
        QVERIFY(!t.writer.label.visible());
        QCOMPARE(t.writer.report.lines(), kVerifyAllGood);

        QVERIFY(scheduler.request(OperationName::ECVerify));
        scheduler.tick();
        QVERIFY(t.writer.report.text().ends_with("Verify OK\r\n"));
        QVERIFY(scheduler.request(OperationName::VerifyAllPins));
        scheduler.tick();
        // This would fail if the text still began with the earlier runs, so it also shows that a
        // new run replaces the old report.
        QVERIFY(t.writer.report.text().starts_with("Start Pin Verification\r\n"));
        // Verifying changes nothing the pages show.
        QVERIFY(t.writer.session.refreshes.empty());

        t.writer.store.general.idString = "changed";
        QVERIFY(scheduler.request(OperationName::ReadAll));
        scheduler.tick();
        QCOMPARE(t.writer.store.general.idString, std::string("Yard West 12"));
        QCOMPARE(t.writer.session.refreshes.items(),
                 (std::vector<Refresh>{Refresh::EventControlPage, Refresh::EnableMap, Refresh::GeneralPage,
                                       Refresh::AddressDisplays, Refresh::AspectGrid, Refresh::AspectDetails,
                                       Refresh::PinConfigPage}));
        QVERIFY(t.writer.store.pendingOperation.empty());
    }

    // Write All comes first because the address map and the flex address must be on the board
    // before pins 5 and 6 can be reached through them. In the modifier argument the first flag is
    // Shift and the second Control.
    void liveControlAndFeedback_reachTheBoard() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        auto& board = t.port.line().board();
        ConfigurationStore& s = t.writer.store;
        LiveControl live(t.writer.link);

        s.currentPin = 4;
        s.currentAspect = 2;
        live.testButtonDown(MouseButton::Left, {});
        QCOMPARE(board.outputs()[4].aspect, 2);

        s.currentPin = 5;  // Control: the pin's first address-map output
        s.currentAspect = 3;
        live.testButtonDown(MouseButton::Left, {false, true, false});
        QCOMPARE(board.outputs()[5].aspect, 3);

        s.currentPin = 6;  // Shift with flex addressing: counted from the flex address
        s.currentAspect = 1;
        live.testButtonDown(MouseButton::Left, {true, false, false});
        QCOMPARE(board.outputs()[6].aspect, 1);

        // Pin 1 was filled as type 1, a servo, so the level button applies to it. The typed -20
        // must arrive as a signed position and the tick box as the dynamic flag.
        s.currentPin = 1;
        live.state().textPosition = "-20";
        live.state().checkSrvDynamic = true;
        live.servoLevelButton();
        QCOMPARE(board.outputs()[1].position, -20);
        QVERIFY(board.outputs()[1].dynamic);
        QVERIFY(t.writer.prompts.entries.empty());

        // Monitoring starts before the event is injected and stops after two ticks, so the text
        // runs from the start line through two lines of responses to the stop line.
        FeedbackMonitor monitor(t.writer.link);
        monitor.monitorClicked();
        board.injectInputEvent(2, true);
        monitor.tick();
        monitor.tick();
        monitor.monitorLostFocus();
        QCOMPARE(monitor.text(), std::string("Start Monitoring\r\n<1> <2> <1> <1> \r\n<0> <4> <0> <0> \r\n"
                                             "Monitoring Stopped\r\n"));
    }

    void erase_restoresTheFactoryDefaults() {
        EndToEnd t;
        QCOMPARE(writeAll(t.writer.session), Outcome::Done);
        // Makes sure the board is not at its defaults already, since the last check would then
        // pass without any erase.
        QVERIFY(!(t.memory() == sim::BoardMemory::factoryDefaults()));
        // The prompts take different answers to go ahead: OK then OK leaves the board unerased,
        // while OK then Cancel restores the defaults.
        t.writer.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
        eraseConfiguration(t.writer.session);
        QVERIFY(!(t.memory() == sim::BoardMemory::factoryDefaults()));
        t.writer.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel};
        eraseConfiguration(t.writer.session);
        QVERIFY(t.memory() == sim::BoardMemory::factoryDefaults());
    }
};

int runGeneralEndToEndTests(int argc, char** argv) {
    TstGeneralEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_general_EndToEnd.moc"
