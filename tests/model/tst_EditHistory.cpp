/*
 * Tests undo and redo over whole ConfigurationStore states. reset takes a store as the starting
 * point and as the saved state; after that, record turns the difference since the last known state
 * into a named step, and undo and redo write the older or newer values back into the store passed
 * in. Edits are made directly on the store, so the history learns of them only when it is called.
 */
#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "EditHistory.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestEditHistory : public QObject {
    Q_OBJECT

    ConfigurationStore fresh() {
        ConfigurationStore s;
        initialiseStore(s);
        return s;
    }

private slots:
    // Each kind of change is one step back and one step forward, and the
    // address indexes follow the counts that come back.
    void undoRedo_eachKindOfChange_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("pin description") << 0;
        QTest::newRow("step field") << 1;
        QTest::newRow("address count") << 2;
        QTest::newRow("general setting") << 3;
        QTest::newRow("event action") << 4;
        QTest::newRow("every pin at once (a read over edits)") << 5;
    }
    void undoRedo_eachKindOfChange() {
        QFETCH(int, kind);
        ConfigurationStore s = fresh();
        // Set before reset, so it belongs to the starting point: undo must bring back this text
        // and not an empty one.
        s.pins[4].description = "mine";
        EditHistory h;
        h.reset(s);
        const ConfigurationStore before = s;
        switch (kind) {
        case 0: s.pins[4].description = "Signal A"; break;
        case 1: s.pins[4].aspects[1].steps[2].par1 = 77; break;
        // The indexes are derived from the counts, so they are recomputed before the state is
        // copied to after; otherwise redo, which delivers matching indexes, would not compare
        // equal.
        case 2: s.pins[4].dccAddressCount = 5; recomputeAddressIndexes(s); break;
        case 3: s.general.dccAddress = "200"; break;
        case 4: s.eventControl[9].eventOff[2] = 7; break;
        case 5:
            for (auto& p : s.pins) p.description.clear(), p.pinConfig[0] = 2;
            break;
        }
        const ConfigurationStore after = s;
        QVERIFY(h.record(s, "the change"));
        QCOMPARE(h.undoText(), std::string("the change"));
        QVERIFY(h.undo(s));
        QVERIFY(s == before);
        QCOMPARE(h.redoText(), std::string("the change"));
        QVERIFY(h.redo(s));
        QVERIFY(s == after);
        QVERIFY(!h.canRedo());
    }

    // The undo buttons name a step by what it changed, pins as shown.
    void changeText_namesWhatChanged_data() {
        // Kind -1 matches no case below, so the store stays as reset and the text is empty. Pin
        // index 4 is named 5 or 4 depending on the base. Changes in more than one area give the
        // bare word Edit.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << -1 << 1 << "";
        QTest::newRow("one pin, numbering at 1") << 0 << 1 << "Edit pin 5";
        QTest::newRow("one pin, numbering at 0") << 0 << 0 << "Edit pin 4";
        QTest::newRow("three pins") << 1 << 1 << "Edit 3 pins";
        QTest::newRow("general") << 2 << 1 << "Edit general settings";
        QTest::newRow("event control") << 3 << 1 << "Edit event control";
        QTest::newRow("pin and general") << 4 << 1 << "Edit";
    }
    void changeText_namesWhatChanged() {
        QFETCH(int, kind);
        QFETCH(int, base);
        QFETCH(QString, text);
        ConfigurationStore s = fresh();
        // Changed before reset, so that the new base does not count as an edit itself.
        s.numberingBase = uint8_t(base);
        EditHistory h;
        h.reset(s);
        switch (kind) {
        case 0: s.pins[4].description = "x"; break;
        case 1: for (int p : {1, 2, 30}) s.pins[p].pinConfig[0] = 2; break;
        case 2: s.general.dccAddress = "200"; break;
        case 3: s.eventControl[9].eventOff[2] = 7; break;
        case 4: s.pins[0].description = "x", s.general.dccAddress = "200"; break;
        }
        QCOMPARE(QString::fromStdString(h.changeText(s)), text);
    }

    // Typing on in one text box is one step; a different step, or one after
    // an undo, is not merged into it.
    void typingOn_mergesIntoTheLastStepOnly() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        const ConfigurationStore before = s;
        s.pins[0].description = "S";
        // The third argument allows merging, but a merge also needs a previous step of the same
        // name. This first call has none and makes a step; the next two extend it, so the three
        // letters go back with one undo.
        QVERIFY(h.record(s, "Edit pin 1", true));
        s.pins[0].description = "Si";
        QVERIFY(h.record(s, "Edit pin 1", true));
        s.pins[0].description = "Sig";
        QVERIFY(h.record(s, "Edit pin 1", true));
        const ConfigurationStore typed = s;
        s.general.dccAddress = "9";
        QVERIFY(h.record(s, "Edit general settings", true));  // another name: its own step
        QVERIFY(h.undo(s));
        QVERIFY(s == typed);
        QVERIFY(h.undo(s));
        QVERIFY(s == before);
        QVERIFY(!h.canUndo());
        s.pins[0].description = "X";
        QVERIFY(h.record(s, "Edit pin 1", true));  // nothing before it to merge with
        QVERIFY(h.undo(s));
        QVERIFY(s == before);
    }

    void commitThatChangesNothing_isNoStep() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        QVERIFY(!h.record(s, "nothing"));
        QVERIFY(!h.canUndo());
        QVERIFY(!h.undo(s));
    }

    void newStepAfterUndo_dropsTheRedo() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        s.pins[0].description = "a";
        h.record(s, "a");
        s.pins[0].description = "b";
        h.record(s, "b");
        h.undo(s);
        QCOMPARE(s.pins[0].description, std::string("a"));
        s.pins[1].description = "c";
        h.record(s, "c");
        // Recording c after the undo discards b for good. The next undo therefore takes back c
        // alone and leaves the a of pin 0.
        QVERIFY(!h.canRedo());
        h.undo(s);
        QCOMPARE(s.pins[0].description, std::string("a"));
        QVERIFY(s.pins[1].description.empty());
    }

    // Typed but not yet recorded: undo takes it back first and can redo it.
    void undo_takesBackAnUnrecordedChange() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        // No record follows, so undo has to notice the difference itself and turn it into a step
        // before it goes back; without that step there would be nothing to redo.
        s.pins[2].initAspect = 3;
        QVERIFY(h.undo(s));
        QCOMPARE(int(s.pins[2].initAspect), 0);
        QVERIFY(h.redo(s));
        QCOMPARE(int(s.pins[2].initAspect), 3);
    }

    // 230 steps against a limit of 200 drop the first 30. The oldest step left leads from 30 to
    // 31, so 200 undos end at 30 and not at the empty text the store started with.
    void history_keepsTheNewestStepsUpToItsLimit() {
        ConfigurationStore s = fresh();
        EditHistory h(200);
        h.reset(s);
        for (int i = 1; i <= 230; ++i) {
            s.general.idString = std::to_string(i);
            QVERIFY(h.record(s, "id " + std::to_string(i)));
        }
        int undone = 0;
        while (h.undo(s)) ++undone;
        QCOMPARE(undone, 200);
        QCOMPARE(s.general.idString, std::string("30"));
    }

    void undo_returnsToThePinOfTheUndoneStep() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        s.currentPin = 6;
        s.pins[6].description = "six";
        h.record(s, "six");
        // Moving to another pin is no edit. If it counted as one, this undo would take back only
        // the move and the description would remain.
        s.currentPin = 20;
        h.undo(s);
        QCOMPARE(int(s.currentPin), 6);
        QVERIFY(s.pins[6].description.empty());
    }

    void modified_followsTheSavedState() {
        ConfigurationStore s = fresh();
        EditHistory h;
        h.reset(s);
        QVERIFY(!h.modified(s));
        // The firmware version takes no part in the comparison with the saved state, so storing it
        // does not mark the data as modified.
        s.general.firmwareVersion = "3.20";  // no file holds it
        QVERIFY(!h.modified(s));
        s.pins[3].aspectConfig = 2;
        h.record(s, "shape");
        QVERIFY(h.modified(s));
        h.undo(s);
        QVERIFY(!h.modified(s));
        h.redo(s);
        h.markSaved(s);
        QVERIFY(!h.modified(s));
        // The state is the one from reset again, yet it counts as modified, because markSaved has
        // moved the point of comparison to the state after the redo.
        h.undo(s);
        QVERIFY(h.modified(s));
    }
};

int runEditHistoryTests(int argc, char** argv) {
    TestEditHistory t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_EditHistory.moc"
