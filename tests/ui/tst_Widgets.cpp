/*
 * Exercises the small building blocks of the window one at a time: the number field with its
 * spinner, the mouse-press filter, the dialog prompts and the text conversion for stored files.
 * The widget tests send real key, mouse and focus events and then compare the signals emitted with
 * the text left in the box. Several need a shown or active window first, because focus and
 * shortcuts depend on it. The table-driven tests take their rows from the function of the same
 * name ending in _data.
 */
#include "DialogPrompts.h"
#include "MouseDownFilter.h"
#include "NumberField.h"
#include "StoreText.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::ui;

// Has to stand at global scope, hence the fully qualified name after the using directives.
Q_DECLARE_METATYPE(tarvex::ui::MouseDown)

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void numberField_typedValueIsLimitedAndWrittenBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("committed");
        QTest::newRow("inside") << "7" << 7;
        QTest::newRow("below") << "0" << 1;
        QTest::newRow("above") << "600" << 510;
        QTest::newRow("not a number") << "abc" << 1;  // counts as 0, then the bound
        QTest::newRow("leading number") << "12abc" << 12;
        // Rounding half up would give 3 here.
        QTest::newRow("fraction rounds half even") << "2.5" << 2;
    }
    void numberField_typedValueIsLimitedAndWrittenBack() {
        QFETCH(QString, typed);
        QFETCH(int, committed);
        NumberField f("TextX", "UpDownX");
        // The two ranges differ on purpose: 600 must end at 510, the typed limit, and not at the
        // spinner's 20.
        f.setTypedRange(1, 510);
        f.setSpinnerRange(1, 20);
        QSignalSpy spy(&f, &NumberField::committed);
        // setText puts the text in whole, past the check each typed key goes through, so even
        // "abc" reaches the commit.
        f.lineEdit()->setText(typed);
        QTest::keyClick(f.lineEdit(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), committed);
        QCOMPARE(f.text(), QString::number(committed));
    }

    // Typing and pasting: what cannot become a whole number stays out of the
    // box and is said; what the commit changes is said too.
    void numberField_refusesAndSaysWhatItChanged_data() {
        // afterTyping is the text before Return, afterCommit the text after it. The notice column
        // holds the end of the last notice; empty means that no notice may appear at all.
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("afterTyping");
        QTest::addColumn<QString>("afterCommit");
        QTest::addColumn<QString>("notice");
        const QString longPaste(500, QLatin1Char('9'));
        // Each refused key is reported with the text it would have made: a gives 12a, b gives 12b,
        // c gives 12c, and the last one remains as the notice.
        QTest::newRow("letters after digits") << "12abc" << false << "12" << "12"
                                              << "DCC address takes a whole number from 1 to 510: \u201C12c\u201D refused";
        // The 3 is taken, "3." is refused, and the 5 then makes 35. That is in range, so the
        // commit adds no notice and the refusal stays the last one.
        QTest::newRow("a fraction typed") << "3.5" << false << "35" << "35" << "\u201C3.\u201D refused";
        // A paste is taken or refused as a whole: unlike the typed 3.5, nothing of it stays in the
        // box.
        QTest::newRow("a fraction pasted") << "3.5" << true << "" << "7" << "DCC address was left empty: 7 kept";
        QTest::newRow("letters only") << "abc" << false << "" << "7" << "DCC address was left empty: 7 kept";
        QTest::newRow("500 characters pasted") << longPaste << true << "" << "7" << "DCC address was left empty: 7 kept";
        QTest::newRow("above the range") << "600" << false << "600" << "510" << "DCC address 600 is above 510: 510 kept";
        // The first minus is taken although the range starts at 1, the second is refused, and the
        // 5 makes -5, which the commit raises to 1.
        QTest::newRow("a second sign") << "--5" << false << "-5" << "1" << "DCC address -5 is below 1: 1 kept";
        QTest::newRow("inside") << "42" << false << "42" << "42" << "";
    }
    void numberField_refusesAndSaysWhatItChanged() {
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, afterTyping);
        QFETCH(QString, afterCommit);
        QFETCH(QString, notice);
        NumberField f("TextGenDCCAddress", "UpDownGenDCCAddress");
        f.setRange(1, 510);
        // Sets the value that an empty box must fall back to; clearing only the text leaves 7 as
        // the value to keep.
        f.setValue(7);
        f.lineEdit()->clear();
        QSignalSpy refusals(f.input(), &NumberInput::notice);
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(f.lineEdit(), Qt::Key_V, Qt::ControlModifier);
            // A refused paste is named either by its length, as for the 500 nines, or by its
            // quoted text, as for 3.5; both forms pass.
            QVERIFY(f.lastNotice().endsWith(QString("%1 characters refused").arg(input.size())) ||
                    f.lastNotice().endsWith(QString("\u201C%1\u201D refused").arg(input)));
        } else {
            QTest::keyClicks(f.lineEdit(), input);
        }
        // Has to be checked before Return, since the commit rewrites the text.
        QCOMPARE(f.text(), afterTyping);
        QTest::keyClick(f.lineEdit(), Qt::Key_Return);
        QCOMPARE(f.text(), afterCommit);
        if (notice.isEmpty())
            QCOMPARE(refusals.count(), 0);
        else
            QVERIFY2(f.lastNotice().endsWith(notice), qPrintable(f.lastNotice()));
    }

    // The page's own rule after the commit (here: a group's first output) is said.
    void numberField_saysWhatThePageRuleMadeOfTheValue() {
        NumberField f("TextGenPellamaddr", "UpDownGenPellamaddr");
        f.setRange(1, 509);
        // Integer division finds the first output of a group of four: for 15, 14 / 4 is 3, times 4
        // is 12, plus 1 is 13. The slot runs while committed is still being emitted, so the field
        // can compare the typed value with what came of it.
        connect(&f, &NumberField::committed, &f, [&f](int v) { f.setValue((v - 1) / 4 * 4 + 1); });
        f.lineEdit()->setText("15");
        QTest::keyClick(f.lineEdit(), Qt::Key_Return);
        QCOMPARE(f.text(), QString("13"));
        QCOMPARE(f.lastNotice(), QString("Pellam start address 15 became 13"));
    }

    void numberField_toolTipNamesTheRange() {
        NumberField f("TextX", "UpDownX");
        f.setRange(-1, 127);
        QCOMPARE(f.input()->fullToolTip(), QString("A whole number from -1 to 127"));
        // The tool tip set by the page is put before the range line in the full text only; the
        // line edit's own property must not pick up the range.
        f.lineEdit()->setToolTip("Servo Target Position");
        QCOMPARE(f.input()->fullToolTip(), QString("Servo Target Position\nA whole number from -1 to 127"));
        QCOMPARE(f.lineEdit()->toolTip(), QString("Servo Target Position"));  // its own stays as it was
    }

    void numberField_commitsOnClickAndOnLeaving() {
        QWidget w;
        auto* f = new NumberField("TextX", "UpDownX", &w);
        auto* other = new QLineEdit(&w);
        // Moved down so that it does not lie over the number field, which gets a mouse click
        // below.
        other->move(0, 40);
        f->setRange(0, 15);
        w.show();
        // Without an active window the focus change further down would not reach the field.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy spy(f, &NumberField::committed);
        f->lineEdit()->setText("99");
        // A click into the box commits what stands there: 99 is limited to 15.
        QTest::mouseClick(f->lineEdit(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f->text(), QString("15"));
        f->lineEdit()->setText("-4");
        // Taking the focus away commits as well, with no Return: -4 becomes 0 as the second
        // report.
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 0);
    }

    void numberField_spinnerStepsWithinItsOwnRange_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("result");
        QTest::newRow("up") << "5" << 1 << 6;
        QTest::newRow("down") << "5" << -1 << 4;
        QTest::newRow("up at the spinner top") << "20" << 1 << 20;
        QTest::newRow("down at the spinner bottom") << "1" << -1 << 1;
        // The text beyond the spinner range (typed range is wider) is pulled in.
        QTest::newRow("from beyond the spinner") << "300" << 1 << 20;
    }
    void numberField_spinnerStepsWithinItsOwnRange() {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(int, result);
        NumberField f("TextX", "UpDownX");
        f.setTypedRange(1, 510);
        f.setSpinnerRange(1, 20);
        f.setText(start);
        QSignalSpy spy(&f, &NumberField::committed);
        // Only the sign of delta matters; it picks the arrow, and one click is one step.
        QToolButton* arrow = delta > 0 ? f.spinner()->upButton() : f.spinner()->downButton();
        arrow->click();
        // One report for each click, also when the value was already at the end of the range and
        // did not change.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), result);
        QCOMPARE(f.value(), result);
    }

    void numberField_refreshIsSilentAndDelegatedStepsOnlyReport() {
        NumberField f("TextX", "UpDownX");
        f.setRange(0, 127);
        QSignalSpy committed(&f, &NumberField::committed);
        QSignalSpy stepped(&f, &NumberField::stepped);
        // Filling the field from the program must not look like an edit by the user.
        f.setValue(33);
        QCOMPARE(committed.count(), 0);
        // With delegated steps the arrow only reports its direction, here -1; the value stays 33
        // until whoever listens to stepped sets a new one.
        f.setSteps(NumberField::Steps::Delegated);
        f.spinner()->downButton()->click();
        QCOMPARE(committed.count(), 0);
        QCOMPARE(stepped.count(), 1);
        QCOMPARE(stepped.at(0).at(0).toInt(), -1);
        QCOMPARE(f.value(), 33);
        // The constructor's first name goes to the text box and the second to the spinner; other
        // code can find the widgets by these names.
        QCOMPARE(f.lineEdit()->objectName(), QString("TextX"));
        QCOMPARE(f.spinner()->objectName(), QString("UpDownX"));
    }

    void mouseDown_reportsButtonAndModifiers_data() {
        // Button and modifiers travel as plain ints and are turned back into Qt's types in the
        // test.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        QTest::newRow("left alone") << int(Qt::LeftButton) << 0 << false << false << false;
        QTest::newRow("left shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << true << false << false;
        QTest::newRow("right ctrl") << int(Qt::RightButton) << int(Qt::ControlModifier) << false << true << false;
        QTest::newRow("right shift alt") << int(Qt::RightButton) << int(Qt::ShiftModifier | Qt::AltModifier) << true
                                         << false << true;
    }
    void mouseDown_reportsButtonAndModifiers() {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, shift);
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        QPushButton b("Save File");
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        MouseDownFilter* filter = MouseDownFilter::install(&b);
        QList<MouseDown> seen;
        connect(filter, &MouseDownFilter::pressed, this, [&](MouseDown d) { seen << d; });
        QTest::mousePress(&b, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(&b, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        // The press and the release together must give one report, not two.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(int(seen[0].button), button);
        QCOMPARE(seen[0].shift, shift);
        QCOMPARE(seen[0].ctrl, ctrl);
        QCOMPARE(seen[0].alt, alt);
    }

    // Without a mouse: Space, with or without Shift, and the Alt letter.
    void mouseDown_fromTheKeyboardIsALeftPress_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shift");
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << false;
        QTest::newRow("shift space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << true;
        // Alt only selects the shortcut here, so the report must not show it as a held modifier;
        // the test checks that ctrl and alt are false in all rows.
        QTest::newRow("alt letter") << int(Qt::Key_S) << int(Qt::AltModifier) << false;
    }
    void mouseDown_fromTheKeyboardIsALeftPress() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, shift);
        QWidget window;
        // The ampersand makes Alt+S the button's shortcut, which Qt serves only while the window
        // is active.
        auto* b = new QPushButton("&Save File", &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        b->setFocus();
        MouseDownFilter* filter = MouseDownFilter::install(b);
        QList<MouseDown> seen;
        connect(filter, &MouseDownFilter::pressed, this, [&](MouseDown d) { seen << d; });
        QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(int(seen[0].button), int(Qt::LeftButton));
        QCOMPARE(seen[0].shift, shift);
        QVERIFY(!seen[0].ctrl && !seen[0].alt);
    }

    void dialogPrompts_messageBoxCarriesTheTitleIconAndButtons() {
        DialogPrompts prompts;
        QString title, text;
        int icon = -1;
        QMessageBox::StandardButtons buttons;
        // ask() blocks in the box's own event loop. The timer is queued before the call and fires
        // inside that loop, where it reads the open box and closes it; otherwise ask() would wait
        // for a user.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            // Comes last because the click ends the box.
            box->button(QMessageBox::Cancel)->click();
        });
        // The CR LF in the text must reach the box as a single line feed.
        const PromptAnswer a = prompts.ask("eXtended Addressing is intended for\r\nexperienced users only!",
                                           PromptButtons::OkCancel, PromptIcon::Exclamation);
        QCOMPARE(a, PromptAnswer::Cancel);
        QCOMPARE(title, QString("TarvexConfig"));
        QCOMPARE(text, QString("eXtended Addressing is intended for\nexperienced users only!"));
        QCOMPARE(icon, int(QMessageBox::Warning));
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    void dialogPrompts_filterInTheToolsFormBecomesAQtFilter() {
        // The name|pattern form is rewritten to "name (pattern)"; a filter already in Qt's form
        // passes through unchanged.
        QCOMPARE(DialogPrompts::qtFilter("Tarvex Config Data|*.dat"), QString("Tarvex Config Data (*.dat)"));
        QCOMPARE(DialogPrompts::qtFilter("Data files (*.dat)"), QString("Data files (*.dat)"));
    }

    void storeText_windows1252RoundTrip() {
        // In Windows-1252, E9 is é, 80 the euro sign, and 93 and 94 the curly quotes; Latin-1
        // would turn the last three into control characters. A hex escape runs on over further hex
        // digits, so the space and the x after the escapes also end them.
        const std::string bytes = "Caf\xE9 \x80 \x93x\x94";
        const QString shown = fromStoreText(bytes);
        QCOMPARE(shown, QString::fromUtf8("Caf\u00e9 \u20ac \u201cx\u201d"));
        QCOMPARE(toStoreText(shown), bytes);
        // A character the code page does not have becomes a question mark, so this direction can
        // lose text.
        QCOMPARE(toStoreText(QString::fromUtf8("\u4e2d")), std::string("?"));
    }
};

// Creates a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestWidgets)
#include "tst_Widgets.moc"
