// Every difference between two configurations, named as the pages name it,
// with both values; and the board read into a copy, the tool left alone.
#include "BoardContext.h"
#include "Comparison.h"
#include "ComparisonMessages.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "WholeBoard.h"

#include <QtTest>

#include <functional>

using namespace tarvex;
using namespace tarvex::sim;

using Edit = std::function<void(ConfigurationStore&)>;
// QTest keeps column values as meta types, so addColumn<Edit> and QFETCH need this declaration. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

namespace {

// A pin with a shape of four aspects of nine steps and a description, on
// both sides.
ConfigurationStore startStore() {
    // Indexes count from 0, while the expected texts count pins from 1 and aspects and steps from
    // 0: pins[4].aspects[2].steps[1] reads "Pin 5 (Entry signal), aspect 2, step 1".
    ConfigurationStore s;
    initialiseStore(s);
    PinRecord& p = s.pins[4];
    p.description = "Entry signal";
    p.aspectConfig = 3;
    AspectStep& st = p.aspects[2].steps[1];
    st.opcode = 9;  // "On"
    st.par1 = 20;
    return s;
}

// Reduces a comparison to its texts, so that one QCOMPARE checks number, order and wording of the
// differences together.
std::vector<std::string> lines(const Comparison& c) {
    std::vector<std::string> out;
    for (const Difference& d : c.differences) out.push_back(d.text);
    return out;
}

// The words given with each side follow its value in the text, as in "Par1 20 here, 25 on the
// board". Passing false for descriptions stands for a second side that holds none. Neither side
// gets an enable map; the test that needs maps calls compareConfigurations itself.
Comparison compare(const ConfigurationStore& a, const ConfigurationStore& b, bool descriptions = true) {
    return compareConfigurations({&a, std::nullopt, true, "here"}, {&b, std::nullopt, descriptions, "on the board"}, 1);
}

}  // namespace

