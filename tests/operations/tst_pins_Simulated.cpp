// Pin and event-control transactions end to end against the in-process
// simulated board: what is written comes back, the traffic has the right
// size, and the board's faults end reads the way they should.

#include "EventControlTransactions.h"
#include "FramePayload.h"
#include "InstructionTable.h"
#include "LinkMessages.h"
#include "PinEventMessages.h"
#include "PinTransactions.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "tst_pins_Rig.h"
#include "tst_pins_Runners.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

using namespace tarvex;
using namespace tarvex::test;
using tarvex::wire::aspectShapeOf;

namespace {

// A session of the tool on a link to the simulated board; several sessions
// (a fresh tool, so to say) can share one board.
struct SimSession : InitialisedStore {
    // A reference to the rig's clock, which the board's port uses as well, so the link and the
    // board run on the same time. It is declared before the link, whose initialiser needs it.
    FakeClock& clock;
    RecordingPrompts prompts;
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BusyLabel label;
    RecordingProgress progress;
    BoardSession session{link, page, &label, &progress, {}};

    // The session borrows the clock and the port, so the rig must outlive it. Unlike PinRig this
    // leaves the link sequence as the link sets it up, and each new session starts with its own
    // link state and an initialised store.
    SimSession(FakeClock& c, sim::SimulatedBoardPort& port) : clock(c) { link.setPort(&port); }
};

// Owns the clock and the one board that the sessions of a test share. What one session writes
// stays in the board's memory for the next, which is how a test tells a value that travelled from
// one that stayed in a store.
struct SimRig {
    FakeClock clock;
    sim::SimulatedBoardPort port{clock};
    sim::SimulatedLine& line() { return port.line(); }
    sim::BoardMemory& memory() { return port.line().board().memory(); }

    // Payloads of the board requests the tool has written so far.
    std::vector<Payload> requests() const {
        return test::requestPayloads(const_cast<SimRig*>(this)->port.line().log());
    }
};

// Fields of a step as the step editor leaves them: unused fields 0, every
// used one inside its stored range.
AspectStep makeStep(int seed) {
    // The seed picks the instruction by its remainder, so consecutive seeds walk through the
    // instruction list and start again at its end. The same seed gives the same step, which keeps
    // a failure repeatable.
    const auto& list = instructionList();
    const int opcode = list[std::size_t(seed % int(list.size()))].opcode;
    const InstructionInfo& info = instructionInfo(opcode);
    AspectStep s;
    s.opcode = uint8_t(opcode);
    s.fade = info.fadeAllowed ? uint8_t(seed / 7 % 2) : 0;
    // For opcodes 96 to 99 every seed divisible by 3 gives the offset 127; the others stay within
    // 0 to 31. Seed 40, for example, gives 40 % 32 = 8 where the instruction uses an offset.
    if (info.usesOffset) s.offset = uint8_t(opcode >= 96 && opcode <= 99 && seed % 3 == 0 ? 127 : seed % 32);
    // A negative minimum opens the whole range 0 to 127, in which -1 is kept as 127. Otherwise the
    // value runs from par1Min to par1Max, both included: with limits 1 and 10, seed 3 gives 1 + 39
    // % 10 = 10.
    if (info.usesPar1) {
        // The "If" values are signed and kept as 7-bit two's complement.
        const int lowest = std::max<int>(info.par1Min, 0);
        const int highest = info.par1Min < 0 ? 127 : info.par1Max;
        s.par1 = uint8_t(lowest + (seed * 13) % (highest - lowest + 1));
    }
    // Opcode 5 gets values up to 255, more than the seven bits of one payload value can hold, so
    // the round trip also has to carry the top bit. Other opcodes stay below 64.
    if (info.usesPar2) s.par2 = uint8_t(opcode == 5 ? (seed * 29) % 256 : (seed * 3) % 64);
    if (info.usesPar3) s.par3 = uint8_t(seed % 4);
    return s;
}

// Differs from an empty step in five of its six fields, so a place that holds it shows at once
// whether a transfer has overwritten it.
const AspectStep kMarker{9, 1, 2, 3, 4, 0};

// Shapes, steps, initial aspects, address counts, devices and every
// configuration type, varied over the pins.
void fillRichly(ConfigurationStore& store) {
    // Pins take turns by p % 3: four aspects of nine steps, twelve of three, or none. Both shapes
    // with aspects hold 36 steps. Steps outside the shape are left alone here, and
    // markOutsideShapes relies on the same remainders.
    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& r = store.pins[std::size_t(p)];
        r.aspectConfig = uint8_t(p % 3 == 0 ? 3 : p % 3 == 1 ? 2 : 0);
        const auto shape = aspectShapeOf(r.aspectConfig);
        for (int a = 0; a < shape.aspects; ++a)
            for (int s = 0; s < shape.steps; ++s)
                r.aspects[std::size_t(a)].steps[std::size_t(s)] = makeStep(p * 101 + a * 17 + s);
        r.initAspect = uint8_t(p % 6);
        r.dccAddressCount = uint8_t(p % 8);
        r.xdccAddressCount = uint8_t(p % 2);
        r.pellamAddressCount = uint8_t((p / 2) % 8);
        // The remainder by 5 chooses the configuration type, and p % 2 splits two of the cases, so
        // types 1 to 5 and the empty configuration all occur: pin 2 gets type 2, pin 7 type 3, pin
        // 3 type 5 and pin 8 type 4. For pin 6 element 2 is 8 + 0 + 32 + 1 = 41.
        switch (p % 5) {
        case 1: r.pinConfig = {1, uint8_t(40 + p), uint8_t(8 + 16 * (p % 2) + 32 * (p % 3 == 0) + p % 5), 60, 127, 58,
                               100, 90, 70, 5, 50, 6, 0};
            break;
        case 2: r.pinConfig = {uint8_t(2 + p % 2), uint8_t(p % 32), uint8_t(p % 4), 28, 3, 30, 0, 0, 0, 0, 0, 0, 0};
            break;
        case 3: r.pinConfig = {uint8_t(4 + p % 2), 0, 0, uint8_t(p % 32), 9, 0, 0, 0, 0, 0, 0, 0, 0};
            break;
        default: r.pinConfig = {}; break;
        }
        r.pinConfigActive1 = r.pinConfig[1];
    }
    // Two devices: 4..7 headed by 4, 20 and 21 headed by 21.
    for (int p = 4; p <= 7; ++p) store.pins[std::size_t(p)].devicePointer = int16_t(4 - p);
    // A pointer is the head's number minus the pin's own, here 21 - 20 = 1. This head lies above
    // its member, so the test covers a positive pointer besides the negative ones of pins 5 to 7.
    store.pins[20].devicePointer = 1;
    for (int p = 0; p < kPinCount; ++p) {
        auto& e = store.eventControl[std::size_t(p)];
        for (int i = 0; i < kEventInputs; ++i) {
            // Both values run from -1 to 11. The factor 3 makes the two tables differ, so an
            // exchange of on and off shows up: pin 1, input 0 has 0 for on and 2 for off.
            e.eventOn[std::size_t(i)] = int16_t((p + i) % 13 - 1);
            e.eventOff[std::size_t(i)] = int16_t((p * 3 + i) % 13 - 1);
        }
    }
}

