// The Event Control page model: event bytes, enable masks and the editing rules.

#include "EventControlModel.h"
#include "EventWireEncoding.h"
#include "tst_pins_Runners.h"

#include <QTest>

using namespace tarvex;
using namespace tarvex::wire;

// QtTest keeps column values in a QVariant, which needs this registration before EventTable can be
// used in addColumn and QFETCH. It has to stand outside any namespace.
Q_DECLARE_METATYPE(tarvex::EventTable)

class TstEventControlModel : public QObject {
    Q_OBJECT

    ConfigurationStore store;

private slots:
    // QtTest calls this before each test function and again before each data row. The store is a
    // member shared by the tests, so without the reset a numbering base of 0 or an edited event
    // would leak into the next case.
    void init() { initialiseStore(store); }

    // The input number goes in the high four bits and the action in the low four, so input 2 with
    // action 11 gives 2 * 16 + 11 = 0x2B. No action, -1, is sent as 15, which gives 0x1F for input
    // 1.
    void eventByte_encode() {
        QCOMPARE(encodeEventByte(0, 2), 0x02);
        QCOMPARE(encodeEventByte(1, -1), 0x1F);
        QCOMPARE(encodeEventByte(2, 11), 0x2B);
        QCOMPARE(encodeEventByte(3, 0), 0x30);
        QCOMPARE(encodeEventByte(1, 3), 0x13);
    }

    // Decoding needs the expected input as well as the byte. A byte whose high half names another
    // input gives -1, the same result as a low half of 15, so 0x25 read at input 1 is no action
    // and not action 5.
    void eventByte_decode_data() {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("action");
        QTest::newRow("0x25 at input 1 names input 2") << 1 << 0x25 << -1;
        QTest::newRow("0x1F no action") << 1 << 0x1F << -1;
        // Decoding does not apply the limit of 11 that the action box has, so 14 from a board is
        // kept.
        QTest::newRow("0x1E action 14") << 1 << 0x1E << 14;
        QTest::newRow("0x13 action 3") << 1 << 0x13 << 3;
        QTest::newRow("0x23 at input 1") << 1 << 0x23 << -1;
        QTest::newRow("0x00 at input 0") << 0 << 0x00 << 0;
    }
    void eventByte_decode() {
        QFETCH(int, input);
        QFETCH(int, byte);
        QFETCH(int, action);
        QCOMPARE(decodeEventByte(input, byte), action);
    }

    // The masks are inverted: a set bit means disabled. With nothing ticked, all four bits of both
    // masks are set, hence 15 and 15.
    void enableMap_startsUntickedAndSendsMasks15() {
        EventControlModel page(store);
        for (int k = 0; k < 8; ++k) QVERIFY(!page.initEnable(k));
        QCOMPARE(encodeEnableMap(page.enableMap()), (EnableMasks{15, 15}));
    }

    // Map entries 0 to 3 are the ON enables and 4 to 7 the OFF enables of inputs 0 to 3. Ticking
    // entry 1 clears bit 1 of the ON mask, 15 - 2 = 13, and ticking entry 6 clears bit 2 of the
    // OFF mask, 15 - 4 = 11.
    void enableMap_masks() {
        EnableMap all;
        all.fill(true);
        QCOMPARE(encodeEnableMap(all), (EnableMasks{0, 0}));
        EnableMap some{};
        some[1] = true;  // ON enable of input 1
        some[6] = true;  // OFF enable of input 2
        QCOMPARE(encodeEnableMap(some), (EnableMasks{13, 11}));
        QCOMPARE(decodeEnableMasks(13, 11), some);
        QCOMPARE(decodeEnableMasks(0, 0), all);
    }

    // Entries are limited to the range -1 to 11, and the box text is rewritten to the limited
    // value. Text that is not a number is the exception: it stays as typed while 0 is stored.
    void actionBox_commitLimitsAndStores_data() {
        QTest::addColumn<EventTable>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("grey");
        QTest::newRow("15 becomes 11") << EventTable::Off << "15" << "11" << 11 << false;
        QTest::newRow("-5 becomes -1, grey") << EventTable::Off << "-5" << "-1" << -1 << true;
        QTest::newRow("7 stays") << EventTable::On << "7" << "7" << 7 << false;
        QTest::newRow("-1 grey") << EventTable::On << "-1" << "-1" << -1 << true;
        QTest::newRow("non-numeric counts as 0") << EventTable::On << "x" << "x" << 0 << false;
    }
    void actionBox_commitLimitsAndStores() {
        QFETCH(EventTable, table);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        QFETCH(bool, grey);
        EventControlModel page(store);
        // The pin box counts from the numbering base, which is 1 here, so 4 selects the table
        // entry with index 3.
        page.spinPin(4);  // pin 3
        page.setActionText(table, 2, typed.toStdString());
        page.commitActionText(table, 2);
        QCOMPARE(QString::fromStdString(page.actionText(table, 2)), shown);
        QCOMPARE(page.shade(table, 2) == EventBoxShade::LightGrey, grey);
        const auto& entry = store.eventControl[3];
        // Index 2 is the input being edited, and the table picks which of the two arrays should
        // have changed.
        QCOMPARE(int((table == EventTable::On ? entry.eventOn : entry.eventOff)[2]), stored);
        // the other table and the other pins are untouched
        QCOMPARE(int((table == EventTable::On ? entry.eventOff : entry.eventOn)[2]), -1);
        QCOMPARE(int(store.eventControl[2].eventOn[2]), -1);
    }

