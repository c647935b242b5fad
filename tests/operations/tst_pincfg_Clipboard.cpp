// The copy, paste and clear tools for a pin, an aspect and single steps.

#include "AddressAllocation.h"
#include "PinClipboard.h"
#include "StepEncoding.h"
#include "tst_pincfg_Runners.h"

#include <QtTest>

using namespace tarvex;

using Opcodes = QList<int>;  // steps 0..8 by opcode; Par1 carries the opcode too

namespace {

// Supplies the initialised store that each clipboard test starts from, so a test sets only the
// fields it is about.
ConfigurationStore freshStore() {
    ConfigurationStore s;
    initialiseStore(s);
    return s;
}

// Links pins into one device. The head holds pointer 0 and each member holds head minus its own
// number, so with head 10 pin 11 stores -1 and pin 12 stores -2. Head and members must be valid
// indexes into the pins.
void makeDevice(ConfigurationStore& s, int head, std::initializer_list<int> members, const std::string& name) {
    s.pins[std::size_t(head)].devicePointer = 0;
    s.pins[std::size_t(head)].deviceDescription = name;
    for (int m : members) {
        s.pins[std::size_t(m)].devicePointer = int16_t(head - m);
        s.pins[std::size_t(m)].deviceDescription = "member " + std::to_string(m);
    }
}

// The fixed values beside the opcode make a step recognisable as a whole: if a tool moved only
// some of its fields, the result would no longer equal step(opcode).
AspectStep step(int opcode) { return AspectStep{uint8_t(opcode), 0, 1, uint8_t(opcode), 2, 3}; }

// A negative entry writes a default step. Steps past the end of the list keep what they had, and
// the list must not be longer than the step array.
void setSteps(Aspect& a, const Opcodes& ops) {
    for (int i = 0; i < ops.size(); ++i) a.steps[std::size_t(i)] = ops[i] < 0 ? AspectStep{} : step(ops[i]);
}

// Reverses setSteps for the first count steps, so a whole row can be compared in one check. -1
// stands for a default step, and an opcode is reported only if every field matches what step()
// builds.
Opcodes opcodes(const Aspect& a, int count) {
    Opcodes out;
    for (int i = 0; i < count; ++i) {
        const AspectStep& s = a.steps[std::size_t(i)];
        if (s == AspectStep{}) out << -1;
        else if (s == step(s.opcode)) out << s.opcode;
        else out << -2;  // a step the tools should never produce
    }
    return out;
}

}  // namespace

// The tools take no pin or step argument: they act on currentPin, currentAspect and currentStep in
// the store, so each test sets those before a call and moves them between copy and paste. Every
// slot builds its own store, so no test depends on another. A slot ending in _data fills the rows
// for the slot of the same name.
class TestPinClipboard : public QObject {
    Q_OBJECT
private slots:
    void pastePin_twiceGivesTheSameContents() {
        ConfigurationStore s = freshStore();
        s.pins[4].description = "Signal";
        s.pins[4].aspectConfig = 3;
        s.pins[4].aspects[1].steps[2] = step(9);
        s.pins[4].pinConfig = {1, 70, 8};
        s.currentPin = 4;
        PinClipboard clip;
        copyPin(s, clip);
        // Changing the source after the copy shows that the clipboard holds its own record: the
        // paste must still deliver "Signal".
        s.pins[4].description = "changed after the copy";
        s.currentPin = 9;
        QVERIFY(pastePin(s, clip));
        PinRecord expected = clip.record;
        QCOMPARE(s.pins[9], expected);
        QCOMPARE(s.pins[9].description, std::string("Signal"));
        // Spoils the pasted pin, so that the second paste has to restore the contents rather than
        // find them already there.
        s.pins[9].description = "edited";
        QVERIFY(pastePin(s, clip));
        QCOMPARE(s.pins[9], expected);
    }