// Outside every shape: aspect 12, step 9, and the steps past a shape's end.
void markOutsideShapes(ConfigurationStore& store) {
    // The remainders must match the shapes that fillRichly hands out. Indices count from 0, so
    // step 9 lies just past nine steps and step 3 just past three. Calling this after fillRichly
    // does no harm to the filled steps, because the two touch different places.
    for (int p = 0; p < kPinCount; ++p) {
        PinRecord& r = store.pins[std::size_t(p)];
        r.aspects[12].steps[9] = kMarker;
        r.aspects[0].steps[9] = kMarker;
        if (p % 3 == 0) r.aspects[4].steps[0] = kMarker;  // 4 aspects
        if (p % 3 == 1) r.aspects[0].steps[3] = kMarker;  // 12 aspects of 3 steps
    }
}

// Number of leading configuration elements that count for a type, the type itself included.
// Elements past it are not compared; for an unknown type or type 0 the type alone is.
int configElementsOfType(int type) {
    switch (type) {
    case 1: return 12;
    case 2:
    case 3: return 6;
    case 4:
    case 5: return 5;
    default: return 1;
    }
}

// "" when every field inside the pin's shape agrees, else the first difference.
std::string differenceInShape(const PinRecord& want, const PinRecord& got) {
    // The single fields come first because the later loops depend on them: once aspectConfig
    // agrees, one shape serves both records. pinConfigActive1 is not compared.
    std::ostringstream out;
    if (want.aspectConfig != got.aspectConfig) out << "aspectConfig";
    else if (want.initAspect != got.initAspect) out << "initAspect";
    else if (want.dccAddressCount != got.dccAddressCount) out << "dccAddressCount";
    else if (want.xdccAddressCount != got.xdccAddressCount) out << "xdccAddressCount";
    else if (want.pellamAddressCount != got.pellamAddressCount) out << "pellamAddressCount";
    else if (want.devicePointer != got.devicePointer) out << "devicePointer";
    if (!out.str().empty()) return out.str();
    // The wanted type sets the number of elements. Element 0 is the type, so a wrong type is
    // reported as pinConfig[0] before any element is compared under the wrong meaning.
    for (int i = 0; i < configElementsOfType(want.pinConfig[0]); ++i)
        if (want.pinConfig[std::size_t(i)] != got.pinConfig[std::size_t(i)]) {
            out << "pinConfig[" << i << "] " << int(want.pinConfig[std::size_t(i)]) << " read as "
                << int(got.pinConfig[std::size_t(i)]);
            return out.str();
        }
    const auto shape = aspectShapeOf(want.aspectConfig);
    for (int a = 0; a < shape.aspects; ++a)
        for (int s = 0; s < shape.steps; ++s)
            if (!(want.aspects[std::size_t(a)].steps[std::size_t(s)] == got.aspects[std::size_t(a)].steps[std::size_t(s)])) {
                out << "aspect " << a << " step " << s << " opcode "
                    << int(want.aspects[std::size_t(a)].steps[std::size_t(s)].opcode);
                return out.str();
            }
    return {};
}

}  // namespace