    // The shade follows the committed value and not the text being typed: after "4" is set the box
    // is still grey, because the store holds -1 until the commit. A spin needs no commit and
    // stores its value at once.
    void actionBox_shadedOnlyWhenCommitted() {
        EventControlModel page(store);
        page.setActionText(EventTable::On, 0, "4");
        QCOMPARE(page.shade(EventTable::On, 0), EventBoxShade::LightGrey);
        page.commitActionText(EventTable::On, 0);
        QCOMPARE(page.shade(EventTable::On, 0), EventBoxShade::WindowBackground);
        page.spinAction(EventTable::On, 0, -1);
        QCOMPARE(page.shade(EventTable::On, 0), EventBoxShade::LightGrey);
        QCOMPARE(int(store.eventControl[0].eventOn[0]), -1);
    }

    // The shown number is limited to base through base + 31, while ecPin always counts from 0.
    // With base 1, typing 40 therefore shows 32 and selects pin 31.
    void pinBox_limitsToTheBoard_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pin");
        QTest::newRow("0 from 1") << 1 << "0" << "1" << 0;
        QTest::newRow("40 from 1") << 1 << "40" << "32" << 31;
        QTest::newRow("12 from 1") << 1 << "12" << "12" << 11;
        QTest::newRow("32 from 0") << 0 << "32" << "31" << 31;
        QTest::newRow("0 from 0") << 0 << "0" << "0" << 0;
    }
    void pinBox_limitsToTheBoard() {
        QFETCH(int, base);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, pin);
        // Set before the page is built, so the page starts with this base and needs no
        // numberingBaseChanged call.
        store.numberingBase = uint8_t(base);
        EventControlModel page(store);
        page.setPinText(typed.toStdString());
        page.commitPinText();
        QCOMPARE(QString::fromStdString(page.pinText()), shown);
        QCOMPARE(page.ecPin(), pin);
    }

    // Moving to another pin reloads text and shade for both tables. Only -1 is grey; the highest
    // action, 11, gets the normal background.
    void showPinEvents_fillsBoxesFromTheTables() {
        store.eventControl[9].eventOn = {3, -1, 11, 0, 0};
        store.eventControl[9].eventOff = {-1, 5, -1, 2, 0};
        EventControlModel page(store);
        page.spinPin(10);
        QCOMPARE(page.ecPin(), 9);
        QCOMPARE(QString::fromStdString(page.actionText(EventTable::On, 0)), QString("3"));
        QCOMPARE(QString::fromStdString(page.actionText(EventTable::On, 1)), QString("-1"));
        QCOMPARE(QString::fromStdString(page.actionText(EventTable::Off, 3)), QString("2"));
        QCOMPARE(page.shade(EventTable::On, 1), EventBoxShade::LightGrey);
        QCOMPARE(page.shade(EventTable::On, 2), EventBoxShade::WindowBackground);
        QCOMPARE(page.shade(EventTable::Off, 0), EventBoxShade::LightGrey);
    }

    // The copy takes the four inputs of the selected pin, including those without an action, and
    // writes them to the 32 pins. The fifth array element and the table entry after the last pin
    // must keep their values.
    void copyToAll_setsEveryPinWithoutTouchingElement4() {
        EventControlModel page(store);
        page.setActionText(EventTable::On, 0, "5");
        page.commitActionText(EventTable::On, 0);
        page.setActionText(EventTable::Off, 3, "9");
        page.commitActionText(EventTable::Off, 3);
        // A marker in the fifth element of another pin: copying whole arrays would overwrite it
        // with the value from the selected pin.
        store.eventControl[20].eventOn[4] = 7;
        page.copyToAll();
        for (int p = 0; p < kPinCount; ++p) {
            QCOMPARE(int(store.eventControl[std::size_t(p)].eventOn[0]), 5);
            QCOMPARE(int(store.eventControl[std::size_t(p)].eventOn[1]), -1);
            QCOMPARE(int(store.eventControl[std::size_t(p)].eventOff[3]), 9);
        }
        QCOMPARE(int(store.eventControl[20].eventOn[4]), 7);
        QCOMPARE(int(store.eventControl[32].eventOn[0]), 0);  // the spare entry is not a pin
    }

    void numberingBase_followsPinText() {
        EventControlModel page(store);
        page.spinPin(6);
        QCOMPARE(QString::fromStdString(page.pinText()), QString("6"));
        store.numberingBase = 0;
        // The base was changed directly in the store, so the page has to be told. The selected pin
        // remains 5 and only its label moves from 6 to 5, along with the spinner limits.
        page.numberingBaseChanged();
        QCOMPARE(QString::fromStdString(page.pinText()), QString("5"));
        QCOMPARE(page.pinSpinnerMin(), 0);
        QCOMPARE(page.pinSpinnerMax(), 31);
    }
};

// The fixture lives just for this run, and a nonzero result means that tests failed.
int runEventControlModelTests(int argc, char** argv) {
    TstEventControlModel t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_events_Model.moc"