    // Pointers are relative to the pin holding them, so a paste has to recompute them to keep the
    // same head. Pin 4 with -2 belongs to head 2; on pin 7 that becomes 2 - 7 = -5, on pin 0 it is
    // 2, and on pin 2 itself it is 0.
    void pastePin_memberKeepsItsHead_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("pasted");
        QTest::newRow("pin 4 -> 2 onto pin 7") << 4 << -2 << 7 << -5;
        QTest::newRow("onto a pin below the head") << 4 << -2 << 0 << 2;
        QTest::newRow("onto the head itself") << 4 << -2 << 2 << 0;
        // Pointer 0 must not go through the same sum: 4 - 7 = -3 would turn the pasted pin into a
        // member of pin 4.
        QTest::newRow("a head or single pin stays 0") << 4 << 0 << 7 << 0;
    }

    void pastePin_memberKeepsItsHead() {
        QFETCH(int, source);
        QFETCH(int, pointer);
        QFETCH(int, target);
        ConfigurationStore s = freshStore();
        s.pins[std::size_t(source)].devicePointer = int16_t(pointer);
        s.currentPin = uint8_t(source);
        PinClipboard clip;
        copyPin(s, clip);
        s.pins[std::size_t(source)].devicePointer = 0;  // the clipboard keeps what was copied
        s.currentPin = uint8_t(target);
        QVERIFY(pastePin(s, clip));
        QTEST(int(s.pins[std::size_t(target)].devicePointer), "pasted");
    }

    // Pins 11 and 12 point at pin 10, so overwriting it without freeing them would leave them
    // attached to a pin that no longer heads their device. The second device, 20 with 21, shows
    // that only the target's own device is dissolved.
    void pastePin_ontoAHeadFreesItsDeviceFirst() {
        ConfigurationStore s = freshStore();
        makeDevice(s, 10, {11, 12}, "Crossing");
        makeDevice(s, 20, {21}, "Other");
        s.pins[3].description = "source";
        s.currentPin = 3;
        PinClipboard clip;
        copyPin(s, clip);
        s.currentPin = 10;
        QVERIFY(pastePin(s, clip));
        for (int p : {11, 12}) {
            QCOMPARE(int(s.pins[std::size_t(p)].devicePointer), 0);
            QVERIFY(s.pins[std::size_t(p)].deviceDescription.empty());
        }
        QCOMPARE(s.pins[10], s.pins[3]);
        QCOMPARE(int(s.pins[21].devicePointer), -1);
        QCOMPARE(s.pins[20].deviceDescription, std::string("Other"));
    }

    // The address counts travel with the pin, so a paste shifts the start index of the pins after
    // it.
    void pastePin_movesTheAddressesOfLaterPins() {
        ConfigurationStore s = freshStore();
        s.pins[2].pellamAddressCount = 3;
        s.pins[2].dccAddressCount = 0;
        s.currentPin = 2;
        PinClipboard clip;
        copyPin(s, clip);
        s.currentPin = 0;
        QVERIFY(pastePin(s, clip));
        // Recomputing a copy must change nothing if the paste has already brought the indexes up
        // to date.
        ConfigurationStore expected = s;
        recomputeAddressIndexes(expected);
        QCOMPARE(s.pellamAddressIndex, expected.pellamAddressIndex);
        QCOMPARE(s.dccAddressIndex, expected.dccAddressIndex);
        // A fixed number backs up the comparison: pin 0 now takes three addresses, so pin 1 starts
        // at 3.
        QCOMPARE(int(s.pellamAddressIndex[1]), 3);
    }

    // The target heads a device on purpose: the refusal has to come before that device is
    // dissolved, or the stores would differ.
    void paste_withNothingCopiedChangesNothing() {
        ConfigurationStore s = freshStore();
        makeDevice(s, 5, {6}, "Device");
        s.currentPin = 5;
        const ConfigurationStore before = s;
        QVERIFY(!pastePin(s, PinClipboard{}));
        QVERIFY(!pasteAspect(s, AspectClipboard{}));
        QCOMPARE(s, before);
    }

    void clearPin_keepsCountsAndTheSpareEntries() {
        ConfigurationStore s = freshStore();
        makeDevice(s, 8, {9}, "Device");
        // A reference into the store, so the checks after clearPin read the cleared pin and not an
        // earlier copy.
        PinRecord& p = s.pins[8];
        p.description = "Lamp";
        p.initAspect = 3;
        p.aspectConfig = 2;
        // The last element, 77, is the spare one: clearing sets the twelve before it to 0 and
        // leaves it alone.
        p.pinConfig = {1, 64, 8, 64, 127, 58, 127, 127, 64, 0, 64, 0, 77};
        p.pinConfigActive1 = 70;
        p.dccAddressCount = 3;
        p.xdccAddressCount = 0;
        p.pellamAddressCount = 2;
        // Fills every aspect and step, including those beyond the cleared range, so that both what
        // is emptied and what is kept show up below.
        for (auto& a : p.aspects) {
            a.description = "asp";
            for (auto& st : a.steps) st = step(9);
        }
        s.currentPin = 8;
        clearPin(s);
        QVERIFY(p.description.empty() && p.deviceDescription.empty());
        QCOMPARE(int(p.initAspect), 0);
        QCOMPARE(int(p.aspectConfig), 0);
        QCOMPARE(int(p.devicePointer), 0);
        QCOMPARE(p.pinConfig, (std::array<uint8_t, kPinConfigElements>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77}));
        QCOMPARE(int(p.pinConfigActive1), 70);
        QCOMPARE(int(p.dccAddressCount), 3);
        QCOMPARE(int(p.xdccAddressCount), 0);
        QCOMPARE(int(p.pellamAddressCount), 2);
        for (int a = 0; a < 12; ++a) {
            QVERIFY(p.aspects[std::size_t(a)].description.empty());
            // Steps 0 to 8 are emptied, while step 9 keeps its opcode 9.
            QCOMPARE(opcodes(p.aspects[std::size_t(a)], 10), (Opcodes{-1, -1, -1, -1, -1, -1, -1, -1, -1, 9}));
        }
        // Clearing stops after aspect 11, so aspect 12 keeps its description and steps.
        QCOMPARE(p.aspects[12].description, std::string("asp"));
        QCOMPARE(opcodes(p.aspects[12], 1), Opcodes{9});
        QCOMPARE(int(s.pins[9].devicePointer), 0);  // its device was dissolved
    }

    void aspect_copyPasteClear() {
        ConfigurationStore s = freshStore();
        Aspect& a = s.pins[1].aspects[2];
        a.description = "Go";
        setSteps(a, {8, 9, 10});
        s.currentPin = 1;
        s.currentAspect = 2;
        AspectClipboard clip;
        copyAspect(s, clip);
        s.currentPin = 30;
        s.currentAspect = 0;
        QVERIFY(pasteAspect(s, clip));
        QCOMPARE(s.pins[30].aspects[0], a);
        clearAspect(s);
        // Comparing with a default aspect works because only steps 0 to 2 were filled.
        QCOMPARE(s.pins[30].aspects[0], Aspect{});
        QVERIFY(clip.hasData);
        QCOMPARE(clip.aspect, a);
    }

    // Opcode 0 at step 2 counts as empty even though its other fields are set. Everything from
    // there to step 8 goes, including the filled steps behind it, and so does the description.
    // Only the current aspect is set here, so the test relies on a fresh store having pin 0
    // selected.
    void cleanupAspect_emptiesFromTheFirstEmptyStep() {
        ConfigurationStore s = freshStore();
        Aspect& a = s.pins[0].aspects[1];
        a.description = "Stop";
        setSteps(a, {8, 9, 0, 11, 12, -1, 9, 9, 9, 9});
        // Gives step 9 an opcode that no other step has, so its survival can't be confused with a
        // shifted 9.
        a.steps[9] = step(10);
        s.currentAspect = 1;
        cleanupAspect(s);
        QVERIFY(a.description.empty());
        QCOMPARE(opcodes(a, 10), (Opcodes{8, 9, -1, -1, -1, -1, -1, -1, -1, 10}));
    }

    // The shape goes into aspectConfig and decides how many steps move: 2 and 0 give three, 3
    // gives nine. Within that range an insert pushes the last step out, so 1, 3, 4 becomes 1,
    // empty, 3, and a delete closes the gap and empties the last step. Steps beyond the range stay
    // put.
    void steps_insertDelete_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<Opcodes>("after");
        // Before: steps 0..9 hold opcodes 1, 3, 4, ... (A, B, C ...).
        QTest::newRow("insert on step 1 of 3") << 2 << 1 << true << Opcodes{1, -1, 3, 5, 6, 8, 9, 10, 11, 12};
        QTest::newRow("insert on the last of 3") << 2 << 2 << true << Opcodes{1, 3, -1, 5, 6, 8, 9, 10, 11, 12};
        QTest::newRow("delete step 0 of 3") << 2 << 0 << false << Opcodes{3, 4, -1, 5, 6, 8, 9, 10, 11, 12};
        QTest::newRow("delete the last of 3") << 2 << 2 << false << Opcodes{1, 3, -1, 5, 6, 8, 9, 10, 11, 12};
        QTest::newRow("no aspects counts as 3") << 0 << 0 << false << Opcodes{3, 4, -1, 5, 6, 8, 9, 10, 11, 12};
        QTest::newRow("insert on step 6 of 9") << 3 << 6 << true << Opcodes{1, 3, 4, 5, 6, 8, -1, 9, 10, 12};
        QTest::newRow("delete step 6 of 9") << 3 << 6 << false << Opcodes{1, 3, 4, 5, 6, 8, 10, 11, -1, 12};
        QTest::newRow("insert on the last of 9") << 3 << 8 << true << Opcodes{1, 3, 4, 5, 6, 8, 9, 10, -1, 12};
    }

    void steps_insertDelete() {
        QFETCH(int, shape);
        QFETCH(int, current);
        QFETCH(bool, insert);
        ConfigurationStore s = freshStore();
        s.currentPin = 7;
        s.currentAspect = 3;
        s.currentStep = uint8_t(current);
        s.pins[7].aspectConfig = uint8_t(shape);
        Aspect& a = s.pins[7].aspects[3];
        a.description = "kept";
        setSteps(a, {1, 3, 4, 5, 6, 8, 9, 10, 11, 12});
        // Gives the neighbouring aspect the same contents and keeps a copy, so a tool that edits
        // the wrong aspect is noticed.
        const Aspect other = s.pins[7].aspects[2] = a;
        if (insert) insertStep(s);
        else deleteStep(s);
        QTEST(opcodes(a, 10), "after");
        QCOMPARE(a.description, std::string("kept"));
        QCOMPARE(s.pins[7].aspects[2], other);
    }
};

// Returns the result of qExec, which is nonzero when tests fail, so the caller has to take it into
// account.
int runPinClipboardTests(int argc, char** argv) {
    TestPinClipboard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pincfg_Clipboard.moc"