// Each test builds its own SimRig, so no board memory, fault or log carries over from one test to
// the next. Pins are indices from 0 here, while the messages to the user count them from 1.
class TstPinsSimulated : public QObject {
    Q_OBJECT

private slots:
    void writeEveryPin_thenReadIntoAFreshStore_givesBackEveryFieldOfTheShape() {
        SimRig rig;
        SimSession writer(rig.clock, rig.port);
        fillRichly(writer.store);
        markOutsideShapes(writer.store);
        QCOMPARE(writeEveryPin(writer.session), Outcome::Done);
        QVERIFY(writer.prompts.entries.empty());

        // A second session on the same board has a store that has seen none of the writer's
        // values, so whatever agrees afterwards has come through the board.
        SimSession reader(rig.clock, rig.port);
        // The marks go in before the read; checked afterwards, they show that the read leaves
        // places outside the shapes alone.
        markOutsideShapes(reader.store);
        QCOMPARE(readEveryPin(reader.session), Outcome::Done);
        QVERIFY(reader.prompts.entries.empty());
        for (int p = 0; p < kPinCount; ++p) {
            // The writer's store is compared as it stands after the write, since writing may bring
            // a configuration element into the form in which the board reports it.
            const std::string diff = differenceInShape(writer.store.pins[std::size_t(p)], reader.store.pins[std::size_t(p)]);
            QVERIFY2(diff.empty(), qPrintable(QString("pin %1: %2").arg(p).arg(QString::fromStdString(diff))));
        }
        // Outside the shapes nothing travelled: the reader keeps its own values.
        for (int p = 0; p < kPinCount; ++p) {
            const PinRecord& r = reader.store.pins[std::size_t(p)];
            QCOMPARE(r.aspects[12].steps[9], kMarker);
            QCOMPARE(r.aspects[0].steps[9], kMarker);
            if (p % 3 == 0) QCOMPARE(r.aspects[4].steps[0], kMarker);
            if (p % 3 == 1) QCOMPARE(r.aspects[0].steps[3], kMarker);
        }
        QCOMPARE(reader.progress.reports.back().done, 32);
    }

    void stepsOutsideTheShape_areNeverSent() {
        SimRig rig;
        SimSession tool(rig.clock, rig.port);
        fillRichly(tool.store);
        markOutsideShapes(tool.store);
        QCOMPARE(writeEveryPin(tool.session), Outcome::Done);
        for (const Payload& p : rig.requests()) {
            // In a request that starts with 99, the values after it are pin, aspect and step.
            // Requests with other commands carry no step and are passed over.
            if (p[0] != 99) continue;
            const auto shape = aspectShapeOf(tool.store.pins[std::size_t(p[1])].aspectConfig);
            QVERIFY2(p[2] < shape.aspects && p[3] < shape.steps,
                     qPrintable(QString("pin %1 aspect %2 step %3 sent").arg(p[1]).arg(p[2]).arg(p[3])));
        }
        // Pin 1 has steps 0 to 2 and pin 0 has aspects 0 to 3, so both places lie outside. The
        // tool's store held the marker there, and the board's memory must still hold empty step
        // bytes.
        QCOMPARE(rig.memory().pins[1].steps[0][3], sim::StepBytes{});
        QCOMPARE(rig.memory().pins[0].steps[12][9], sim::StepBytes{});
    }

