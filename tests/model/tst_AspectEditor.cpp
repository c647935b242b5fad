/*
 * Checks how typed numbers and stored values become what an aspect editor shows. A commit limits
 * the entry, writes it to a ConfigurationStore and returns the number to display; the view
 * functions only turn values or texts into visibility flags and labels. The commits act on the pin
 * in currentPin, so a test must set it before the call. Tests that need a store build a new one
 * with freshStore, so no state passes from one to another.
 */
#include "AspectEditor.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

namespace {
// The base is written after initialiseStore because that call sets numberingBase to 1; in the
// other order the base 0 rows would run with base 1.
ConfigurationStore freshStore(int base = 1) {
    ConfigurationStore s;
    initialiseStore(s);
    s.numberingBase = static_cast<uint8_t>(base);
    return s;
}
}  // namespace

// Qt Test takes a slot ending in _data as the table for the slot it is named after. The class is
// declared in a .cpp file, so the .moc include at the end is needed; without it the members
// Q_OBJECT declares have no definition to link.
class TestAspectEditor : public QObject {
    Q_OBJECT
private slots:
    // The entry is limited to base .. base + 31 and the pin is the shown number minus base: with
    // base 1, 40 becomes 32 and pin 31.
    void commitPin_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("pin");
        QTest::newRow("base 1, 0 shows 1, pin 0") << 1 << 0 << 1 << 0;
        QTest::newRow("base 1, 40 shows 32, pin 31") << 1 << 40 << 32 << 31;
        QTest::newRow("base 1, 7 is pin 6") << 1 << 7 << 7 << 6;
        QTest::newRow("base 0, 32 shows 31") << 0 << 32 << 31 << 31;
        QTest::newRow("base 0, -3 shows 0") << 0 << -3 << 0 << 0;
    }
    void commitPin() {
        QFETCH(int, base);
        QFETCH(int, entry);
        ConfigurationStore s = freshStore(base);
        // Qualified because inside this slot plain commitPin would find the slot itself.
        QTEST(tarvex::commitPin(s, entry), "shown");
        QTEST(int(s.currentPin), "pin");
    }

    // A stored init is the shown one plus 1, which leaves 0 for none, shown as -1: 7 is stored as
    // 8. An aspect has no such value, so -1 becomes 0.
    void commitAspectAndInit_data() {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("aspectShown");
        QTest::addColumn<int>("initShown");
        QTest::addColumn<int>("initStored");
        QTest::newRow("-5: aspect 0, init none") << 11 << -5 << 0 << -1 << 0;
        QTest::newRow("-1: init none") << 11 << -1 << 0 << -1 << 0;
        QTest::newRow("7 within 11") << 11 << 7 << 7 << 7 << 8;
        QTest::newRow("7 above 3") << 3 << 7 << 3 << 3 << 4;
        QTest::newRow("20 above 11") << 11 << 20 << 11 << 11 << 12;
    }
    void commitAspectAndInit() {
        QFETCH(int, max);
        QFETCH(int, entry);
        ConfigurationStore s = freshStore();
        s.currentPin = 4;
        QTEST(commitAspect(s, entry, max), "aspectShown");
        QTEST(int(s.currentAspect), "aspectShown");
        QTEST(commitInitAspect(s, entry, max), "initShown");
        QTEST(int(s.pins[4].initAspect), "initStored");
    }

    void commitAddressCount_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("shown");
        QTest::newRow("DCC 9 -> 6") << int(AddressKind::Dcc) << 9 << 6;
        QTest::newRow("DCC -2 -> 0") << int(AddressKind::Dcc) << -2 << 0;
        QTest::newRow("XDCC 3 -> 1") << int(AddressKind::Xdcc) << 3 << 1;
        QTest::newRow("XDCC 0") << int(AddressKind::Xdcc) << 0 << 0;
        QTest::newRow("Pellam 7 -> 6") << int(AddressKind::Pellam) << 7 << 6;
        QTest::newRow("Pellam 3") << int(AddressKind::Pellam) << 3 << 3;
    }
    void commitAddressCount() {
        QFETCH(int, kind);
        QFETCH(int, entry);
        QFETCH(int, shown);
        ConfigurationStore s = freshStore();
        s.currentPin = 2;
        const auto k = static_cast<AddressKind>(kind);
        QCOMPARE(tarvex::commitAddressCount(s, k, entry), shown);
        // Every pin starts with one address of each kind: pin 3 follows pin 2's new count.
        const auto& index = k == AddressKind::Dcc    ? s.dccAddressIndex
                            : k == AddressKind::Xdcc ? s.xdccAddressIndex
                                                     : s.pellamAddressIndex;
        // The 2 is one address each for pins 0 and 1: DCC entry 9, limited to 6, puts pin 3 at 8.
        QCOMPARE(int(index[3]), 2 + shown);
    }

    // Option numbers are not the stored codes: option 1 is stored as 3, option 2 as 2. Headers
    // need details and a shape other than 0.
    void aspectShape_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("headers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("max");  // -1: unchanged
        QTest::newRow("0") << 0 << true << 0 << false << false << 0 << -1;
        QTest::newRow("4") << 1 << false << 3 << true << false << 9 << 3;
        QTest::newRow("4 with details") << 1 << true << 3 << true << true << 9 << 3;
        QTest::newRow("12 with details") << 2 << true << 2 << true << true << 3 << 11;
    }
    void aspectShape() {
        QFETCH(int, option);
        QFETCH(bool, details);
        QFETCH(int, max);
        ConfigurationStore s = freshStore();
        // 7 is none of the expected codes, so the option 0 row passes only if 0 is really written.
        s.pins[0].aspectConfig = 7;
        const AspectShapeView v = applyAspectShape(s, option, details);
        QTEST(int(s.pins[0].aspectConfig), "stored");
        QTEST(v.aspectControlsVisible, "controls");
        QTEST(v.detailHeadersVisible, "headers");
        QTEST(v.visibleRows, "rows");
        QCOMPARE(v.aspectMax.value_or(-1), max);
    }

    // Option 1 ends at aspect 3. Text 7 is above that, so the aspect drops to 3 while the init
    // falls back to -1, none.
    void shapeLimitedTexts_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("init");
        QTest::newRow("4, 7") << 1 << "7" << "3" << "-1";
        QTest::newRow("4, 3 stays") << 1 << "3" << "3" << "3";
        QTest::newRow("12, 7 stays") << 2 << "7" << "7" << "7";
    }
    void shapeLimitedTexts() {
        QFETCH(int, option);
        QFETCH(QString, text);
        QTEST(QString::fromStdString(shapeLimitedAspectText(option, text.toStdString())), "aspect");
        QTEST(QString::fromStdString(shapeLimitedInitText(option, text.toStdString())), "init");
    }

    // A stored shape that has no option, here 5, is shown as option 0, and applying the shown
    // option then overwrites the 5.
    void showPin_storedShapeFiveShowsZeroAndStoresZero() {
        ConfigurationStore s = freshStore();
        s.currentPin = 3;
        s.currentAspect = 1;
        s.pins[3].aspectConfig = 5;
        s.pins[3].initAspect = 0;
        s.pins[3].description = "Signal";
        s.pins[3].aspects[1].description = "Red";
        const PinView v = showPinView(s);
        QCOMPARE(v.pinText, std::string("4"));
        QCOMPARE(v.shapeOption, 0);
        QCOMPARE(v.initText, std::string("-1"));
        QCOMPARE(v.description, std::string("Signal"));
        QCOMPARE(v.aspectDescription, std::string("Red"));
        applyAspectShape(s, v.shapeOption, false);
        QCOMPARE(int(s.pins[3].aspectConfig), 0);
    }

    // Expert buttons need details and expert mode; writeSingle needs details and a shape other
    // than 0.
    void detailsView_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("expertButtons");
        QTest::addColumn<bool>("writeSingle");
        QTest::newRow("off") << false << true << 1 << false << false << false;
        QTest::newRow("on, not expert") << true << false << 1 << true << false << true;
        QTest::newRow("on, expert") << true << true << 2 << true << true << true;
        QTest::newRow("on, shape 0") << true << true << 0 << true << true << false;
    }
    void detailsView() {
        QFETCH(bool, details);
        QFETCH(bool, expert);
        QFETCH(int, option);
        const DetailsView v = tarvex::detailsView(details, expert, option);
        QTEST(v.details, "frame");
        QTEST(v.expertButtons, "expertButtons");
        QTEST(v.writeSingleAndHeaders, "writeSingle");
    }

    // A count shows when details are on or its text is not 1, so 0 shows too. The heading shows
    // with at least one count.
    void addressCountView_data() {
        QTest::addColumn<QString>("dcc");
        QTest::addColumn<QString>("xdcc");
        QTest::addColumn<QString>("pellam");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("visible");  // dcc, xdcc, pellam, heading as 0/1
        QTest::newRow("all 1 hidden") << "1" << "1" << "1" << false << "0000";
        QTest::newRow("all 1 with details") << "1" << "1" << "1" << true << "1111";
        QTest::newRow("0 and 2 show") << "0" << "1" << "2" << false << "1011";
        QTest::newRow("xdcc 0 only") << "1" << "0" << "1" << false << "0101";
    }
    void addressCountView() {
        QFETCH(QString, dcc);
        QFETCH(QString, xdcc);
        QFETCH(QString, pellam);
        QFETCH(bool, details);
        const AddressCountView v =
            tarvex::addressCountView(dcc.toStdString(), xdcc.toStdString(), pellam.toStdString(), details);
        const QString got = QString("%1%2%3%4").arg(int(v.dcc)).arg(int(v.xdcc)).arg(int(v.pellam)).arg(int(v.heading));
        QTEST(got, "visible");
    }

    void pinAddressLabels_followTheIndexes() {
        ConfigurationStore s = freshStore();
        s.moduleAddress = 2;
        s.pins[0].pellamAddressCount = 5;
        // Must run while currentPin is still 0: pin 0's five addresses are what move pin 1 to
        // index 5.
        tarvex::commitAddressCount(s, AddressKind::Pellam, 5);
        s.currentPin = 1;
        s.dccFirstOutput = 1;
        const PinAddressLabels l = pinAddressLabels(s, false);
        QCOMPARE(l.serial, std::string("70"));  // 1 + 5 + 32 * 2
        QCOMPARE(l.pinAddress, std::string("3.6"));
        QCOMPARE(l.dcc, std::string("2"));
        // Changing the count alone is enough for the dash; the indexes are not recomputed here.
        s.pins[1].xdccAddressCount = 0;
        QCOMPARE(pinAddressLabels(s, false).xdcc, std::string("-"));
    }
};

// qExec returns 0 when the tests pass.
int runAspectEditorTests(int argc, char** argv) {
    TestAspectEditor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_AspectEditor.moc"
