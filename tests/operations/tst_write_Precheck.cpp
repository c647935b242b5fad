// Every write operation checks all it will send before its first byte: one
// value that cannot travel, however late it would be sent, leaves the board
// exactly as it was.

#include "EventControlModel.h"
#include "EventControlTransactions.h"
#include "GeneralTransactions.h"
#include "PinTransactions.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "WholeBoard.h"
#include "WritePrecheck.h"

#include <QtTest>

#include <functional>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Members are built in the order they are declared. The clock must exist before the port and the
// link that take it, the store before the link and the page, and the session comes last because it
// refers to several of them.
struct Rig {
    FakeClock clock;
    sim::SimulatedBoardPort port{clock};
    ConfigurationStore store;
    RecordingPrompts prompts;
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BusyLabel label;
    BoardSession session{link, page, &label, nullptr, {}};

    // The store is initialised first, since the values set afterwards would otherwise be
    // overwritten. All of them can be sent, so a refusal can only come from the one value a test
    // spoils.
    Rig() {
        initialiseStore(store);
        link.setPort(&port);
        // A configuration the board does not hold, so that any write would change it.
        store.general.idString = "Yard";
        store.general.dccAddress = "300";
        for (int p = 0; p < kPinCount; ++p) {
            PinRecord& r = store.pins[std::size_t(p)];
            // This shape has 4 aspects of 9 steps. Aspect 3, step 8 is therefore the last step
            // that travels, and aspect 4 lies outside.
            r.aspectConfig = 3;
            r.pinConfig = {2, 10, 1, 28, 3, 30, 0, 0, 0, 0, 0, 0, 0};
            for (auto& a : r.aspects) a.steps[0] = AspectStep{9, 0, 2, 3, 4, 0};
            store.eventControl[std::size_t(p)].eventOn = {1, 2, 3, 4, -1};
            store.eventControl[std::size_t(p)].eventOff = {5, 6, 7, 8, -1};
        }
        // Gives pins 4, 5 and 6 the pointers 0, -1 and -2: pin 4 heads a device, and the other two
        // point back to it.
        for (int p = 4; p <= 6; ++p) store.pins[std::size_t(p)].devicePointer = int16_t(4 - p);
    }
    std::size_t framesFromTool() { return port.line().log().records().size(); }
};

using Operation = std::function<Outcome(BoardSession&)>;
using Spoil = std::function<void(ConfigurationStore&)>;

}  // namespace

// The macro must stand outside any namespace and before the types are used as columns; without it
// QFETCH could not carry a std::function.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Spoil)