    // Four exchanges are needed for any pin: aspect configuration, initial aspect, address
    // configuration and pin configuration. Each step adds one, and 4 x 9 and 12 x 3 both make 36,
    // hence 40.
    void exchangesPerPin_data() {
        QTest::addColumn<int>("aspectConfig");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("4 aspects") << 3 << 40;
        QTest::newRow("12 aspects") << 2 << 40;
        QTest::newRow("no aspects") << 0 << 4;
    }
    void exchangesPerPin() {
        QFETCH(int, aspectConfig);
        QFETCH(int, exchanges);
        SimRig rig;
        SimSession tool(rig.clock, rig.port);
        tool.store.pins[11].aspectConfig = uint8_t(aspectConfig);
        QCOMPARE(writeOnePin(tool.session, 11), Outcome::Done);
        // The counters run on over the whole test, so the read that follows must double them, to
        // 80 or to 8. Counting the replies as well shows that each exchange was answered.
        QCOMPARE(rig.line().exchanges(), exchanges);
        QCOMPARE(int(rig.line().log().count(sim::Direction::ToTool, sim::FrameKind::Reply)), exchanges);
        QCOMPARE(readOnePin(tool.session, 11), Outcome::Done);
        QCOMPARE(rig.line().exchanges(), 2 * exchanges);
        QCOMPARE(int(rig.line().log().count(sim::Direction::ToTool, sim::FrameKind::Reply)), 2 * exchanges);
    }

    void readDevice_readsExactlyThePinsWhoseBoardPointersNameTheHead() {
        SimRig rig;
        auto point = [&](int pin, int head) {
            // The board keeps the pointer in the third byte of its address configuration, as the
            // distance from the pin to its head: pin 9 with head 4 gets -5.
            rig.memory().pins[std::size_t(pin)].addressConfig[2] = uint8_t(wire::encodeDevicePointerByte(head - pin));
        };
        for (int p = 4; p <= 7; ++p) point(p, 4);
        point(9, 4);   // a member further on
        // Pin 9 is itself a member of the device headed by 4, yet pin 8 must stay out of the read:
        // membership goes by the pin's own pointer and does not follow a chain.
        point(8, 9);   // another device in between
        point(3, 31);
        SimSession tool(rig.clock, rig.port);
        // Going by the store, pin 9 would head its own device and pin 6 would belong to pin 8. The
        // read has to ask the board, where both belong to pin 4.
        tool.store.pins[9].devicePointer = 0;  // the store's own idea does not count
        tool.store.pins[6].devicePointer = 2;
        QCOMPARE(readDevicePins(tool.session, 6), Outcome::Done);
        std::set<int> read;
        // Command 114 opens the full read of a pin. Pointer requests cannot serve here, because
        // the search for members sends them to pins outside the device too.
        for (const Payload& p : rig.requests())
            if (p[0] == 114) read.insert(p[1]);
        QCOMPARE(read, (std::set<int>{4, 5, 6, 7, 9}));
        QCOMPARE(int(tool.store.pins[9].devicePointer), -5);
        QCOMPARE(int(tool.store.pins[6].devicePointer), -2);
        // The board's pointer for pin 8 is 1, but what the search learns about a pin outside the
        // device is not put into the store.
        QCOMPARE(int(tool.store.pins[8].devicePointer), 0);
        QVERIFY(tool.prompts.entries.empty());
    }