// The tests start from two equal stores, change one and compare the complete list of differences,
// so an extra line fails as surely as a missing one. The last test takes its second side from a
// simulated board instead.
class TstComparison : public QObject {
    Q_OBJECT

private slots:
    // setup goes to both sides, edit to the second one only.
    void namesTheItemWithBothValues_data() {
        QTest::addColumn<Edit>("setup");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("line");
        const Edit none = [](ConfigurationStore&) {};
        // The first value selects the type, 1 for the servo and 2 for PWM below; the rest are that
        // type's parameters. Rows on servo parameters use this as setup, so that both sides have
        // the same type and just one parameter differs.
        const Edit servo = [](ConfigurationStore& s) { s.pins[2].pinConfig = {1, 64, 8, 64}; };
        const Edit pwm = [](ConfigurationStore& s) { s.pins[2].pinConfig = {2, 0, 0}; };
        // The lambda is wrapped in Edit(...) because the row's values must have exactly the
        // column's type, and a bare lambda has a type of its own.
        QTest::newRow("step parameter") << none << Edit([](ConfigurationStore& s) { s.pins[4].aspects[2].steps[1].par1 = 25; })
                                        << "Pin 5 (Entry signal), aspect 2, step 1: Par1 20 here, 25 on the board";
        QTest::newRow("instruction") << none << Edit([](ConfigurationStore& s) { s.pins[4].aspects[2].steps[1].opcode = 8; })
                                     << "Pin 5 (Entry signal), aspect 2, step 1: Instruction On here, Off on the board";
        QTest::newRow("DCC address") << none << Edit([](ConfigurationStore& s) { s.general.dccAddress = "301"; })
                                     << "General settings: DCC address 1 here, 301 on the board";
        QTest::newRow("ID string") << none << Edit([](ConfigurationStore& s) { s.general.idString = "North"; })
                                   << "General settings: ID string \"\" here, \"North\" on the board";
        // Entry 1 of hardwareConfig stands for pins 9-16, so one changed value is named by the
        // group of eight pins it drives.
        QTest::newRow("driver") << none << Edit([](ConfigurationStore& s) { s.general.hardwareConfig[1] = 3; })
                                << "General settings: Output driver of pins 9-16 no driver here, sink and source "
                                   "driver on the board";
        QTest::newRow("serial parity") << none << Edit([](ConfigurationStore& s) { s.general.serialParity = 3; })
                                       << "General settings: Serial parity No here, Odd on the board";
        QTest::newRow("event action") << none << Edit([](ConfigurationStore& s) { s.eventControl[0].eventOff[2] = 3; })
                                      << "Pin 1: Event-Off(2) action none here, 3 on the board";
        QTest::newRow("address count") << none << Edit([](ConfigurationStore& s) { s.pins[31].pellamAddressCount = 4; })
                                       << "Pin 32: Serial addresses 1 here, 4 on the board";
        // devicePointer is an offset from the pin itself: on pin 7 the default 0 is shown as 7,
        // and -2 as 5.
        QTest::newRow("device pin") << none << Edit([](ConfigurationStore& s) { s.pins[6].devicePointer = -2; })
                                    << "Pin 7: Device Pin 7 here, 5 on the board";
        // The edit assigns the whole pinConfig, yet a single line is expected, the one naming the
        // type.
        QTest::newRow("configuration type") << none << pwm << "Pin 3: Configuration not configured here, PWM on the board";
        // Shown relative to 64: the stored 64 reads 0 and 70 reads 6.
        QTest::newRow("servo parameter") << servo << Edit([](ConfigurationStore& s) { s.pins[2].pinConfig[3] = 70; })
                                         << "Pin 3: Midpoint 0 here, 6 on the board";
        // The range is shown without the 8 that shares its value: 8 reads Off and 8 + 3 reads L.
        QTest::newRow("servo range") << servo << Edit([](ConfigurationStore& s) { s.pins[2].pinConfig[2] = 8 + 3; })
                                     << "Pin 3: Range Off here, L on the board";
        // Going from 8 to 0 leaves the range at Off, so the range line could not show the change.
        // The raw parameter is named with its stored numbers instead, and the difference is not
        // lost.
        QTest::newRow("servo flag without a box") << servo << Edit([](ConfigurationStore& s) { s.pins[2].pinConfig[2] = 0; })
                                                  << "Pin 3: Parameter 2 8 here, 0 on the board";
        QTest::newRow("PWM drive mode") << pwm << Edit([](ConfigurationStore& s) { s.pins[2].pinConfig[2] = 1; })
                                        << "Pin 3: Drive mode Logaritmic here, Linear on the board";
        QTest::newRow("shape") << none << Edit([](ConfigurationStore& s) { s.pins[0].aspectConfig = 2; })
                               << "Pin 1: Aspects 0 here, 12 on the board";
        // Values 0 and 5 both give no aspects, so a line with the number of aspects would show the
        // same on both sides. The stored configuration value is named in its place.
        QTest::newRow("no aspects either way") << none << Edit([](ConfigurationStore& s) { s.pins[0].aspectConfig = 5; })
                                               << "Pin 1: Aspect configuration 0 here, 5 on the board";
    }
    void namesTheItemWithBothValues() {
        QFETCH(Edit, setup);
        QFETCH(Edit, edit);
        QFETCH(QString, line);
        ConfigurationStore a = startStore();
        setup(a);
        // The copy is taken after setup, so edit is the one thing that separates the two sides.
        ConfigurationStore b = a;
        edit(b);
        const Comparison c = compare(a, b);
        QCOMPARE(lines(c), (std::vector<std::string>{line.toStdString()}));
        // Comparing a store with itself after setup shows that the servo and PWM values alone
        // produce no lines.
        QVERIFY(compare(a, a).same());
    }

    // Only what reaches the board: the steps outside the shape and the
    // descriptions a board does not hold are no difference.
    void whatTheBoardNeverGetsIsNoDifference_data() {
        QTest::addColumn<Edit>("edit");
        // The start shape has aspects 0 to 3, so aspect 5 lies outside it.
        QTest::newRow("step outside the shape")
            << Edit([](ConfigurationStore& s) { s.pins[4].aspects[5].steps[0].par1 = 7; });
        // Nine steps are 0 to 8; index 9 is past the last one the shape uses.
        QTest::newRow("step 9") << Edit([](ConfigurationStore& s) { s.pins[4].aspects[0].steps[9].opcode = 9; });
        QTest::newRow("description") << Edit([](ConfigurationStore& s) { s.pins[4].description = "Exit"; });
        QTest::newRow("aspect description")
            << Edit([](ConfigurationStore& s) { s.pins[4].aspects[1].description = "Clear"; });
    }
    void whatTheBoardNeverGetsIsNoDifference() {
        QFETCH(Edit, edit);
        const ConfigurationStore a = startStore();
        ConfigurationStore b = a;
        edit(b);
        QVERIFY(compare(a, b, false).same());
    }

