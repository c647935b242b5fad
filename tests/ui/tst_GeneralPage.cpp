/*
 * Drives the General page through a real window and compares what its controls show with what the
 * settings store keeps. Test slots build their own WindowFixture, act on controls found by object
 * name and read the result back, so no state passes from one test to the next. A slot ending in
 * _data fills a table that Qt Test feeds row by row into the slot of the same name. Answers and
 * file paths for dialogs are queued in f.prompts before the action that raises them. Tests that
 * exchange data with the simulated board use the fixture without an argument and call waitIdle
 * before judging the outcome.
 */
#include "WindowFixture.h"

#include "BoardContext.h"
#include "FramePayload.h"
#include "SimulatedBoardPort.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tarvex;
using tarvex::test::WindowFixture;

class TestGeneralPage : public QObject {
    Q_OBJECT
private slots:
    // The rows pin both ends of two ranges: 1 to 510 for the DCC address and 1 to 2046 for the
    // extended one. A value outside moves to the nearer end, so 600 becomes 510, and text that is
    // no number becomes the lower end, 1.
    void decoderAddress_isLimitedWhenLeft_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("DCC 0 without Allow Address 0") << "TextGenDCCAddress" << "0" << "1";
        QTest::newRow("DCC 600") << "TextGenDCCAddress" << "600" << "510";
        QTest::newRow("DCC inside") << "TextGenDCCAddress" << "300" << "300";
        QTest::newRow("DCC not a number") << "TextGenDCCAddress" << "x" << "1";
        QTest::newRow("extended 3000") << "TextGenXDCCAddress" << "3000" << "2046";
        QTest::newRow("extended 0") << "TextGenXDCCAddress" << "0" << "1";
    }
    void decoderAddress_isLimitedWhenLeft() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        WindowFixture f("");
        f.type(field, typed);
        QCOMPARE(f.text(field), shown);
        const GeneralSettings& g = f.board().store.general;
        // The store keeps these addresses as text, so the corrected string itself is compared. Any
        // field name other than TextGenDCCAddress is checked against xdccAddress; a row for a
        // third field needs its own branch here.
        QCOMPARE(QString::fromStdString(field == "TextGenDCCAddress" ? g.dccAddress : g.xdccAddress), shown);
    }

    // The change a commit makes is said in the window's status line.
    void decoderAddress_changeIsShownInTheStatusLine() {
        WindowFixture f("");
        auto* edit = f.get<QLineEdit>("TextGenDCCAddress");
        // Selecting first makes the typed digits replace the address already there. Otherwise old
        // and new digits would mix, and the status message could not quote 600.
        edit->selectAll();
        QTest::keyClicks(edit, "600");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.text("TextGenDCCAddress"), QString("510"));
        QCOMPARE(f.get<QStatusBar>("StatusLine")->currentMessage(), QString("DCC address 600 is above 510: 510 kept"));
    }

    // Twenty characters typed: the board's twelve are kept, the rest refused and said.
    void idString_takesTwelveCharacters() {
        WindowFixture f("");
        auto* edit = f.get<QLineEdit>("TextGenIDString");
        QVERIFY(edit->toolTip().contains("12 characters"));
        // Single key presses matter here: the limit is met at M, the thirteenth letter, and M to T
        // are refused one by one. The field has to start empty for the first twelve to be A to L.
        // No Enter follows, so the store must have taken the text while it was being typed.
        QTest::keyClicks(edit, "ABCDEFGHIJKLMNOPQRST");
        QCOMPARE(edit->text(), QString("ABCDEFGHIJKL"));
        QCOMPARE(f.board().store.general.idString, std::string("ABCDEFGHIJKL"));
        QCOMPARE(f.get<QStatusBar>("StatusLine")->currentMessage(), QString("ID String holds at most 12 characters: the rest was refused"));
    }

    void allowAddress0_movesTheLowerBound() {
        WindowFixture f("");
        f.type("TextGenDCCAddress", "0");
        QCOMPARE(f.text("TextGenDCCAddress"), QString("1"));
        f.click("ChkGenDCCAllow0");
        // Ticking the box only widens the range. The 1 already in the field is still valid and
        // stays; the 0 refused before has to be typed again.
        QCOMPARE(f.text("TextGenDCCAddress"), QString("1"));
        f.type("TextGenDCCAddress", "0");
        QCOMPARE(f.text("TextGenDCCAddress"), QString("0"));
        // Unticking pulls the 0 back up.
        f.click("ChkGenDCCAllow0");
        QCOMPARE(f.text("TextGenDCCAddress"), QString("1"));
        QCOMPARE(f.board().store.general.dccAddress, std::string("1"));
    }

    // The store holds a group number and the page shows the first address of that group: group
    // times 4, plus the numbering base of 1. Typing 10 lands in group 2, since (10 - 1) / 4 is 2,
    // and is shown as 2 * 4 + 1 = 9.
    void pellamFlexAddress_movesInGroupsOfFour() {
        WindowFixture f("");
        // Ticking the box raises a question, so the OK has to be queued before the click. The
        // address field is visible only once that answer is in.
        f.prompts.answers = {PromptAnswer::Ok};
        f.click("CheckGenPellamaddr");
        QVERIFY(f.get<QWidget>("TextGenPellamaddr")->isVisible());
        f.type("TextGenPellamaddr", "10");
        QCOMPARE(f.text("TextGenPellamaddr"), QString("9"));
        QCOMPARE(int(f.board().store.general.pellamAddress), 2);
        f.type("TextGenPellamaddr", "600");
        QCOMPARE(f.text("TextGenPellamaddr"), QString("509"));
        // By the same arithmetic 600 would be group 149. The group stops at 127, which shows as
        // 127 * 4 + 1 = 509.
        QCOMPARE(int(f.board().store.general.pellamAddress), 127);
        auto* spinner = f.get<QWidget>("UpDownGenPellamaddr");
        // At the top group the up button changes neither the page nor the store. One press of down
        // then takes 1 from the store and 4 from the display: 126 * 4 + 1 = 505.
        spinner->findChild<QToolButton*>("up")->click();
        QCOMPARE(f.text("TextGenPellamaddr"), QString("509"));
        QCOMPARE(int(f.board().store.general.pellamAddress), 127);
        spinner->findChild<QToolButton*>("down")->click();
        QCOMPARE(f.text("TextGenPellamaddr"), QString("505"));
        QCOMPARE(int(f.board().store.general.pellamAddress), 126);
    }

    void pellamFlexQuestion_decidesTheTick_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("Cancel") << int(PromptAnswer::Cancel) << false;
        QTest::newRow("OK") << int(PromptAnswer::Ok) << true;
    }
    void pellamFlexQuestion_decidesTheTick() {
        QFETCH(int, answer);
        QFETCH(bool, ticked);
        WindowFixture f("");
        // The table carries the answer as a plain int, so it is cast back to PromptAnswer here.
        f.prompts.answers = {PromptAnswer(answer)};
        f.click("CheckGenPellamaddr");
        // Comparing the whole list also proves that exactly one question was asked. QCOMPARE
        // leaves the slot on a mismatch, so entries[0] below is read only when that entry exists.
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Pellam Flexible Addressing is a complex concept !!\r\n"
                                                             "It should only be activated by experienced users\r\n"
                                                             "that understand the details very well !"});
        QCOMPARE(f.prompts.entries[0].icon, PromptIcon::Exclamation);
        // The click alone would tick the box, so after Cancel the tick has to be gone again, with
        // the store still at 0.
        QCOMPARE(f.get<QCheckBox>("CheckGenPellamaddr")->isChecked(), ticked);
        QCOMPARE(int(f.board().store.general.pellamFlexAddressing), ticked ? 1 : 0);
        QCOMPARE(f.get<QWidget>("TextGenPellamaddr")->isVisible(), ticked);
        QCOMPARE(f.get<QWidget>("LabelGenXA(4)")->isVisible(), ticked);
        // Flexible addressing and native mode exclude each other on the page: while one is on, the
        // box of the other is hidden. nativeMode_hidesTheFlexBox checks the opposite direction.
        QCOMPARE(f.get<QWidget>("CheckGenTarvexNative")->isVisible(), !ticked);
    }

    void nativeMode_hidesTheFlexBox() {
        WindowFixture f("");
        f.click("CheckGenTarvexNative");
        QVERIFY(!f.get<QWidget>("CheckGenPellamaddr")->isVisible());
        f.click("CheckGenTarvexNative");
        QVERIFY(f.get<QWidget>("CheckGenPellamaddr")->isVisible());
        // Native mode is switched on and off without a question, and bringing the flex box back
        // does not raise the one about flexible addressing.
        QVERIFY(f.prompts.entries.empty());
    }

    // Box 7 of a row mirrors the other seven: partially checked while none of them is ticked,
    // unchecked as soon as one is. Clicking it clears the row.
    void ledDefaultBox_greysAndClears() {
        WindowFixture f("");
        // A fresh store has no function bits in either row: both show the default.
        QCOMPARE(f.get<QCheckBox>("CheckLCGreen(7)")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(f.get<QCheckBox>("CheckLCOrange(7)")->checkState(), Qt::PartiallyChecked);
        f.click("CheckLCGreen(0)");
        f.click("CheckLCGreen(7)");
        auto* idle = f.get<QCheckBox>("CheckLCGreen(7)");
        QCOMPARE(idle->checkState(), Qt::PartiallyChecked);
        // The loop ends before 7 because that box shows the default state and stays partially
        // checked when the others are cleared.
        for (int i = 0; i < 7; ++i) QVERIFY(!f.get<QCheckBox>(QStringLiteral("CheckLCGreen(%1)").arg(i))->isChecked());
        QCOMPARE(int(f.board().store.general.greenLedFunctions), 0);
        f.click("CheckLCGreen(4)");
        QCOMPARE(idle->checkState(), Qt::Unchecked);
        // Box number and bit number agree, so box 4 alone gives 1 << 4 = 0x10. Box 7 adds no bit
        // of its own.
        QCOMPARE(int(f.board().store.general.greenLedFunctions), 0x10);
        // Unticking the last function hands the LED back to the board.
        f.click("CheckLCGreen(4)");
        QCOMPARE(idle->checkState(), Qt::PartiallyChecked);
        // The orange row has its own default box.
        f.click("CheckLCOrange(2)");
        QCOMPARE(f.get<QCheckBox>("CheckLCOrange(7)")->checkState(), Qt::Unchecked);
        QCOMPARE(idle->checkState(), Qt::PartiallyChecked);
    }

    // Numbers are stored from zero and the base is added only for display. A typed 10 is stored as
    // 9 under base 1 and appears as 9 once the base is 0.
    void numberingBase_renumbersTheFieldsNotTheStore() {
        WindowFixture f("");
        QCOMPARE(f.text("TextAddress"), QString("1"));
        f.type("TextGenXaddr", "10");
        QCOMPARE(int(f.board().store.general.moduleExtendedAddress), 9);
        QCOMPARE(f.text("TextGenXaddr"), QString("10"));
        f.click("CheckKLnumber");
        QCOMPARE(int(f.board().store.numberingBase), 0);
        QCOMPARE(f.text("TextAddress"), QString("0"));
        QCOMPARE(int(f.board().store.moduleAddress), 0);
        QCOMPARE(f.text("TextGenXaddr"), QString("9"));
        // Reading the store again after the switch separates a change of display from a change of
        // value. If renumbering wrote the shown number back, the setting would drift with each
        // click.
        QCOMPARE(int(f.board().store.general.moduleExtendedAddress), 9);
        QCOMPARE(f.get<QLabel>("LabelGenHWCPin")->text(),
                 QString("Pin       0..7         8..15      16..23       24..31"));
        QCOMPARE(f.text("TextGenPellamaddr"), QString("0"));
        f.click("CheckKLnumber");
        QCOMPARE(f.text("TextAddress"), QString("1"));
        QCOMPARE(f.text("TextGenXaddr"), QString("10"));
        QCOMPARE(f.get<QLabel>("LabelGenHWCPin")->text(),
                 QString("Pin       1..8         9..16      17..24       25..32"));
    }

    // Bit 0 of a group's code is its sink driver, bit 1 its source driver,
    // in the store and in what Write Config sends.
    void driverBoxes_setTheirOwnBit_data() {
        // A box's index is its group of eight pins, and codes lists the groups in the same order:
        // index 2 covers pins 17 to 24. The last row ticks two boxes of group 0, so 2 and 1 must
        // combine to 3 and not overwrite each other.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("sink of pins 9..16") << QStringList{"ChkGenHWCSink(1)"} << QList<int>{0, 1, 0, 0};
        QTest::newRow("source of pins 17..24") << QStringList{"ChkGenHWCSource(2)"} << QList<int>{0, 0, 2, 0};
        QTest::newRow("both of pins 1..8") << QStringList{"ChkGenHWCSource(0)", "ChkGenHWCSink(0)"}
                                           << QList<int>{3, 0, 0, 0};
    }
    void driverBoxes_setTheirOwnBit() {
        QFETCH(QStringList, boxes);
        QFETCH(QList<int>, codes);
        WindowFixture f;
        // A reference, so the second comparison sees what the clicks changed. Since a click
        // toggles a box, the expected codes hold only from the all-zero start checked next.
        const auto& stored = f.board().store.general.hardwareConfig;
        QCOMPARE((QList<int>{stored[0], stored[1], stored[2], stored[3]}), (QList<int>{0, 0, 0, 0}));
        for (const QString& box : boxes) f.click(box);
        QCOMPARE((QList<int>{stored[0], stored[1], stored[2], stored[3]}), codes);
        // Earlier traffic is dropped so that the log holds only what the button sends. The log is
        // read after waitIdle, when the write has finished.
        f.w().simulatedBoard().line().log().clear();
        f.click("CommandGenHWCWrite");
        QVERIFY(f.waitIdle());
        QCOMPARE(test::requestPayloads(f.w().simulatedBoard().line().log()),
                 (test::Payloads{{96, 1, codes[0], codes[1], codes[2], codes[3]}}));
        QVERIFY(f.prompts.entries.empty());
    }

    void addressRange_isRedOnOverflow() {
        WindowFixture f("");
        // 510 is accepted as an address, yet the output range counted from it overflows. Going
        // down to 2 must take the red away again.
        f.type("TextGenDCCAddress", "510");
        auto* label = f.get<QLabel>("LabelGenDCCOutput");
        QVERIFY2(label->text().endsWith(" .. OVFLOW"), qPrintable(label->text()));
        QVERIFY(label->styleSheet().contains("red"));
        f.type("TextGenDCCAddress", "2");
        QVERIFY(!label->styleSheet().contains("red"));
    }

    void readAll_fromTheSimulatedBoardFillsThePage() {
        WindowFixture f;
        QVERIFY(f.board().setup.portOpen());
        f.click("CommandReadAll");
        // The label has to be up right after the click, so the read must still be under way when
        // the click returns. It disappears by the time the window is idle.
        QVERIFY(f.get<QWidget>("LabelAction")->isVisible());
        QVERIFY(f.waitIdle());
        QVERIFY(!f.get<QWidget>("LabelAction")->isVisible());
        const ui::BoardProgress::Snapshot p = f.w().progress().snapshot();
        // More than ten reports show that progress arrives in steps. Equal done and total show
        // that the count also reached its end.
        QVERIFY2(p.reports > 10, qPrintable(QString::number(p.reports)));
        QCOMPARE(p.done, p.total);
        QVERIFY(f.prompts.entries.empty());
        const GeneralSettings& g = f.board().store.general;
        // This check and the one for a non-empty ID String come first because page and store could
        // also agree if nothing had been read.
        QVERIFY(g.firmwareVersion != "Unknown");
        QCOMPARE(f.get<QLabel>("LabelGenVersionString")->text(), QString::fromStdString(g.firmwareVersion));
        QVERIFY(!g.idString.empty());
        QCOMPARE(f.text("TextGenIDString"), QString::fromStdString(g.idString));
    }

    void saveThenLoad_restoresTheConfiguration() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("board.dat").toStdString();
        WindowFixture f("");
        f.type("TextGenDCCAddress", "300");
        // setText leaves the cursor at the end, so the typed letters follow the x and the field
        // reads xYard.
        f.get<QLineEdit>("TextGenIDString")->setText("x");
        QTest::keyClicks(f.get<QLineEdit>("TextGenIDString"), "Yard");
        f.prompts.paths = {path};
        QTest::mousePress(f.get<QWidget>("CommandSave"), Qt::LeftButton);
        QTest::mouseRelease(f.get<QWidget>("CommandSave"), Qt::LeftButton);
        // The save dialog may come up after the mouse release has returned, hence the timed wait
        // before entries of the list are read.
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompts.dialogs.empty(), 2000);
        QCOMPARE(f.prompts.dialogs[0], std::string("save Tarvex Config Data (*.dat) "));
        QVERIFY(QFile::exists(QString::fromStdString(path)));

        f.type("TextGenDCCAddress", "7");
        f.get<QLineEdit>("TextGenIDString")->clear();
        QTest::keyClicks(f.get<QLineEdit>("TextGenIDString"), "Other");
        // A cancelled dialog changes nothing. The unsaved edits are given up
        // when asked.
        f.prompts.answers = {PromptAnswer::Discard, PromptAnswer::Discard};
        // An empty path plays the cancelled dialog. The first Discard is given before it, yet the
        // edits survive and the 7 stays. The second load has to ask again, which the empty answer
        // list confirms.
        f.prompts.paths = {""};
        f.click("CommandLoad");
        QCOMPARE(f.text("TextGenDCCAddress"), QString("7"));
        f.prompts.paths = {path};
        f.click("CommandLoad");
        QVERIFY(f.prompts.answers.empty());
        QCOMPARE(f.text("TextGenDCCAddress"), QString("300"));
        QCOMPARE(f.text("TextGenIDString"), QString("xYard"));
        QCOMPARE(f.board().store.general.idString, std::string("xYard"));
    }

    void saveFile_actsOnTheLeftButtonAloneOrWithShift_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saves");
        QTest::newRow("left") << int(Qt::LeftButton) << 0 << true;
        QTest::newRow("shift left") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << true;
        QTest::newRow("ctrl left") << int(Qt::LeftButton) << int(Qt::ControlModifier) << false;
        QTest::newRow("right") << int(Qt::RightButton) << 0 << false;
    }
    void saveFile_actsOnTheLeftButtonAloneOrWithShift() {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, saves);
        WindowFixture f("");
        if (saves) f.prompts.paths = {""};  // the dialog is cancelled
        QTest::mousePress(f.get<QWidget>("CommandSave"), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(f.get<QWidget>("CommandSave"), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        // A dialog that is opened later gets its chance here. Without this step a count of zero in
        // the ctrl and right-button rows would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(f.prompts.dialogs.size(), std::size_t(saves ? 1 : 0));
    }
};

// The test class is defined in this .cpp, so its moc output is included below; without it the
// class would not link.
QTEST_MAIN(TestGeneralPage)
#include "tst_GeneralPage.moc"