    // Asked again, the dropped reply costs one request; sent once, it ends
    // the read at that pin and nothing read before it is kept.
    void droppedReply_askedAgainOrEndsTheReadAtThatPin_data() {
        QTest::addColumn<int>("retries");
        QTest::newRow("asked again") << Link::kDefaultRetries;
        QTest::newRow("sent once") << 0;
    }
    void droppedReply_askedAgainOrEndsTheReadAtThatPin() {
        QFETCH(int, retries);
        SimRig rig;
        // Exchanges count from 1 here. Pins 0 to 2 have no aspects and take 12, then pin 3 asks
        // for its aspect configuration, its initial aspect and, as number 15, its address
        // configuration.
        rig.line().faults().faults.push_back({sim::FaultKind::DropReply, 15});  // pin 3's address configuration
        SimSession tool(rig.clock, rig.port);
        tool.link.setRetries(retries);
        tool.store.pins[4].dccAddressCount = 6;
        // Copied after pin 4 got the count 6, which differs from the board's 1. A finished read
        // must replace the 6 and a failed one must keep it.
        const auto before = tool.store.pins;
        if (retries > 0) {
            QCOMPARE(readEveryPin(tool.session), Outcome::Done);
            QVERIFY(tool.prompts.entries.empty());
            // 32 pins with four requests each and one repeat make 129. Indices 14 and 15 are the
            // fifteenth request and its repetition, which must be equal.
            QCOMPARE(rig.requests().size(), std::size_t(32 * 4 + 1));
            QVERIFY(rig.requests()[14] == rig.requests()[15]);
            QCOMPARE(int(tool.store.pins[4].dccAddressCount), 1);  // the board's
            QVERIFY(tool.link.state().bidirectional());
            return;
        }
        QCOMPARE(readEveryPin(tool.session), Outcome::Failed);
        QCOMPARE(tool.prompts.texts(),
                 (std::vector<std::string>{linkmsg::kNoResponse, "Read All Devices stopped at Pin 4: No response "
                                                                 "received. Nothing was changed."}));
        QCOMPARE(rig.requests().size(), std::size_t(15));
        // Pins 0, 1 and 2 were finished before the stop, and the message names index 3 as Pin 4.
        // Although three pins had been read, the store equals its earlier copy.
        QCOMPARE(tool.progress.reports.back().done, 3);
        QVERIFY(tool.store.pins == before);
        // A request that stays unanswered switches the link's bidirectional state off, whereas the
        // repeat that got its answer left it on.
        QVERIFY(!tool.link.state().bidirectional());
    }

    void malformedReplies_giveTheTransactionsMessages() {
        SimRig rig;
        rig.memory().pins[1].permanentConfig.clear();  // configuration reply of the echo alone
        // The 40 in the middle is not accepted as an address configuration byte, so the read of
        // pin 2 ends here although its neighbours are valid.
        rig.memory().pins[2].addressConfig = {1, 40, 64};
        SimSession tool(rig.clock, rig.port);
        QCOMPARE(readEveryPin(tool.session), Outcome::Failed);
        // The configuration's result is not used by a pin read: pin 1 still counts as read.
        QCOMPARE(tool.prompts.texts(),
                 (std::vector<std::string>{msg::kNoValidResponse, msg::kPinAddressConfigInvalid,
                                           "Read All Devices stopped at Pin 3: No valid response. Nothing was "
                                           "changed."}));
        // Pins 0 and 1 take all four requests. Pin 2 stops at its third, the address
        // configuration, so its pin configuration is not asked for. A malformed reply is not asked
        // for again either.
        QCOMPARE(rig.requests().size(), std::size_t(4 + 4 + 3));
        QCOMPARE(int(tool.store.pins[2].dccAddressCount), 1);
    }

    void events_andEnableMap_roundTrip() {
        SimRig rig;
        SimSession writer(rig.clock, rig.port);
        fillRichly(writer.store);
        // The first four flags differ from the last four, so halves that change places on the way
        // would fail the comparison, as would a map read in reverse.
        writer.page.setEnableMap({true, false, false, true, false, true, true, false});
        QCOMPARE(writeAllEvents(writer.session), Outcome::Done);
        QCOMPARE(writeEnableMap(writer.session), Outcome::Done);

        SimSession reader(rig.clock, rig.port);
        QCOMPARE(readAllEvents(reader.session), Outcome::Done);
        QCOMPARE(readEnableMap(reader.session), Outcome::Done);
        for (int p = 0; p < kPinCount; ++p)
            for (int e = 0; e < kEventInputs; ++e) {
                QCOMPARE(reader.store.eventControl[std::size_t(p)].eventOn[std::size_t(e)],
                         writer.store.eventControl[std::size_t(p)].eventOn[std::size_t(e)]);
                QCOMPARE(reader.store.eventControl[std::size_t(p)].eventOff[std::size_t(e)],
                         writer.store.eventControl[std::size_t(p)].eventOff[std::size_t(e)]);
            }
        QCOMPARE(reader.page.enableMap(), writer.page.enableMap());
        QVERIFY(reader.prompts.entries.empty());
    }

    void freshBoard_holdsMasks15And15() {
        SimRig rig;
        SimSession tool(rig.clock, rig.port);
        // Switched on beforehand so that the false found afterwards must come from the board and
        // not from a page that was off already.
        tool.page.setInitEnable(2, true);
        QCOMPARE(readEnableMap(tool.session), Outcome::Done);
        for (int k = 0; k < 8; ++k) QVERIFY(!tool.page.initEnable(k));
    }
};

// The result is zero when the tests pass, so a caller can add up the results of several classes.
int runPinsSimulatedTests(int argc, char** argv) {
    TstPinsSimulated t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pins_Simulated.moc"