    // The same edit as the last row above, now with descriptions counted on both sides: the flag
    // alone decides whether it is a difference.
    void descriptionsCountBetweenFiles() {
        const ConfigurationStore a = startStore();
        ConfigurationStore b = a;
        b.pins[4].aspects[1].description = "Clear";
        QCOMPARE(lines(compare(a, b)),
                 (std::vector<std::string>{"Pin 5 (Entry signal), aspect 1: Description \"\" here, \"Clear\" on the board"}));
    }

    // Does not stop at the first difference; general first, then pin by pin,
    // then the enable map.
    void listsEveryDifferenceGroupedPerPin() {
        // The edits are made in a different order from the expected lines, so the list has to be
        // ordered by the comparison itself. Aspect 3, step 8 is the last step inside the shape and
        // must still be compared.
        const ConfigurationStore a = startStore();
        ConfigurationStore b = a;
        b.eventControl[9].eventOn[0] = 1;
        b.pins[4].aspects[3].steps[8].par2 = 9;
        b.general.xdccAddress = "12";
        b.pins[4].initAspect = 2;
        // Both maps start with every entry false. Entry 5 is expected as the Event-Off enable of
        // input 1, and entry 0, in the test below, as the Event-On enable of input 0.
        wire::EnableMap ma{}, mb{};
        mb[5] = true;
        const Comparison c = compareConfigurations({&a, ma, true, "in A.dat"}, {&b, mb, true, "in B.dat"}, 1);
        QCOMPARE(lines(c), (std::vector<std::string>{
                               "General settings: eXtended DCC address 1 in A.dat, 12 in B.dat",
                               "Pin 5 (Entry signal): Initial aspect 0 in A.dat, 2 in B.dat",
                               "Pin 5 (Entry signal), aspect 3, step 8: Par2 0 in A.dat, 9 in B.dat",
                               "Pin 10: Event-On(0) action none in A.dat, 1 in B.dat",
                               "Event control: Event-Off enable of input 1 not ticked in A.dat, ticked in B.dat",
                           }));
        QVERIFY(c.enableMapCompared);
        const std::string text = comparisonText("Comparing A.dat with B.dat", c);
        QVERIFY(text.starts_with("Comparing A.dat with B.dat\n\nGeneral settings"));
        QVERIFY(text.ends_with("\n\n5 differences\n"));
    }

    // The board is read into a copy: the tool's configuration and event page
    // stay as they were, and the comparison names what differs.
    void boardIsReadIntoACopy() {
        FakeClock clock;
        test::RecordingPrompts prompts;
        Progress progress;
        SimulatedBoardSource source(clock);
        BoardContext board(clock, prompts, progress);
        board.setup.addPortSource(source);
        board.setup.refreshPortList();
        QVERIFY(board.setup.choosePort(0));
        // After this read the tool holds what the board holds, so the three edits that follow are
        // the only differences the comparison may find.
        QCOMPARE(readAll(board.session), Outcome::Done);
        ConfigurationStore& tool = board.store;
        const int boardInit = tool.pins[2].initAspect;
        // Picks a value that surely differs from the board's: 2 if the board has 1, otherwise 1.
        const int toolInit = boardInit == 1 ? 2 : 1;
        tool.pins[2].initAspect = uint8_t(toolInit);
        tool.general.idString = "Changed";
        // The enable map belongs to the event page, not to the store, so it is changed through the
        // page and checked separately after the comparison.
        wire::EnableMap map = board.events.enableMap();
        map[0] = !map[0];
        board.events.setEnableMap(map);
        const ConfigurationStore before = tool;

        const BoardComparison c = compareWithBoard(board.session, cmpmsg::kHere, true);
        QCOMPARE(c.outcome, Outcome::Done);
        QVERIFY(tool == before);
        QCOMPARE(board.events.enableMap(), map);
        const std::vector<std::string> found = lines(c.comparison);
        QCOMPARE(found.size(), std::size_t(3));
        // The pin's description is whatever Read All left in the store, so the expected name is
        // built the way the comparison builds it, without brackets when the description is empty.
        const std::string pin = tool.pins[2].description.empty() ? "Pin 3" : "Pin 3 (" + tool.pins[2].description + ")";
        QCOMPARE(found[1], pin + ": Initial aspect " + std::to_string(toolInit) + " here, " + std::to_string(boardInit) +
                               " on the board");
        QVERIFY(found[0].starts_with("General settings: ID string \"Changed\" here, "));
        QVERIFY(found.back().starts_with("Event control: Event-On enable of input 0 "));
    }
};

// Called from main, which has already created the application object. qExec returns the number of
// failed tests, and main joins both results, so a failure in either class gives a non-zero status.
int runComparisonTests(int argc, char** argv) {
    TstComparison t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Comparison.moc"