class TestWritePrecheck : public QObject {
    Q_OBJECT
private slots:
    // Pins are passed from 0 but named from 1 in the message, so pins[5] appears as pin 6.
    // Aspects, steps, inputs and configuration values keep their index. Most texts are fragments,
    // as the test looks for them inside the message.
    void refusedWrite_sendsNothing_andLeavesTheBoard_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("named");
        // Each bad value is one the operation would send late, after much else.
        QTest::newRow("Write All: serial addressing goes last")
            << Operation([](BoardSession& s) { return writeAll(s); })
            << Spoil([](ConfigurationStore& st) {
                   st.general.pellamFlexAddressing = 1;
                   st.general.pellamAddress = 200;
               })
            << "Pellam address = 200 cannot be sent (the board takes 0 to 127)";
        QTest::newRow("Write All: DCC address")
            << Operation([](BoardSession& s) { return writeAll(s); })
            << Spoil([](ConfigurationStore& st) { st.general.dccAddress = "70000"; })
            << "DCC address = 70000 cannot be sent (the board takes 0 to 8191)";
        QTest::newRow("Write All Pins: last pin's configuration")
            << Operation([](BoardSession& s) { return writeEveryPin(s); })
            << Spoil([](ConfigurationStore& st) { st.pins[31].pinConfig[3] = 200; })
            << "pin 32, configuration value 3 = 200 cannot";
        QTest::newRow("Write Pin: configuration after the aspects")
            << Operation([](BoardSession& s) { return writeOnePin(s, 5); })
            << Spoil([](ConfigurationStore& st) { st.pins[5].pinConfig[5] = 128; })
            << "pin 6, configuration value 5 = 128 cannot";
        // The operation names pin 4 only, but pin 6 belongs to its device and is written with it,
        // so a bad value there must refuse the whole write.
        QTest::newRow("Write Device: a member")
            << Operation([](BoardSession& s) { return writeDevicePins(s, 4); })
            << Spoil([](ConfigurationStore& st) { st.pins[6].aspects[3].steps[8].par3 = 255; })
            << "pin 7, aspect 3, step 8, parameter 3 = 255 cannot";
        QTest::newRow("Write Asp's: last step")
            << Operation([](BoardSession& s) { return writePinAspects(s, 5); })
            << Spoil([](ConfigurationStore& st) { st.pins[5].aspects[3].steps[8].offset = 130; })
            << "pin 6, aspect 3, step 8, offset = 130 cannot";
        QTest::newRow("Write Single aspect")
            << Operation([](BoardSession& s) { return writeAspect(s, 5, 1); })
            << Spoil([](ConfigurationStore& st) { st.pins[5].aspects[1].steps[8].opcode = 140; })
            << "pin 6, aspect 1, step 8, instruction code = 140 cannot";
        QTest::newRow("EC Write All: last Event-Off")
            << Operation([](BoardSession& s) { return writeAllEvents(s); })
            << Spoil([](ConfigurationStore& st) { st.eventControl[31].eventOff[3] = 20; })
            << "pin 32, Event-Off action of input 3 = 20 cannot be sent (the board takes -1 to 14)";
        // 15 is the first action beyond the range. In the board's event bytes the low four bits 15
        // stand for no action, so it cannot be sent as an action of its own.
        QTest::newRow("EC Write: Event-Off of the page's pin")
            << Operation([](BoardSession& s) { return writePinEvents(s); })
            << Spoil([](ConfigurationStore& st) { st.eventControl[0].eventOff[2] = 15; })
            << "pin 1, Event-Off action of input 2 = 15 cannot";
        QTest::newRow("DCC Write Settings: extended address last")
            << Operation([](BoardSession& s) { return writeDccSettings(s); })
            << Spoil([](ConfigurationStore& st) { st.general.xdccAddress = "-1"; })
            << "extended DCC address = -1 cannot be sent (the board takes 0 to 8191)";
        // 128 is the first value that no longer fits in seven bits.
        QTest::newRow("Addressing Write Settings: eXtended address last")
            << Operation([](BoardSession& s) { return writeAddressSettings(s); })
            << Spoil([](ConfigurationStore& st) { st.general.moduleExtendedAddress = 128; })
            << "module eXtended address = 128 cannot";
    }
    void refusedWrite_sendsNothing_andLeavesTheBoard() {
        QFETCH(Operation, operation);
        QFETCH(Spoil, spoil);
        QFETCH(QString, named);
        Rig rig;
        spoil(rig.store);
        // Both copies are taken after spoiling, so the comparison also shows that the refusal did
        // not quietly correct the bad value in the store.
        const sim::BoardMemory before = rig.port.line().board().memory();
        const ConfigurationStore storeBefore = rig.store;

        QCOMPARE(operation(rig.session), Outcome::Failed);
        QVERIFY(rig.port.line().board().memory() == before);
        // Unchanged memory alone would not prove this, because a frame that changes nothing also
        // leaves the memory as it was.
        QCOMPARE(rig.framesFromTool(), std::size_t(0));
        QVERIFY(rig.store == storeBefore);
        // Exactly one message: the check stops at the first bad value and the operation adds no
        // second complaint.
        QCOMPARE(rig.prompts.texts().size(), std::size_t(1));
        const QString text = QString::fromStdString(rig.prompts.texts()[0]);
        QVERIFY2(text.startsWith("Nothing was sent to the board: ") && text.contains(named), qPrintable(text));
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::Exclamation);
    }

    // The counterpart to the refusals: the check has to cover what the operation sends and no
    // more, or one bad pin would block work on all the others.
    void valuesTheOperationDoesNotSend_doNotRefuseIt() {
        Rig rig;
        // Outside the pin's shape, and a pin that Write Pin 5 does not touch.
        rig.store.pins[5].aspects[4].steps[0].par1 = 200;
        // Pin 6 is in the same device as pin 5, yet writing the single pin 5 does not reach it.
        rig.store.pins[6].pinConfig[3] = 200;
        rig.store.general.dccAddress = "70000";
        QCOMPARE(writeOnePin(rig.session, 5), Outcome::Done);
        QVERIFY(rig.prompts.texts().empty());
        // Without this, an operation that did nothing and returned Done would pass as well.
        QVERIFY(rig.framesFromTool() > 0);
    }

    // 8191 is 127 * 64 + 63, so its high byte is at the seven-bit limit; 8192 would need 128. The
    // address is stored as text and is rounded before the range is checked, which is why 8191.4
    // still passes.
    void decoderAddressBounds_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("8191, high byte 127") << "8191" << true;
        QTest::newRow("8192") << "8192" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("8191.4 rounds down") << "8191.4" << true;
    }
    void decoderAddressBounds() {
        QFETCH(QString, address);
        QFETCH(bool, sendable);
        ConfigurationStore store;
        initialiseStore(store);
        store.general.dccAddress = address.toStdString();
        // Asks the check directly, without a board, and only for the DCC items. An empty result
        // means that no value stands in the way of sending.
        QCOMPARE(!firstUnsendableValue(store, WriteScope::generalItems(WriteScope::Dcc)).has_value(), sendable);
    }
};

// Supplies main with an application object that needs no display, so this suite is a program of
// its own.
QTEST_GUILESS_MAIN(TestWritePrecheck)
#include "tst_write_Precheck.moc"
