// The window without a mouse: the Device Configuration page walked with Tab.

#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// A focus stop by its name; inside the pin configuration pages, by theirs.
QString placeOf(const QWidget* w) {
    // The search starts at the widget itself and climbs through its parents, so every stop inside
    // the pin configuration pages gets the one name SSTabPCFG, whichever page is open. The widget
    // must not be null, because its own name is the fallback; the caller checks this first.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString n = p->objectName();
        if (n == "SSTabPCFG") return n;
    }
    return w->objectName();
}

}  // namespace

// The tests that walk with Tab first wait for the window to become active, because
// QApplication::focusWidget() is null while no window of the program has the focus. Tests that
// send a key straight to a named control can do without.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void deviceConfigPage_tabReachesStepsPinPagesAndTransactions() {
        WindowFixture f;
        f.click("CommandReadAll");  // the demo board: pin 1 has steps and a configuration
        QVERIFY(f.waitIdle());
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        auto* details = f.get<QCheckBox>("CheckPAspShowDetails");
        QVERIFY(details);
        // A click toggles, so it is sent only when the details are hidden. With them hidden, the
        // step rows expected in the walk could not take the focus.
        if (!details->isChecked()) f.click("CheckPAspShowDetails");
        QVERIFY(details->isChecked());
        QWidget* page = f.get<QWidget>("DeviceConfigPage");
        QWidget* pin = f.get<QWidget>("TextPAspOutput");
        QVERIFY(page && pin);
        pin->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), pin, 1000);

        // Tab from the pin field round the window back to it.
        QStringList walk;
        // Position in the walk of the first stop outside the page, or -1 as long as Tab has not
        // left it.
        int leftPageAt = -1;
        // The limit ends the walk if Tab gets caught in a ring that does not include the pin
        // field. The normal end is the return to that field, which is tested before the stop is
        // added, so the pin field is not part of the walk.
        for (int i = 0; i < 400; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            if (now == pin) break;
            if (leftPageAt < 0 && !page->isAncestorOf(now)) leftPageAt = int(walk.size());
            walk << placeOf(now);
        }
        // Tells a closed round from one cut off by the limit. On failure the message lists every
        // stop that was reached.
        QVERIFY2(!walk.isEmpty() && QApplication::focusWidget() == pin, qPrintable(walk.join(' ')));

        // Every region of the page, in the order of the work on a pin, before
        // Tab leaves the page.
        const QStringList regions{"TextPAspAspDesc", "ComboPAspInst(0)", "TextPAspOffset(0)", "ComboPAspInst(1)", "SSTabPCFG",
                                  "cboDevice", "CommandReadDevice", "CommandWriteAllPins"};
        // Starting at -1 lets the first region sit at position 0. It also makes a missing region
        // fail, because indexOf then returns -1, which is never greater than previous.
        int previous = -1;
        for (const QString& region : regions) {
            const int at = int(walk.indexOf(region));
            QVERIFY2(at > previous, qPrintable(region + " in: " + walk.join(' ')));
            // If Tab stayed on the page the whole round there is no leaving point to compare with.
            // Otherwise a region reached only after that point fails, even when the order is
            // right.
            if (leftPageAt >= 0) QVERIFY2(at < leftPageAt, qPrintable(region + " in: " + walk.join(' ')));
            previous = at;
        }
    }

    // Alt with the underlined letter presses a main button; no letter serves
    // two buttons of the window.
    void accelerators_pressTheirButtonAndDoNotClash() {
        WindowFixture f;
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        // Maps a key combination, packed into one int with its modifiers, to the button that
        // claimed it. A second claim fails and the message names both buttons.
        QMap<int, QString> taken;
        // The search takes in all descendants of the window, so buttons on tab pages that are not
        // showing count as well.
        for (QAbstractButton* b : f.w().findChildren<QAbstractButton*>()) {
            const QKeySequence key = QKeySequence::mnemonic(b->text());
            if (key.isEmpty()) continue;
            QVERIFY2(!taken.contains(key[0].toCombined()),
                     qPrintable(b->objectName() + " and " + taken.value(key[0].toCombined())));
            taken.insert(key[0].toCombined(), b->objectName());
        }
        // Without this list the clash check would also pass if the main buttons had no underlined
        // letter at all.
        for (const char* name : {"CommandReadAll", "CommandWriteAll", "CommandVerifyAll", "CommandSave", "CommandLoad",
                                 "cmdRefreshComm", "CheckPAspShowDetails"})
            QVERIFY2(taken.values().contains(QString::fromLatin1(name)), name);

        auto* version = f.get<QLabel>("LabelGenVersionString");
        QVERIFY(version);
        const QString before = version->text();
        // Key events need a receiver, and focusWidget() may be null, in which case the window
        // itself gets the key.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &f.w(), Qt::Key_R, Qt::AltModifier);
        // A mnemonic clicks the button a moment later, as a visible press.
        QTRY_VERIFY_WITH_TIMEOUT(version->text() != before, 3000);
        // The version label can change while the rest of the board is still being read. Waiting
        // first means that label and store are compared after the read has ended.
        QVERIFY(f.waitIdle());
        QCOMPARE(version->text(), QString::fromStdString(f.board().store.general.firmwareVersion));
    }

    // The top strip's label gestures have keys: expert mode (and so the Test
    // page), the traffic log, the raw reply and the bit rates.
    void labelGestures_haveKeys() {
        WindowFixture f("");
        QWidget* focus = f.get<QWidget>("TextAddress");
        const Qt::KeyboardModifiers shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;

        // The key leads to the Expert Mode question, so the Yes must be queued before it is
        // pressed.
        f.prompts.answers = {PromptAnswer::Yes};
        QTest::keyClick(focus, Qt::Key_E, shiftCtrl);
        QTRY_VERIFY_WITH_TIMEOUT(f.board().store.expertMode, 2000);
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Expert Mode?"});
        auto* tabs = f.get<QTabWidget>("SSTab_Main");
        tabs->setCurrentIndex(3);
        // Reading the index back shows that the page was really taken and that the window did not
        // turn the switch down.
        QCOMPARE(tabs->currentIndex(), 3);

        QTest::keyClick(focus, Qt::Key_L, shiftCtrl);
        QCoreApplication::processEvents();
        QVERIFY(f.w().findChild<QWidget*>("frmCorvanComm")->isVisible());
        // Entries pile up over the whole test. A count of one means that the traffic log opened
        // without asking anything beyond the Expert Mode question.
        QCOMPARE(f.prompts.entries.size(), std::size_t(1));  // no second question

        // isHidden() looks at the widget's own state and not at whether its parents are showing.
        // Checking it before and after the key proves that the key made the change.
        QVERIFY(f.get<QWidget>("TextResponse")->isHidden());
        QTest::keyClick(focus, Qt::Key_R, shiftCtrl);
        QVERIFY(!f.get<QWidget>("TextResponse")->isHidden());
        QVERIFY(f.get<QWidget>("FrameBitrate")->isHidden());
        QTest::keyClick(focus, Qt::Key_B, shiftCtrl);
        QVERIFY(!f.get<QWidget>("FrameBitrate")->isHidden());
    }

    // What the pointer shows over a control: its own tooltip or, without
    // one, that of the control it belongs to.
    void toolTips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        const QString copyPaste = "Click for copy/paste tools";
        const QString help = "Double-click for help-tool";
        const QString jump = "Jump to target position immediately, override dynamic parameters";
        const QString slow = "If checked, use active dynamic parameters, else go directly to position";
        const QString slider = "Move slider for target position";
        const std::pair<const char*, QString> rows[] = {
            {"cmdSetTM", "Switch KV-1 or Brenn in Transparant Mode for Tarvex Configuration"},
            {"CommandSave", "Shift+Save File to save compact"},
            {"CommandLoad", "Read from file"},
            {"LabelPAspOutput", copyPaste},
            {"LabelPAspAspect", copyPaste},
            {"CommandPAspTestAspect", "Alt + Click for Options"},
            {"TextPaspDCCn", "Nr of DCC addresses assigned to Pin"},
            {"TextPaspPellamn", "Nr of Serial addresses assigned to Pin"},
            {"CommandReloadDD", "Reload DD to load new file, Shift + Reload DD to append"},
            {"LabelPAspStep(0)", "Click to Insert/Delete step"},
            {"TextPAspPar1(0)", help},
            {"TextPAspPar2(3)", help},
            {"TextPAspPar3(8)", help},
            {"LabelPAspTime(0)", help},
            {"CommandPCFGSetParam(0)", "Sets Active Servo parameters (not permanent)"},
            {"CommandPCFGSetParam(1)", "Writes Servo Parameters to Flash memory"},
            {"ChkSrvSuspended", "If checked, the servo is not activated until the first position is sent"},
            {"TextPosition", "Servo Target Position"},
            {"CommandPWMJump", jump},
            {"CommandStopSrv", jump},
            {"CheckPWMSlow", slow},
            {"CheckSrvDynamic", slow},
            {"SliderPWM", slider},
            {"SliderServo", slider},
        };
        // The control's name doubles as the row name, so a failing row points straight at the
        // control.
        for (const auto& [name, tip] : rows) QTest::newRow(name) << QString::fromLatin1(name) << tip;
    }
    void toolTips() {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        WindowFixture f("");
        // Several widgets may share a name, and each of them has to show the tip. The check for an
        // empty list is needed because a loop over nothing would pass for a misspelt name.
        const QList<QWidget*> found = f.w().findChildren<QWidget*>(name);
        QVERIFY2(!found.isEmpty(), qPrintable("no control " + name));
        for (QWidget* w : found) {
            QString shown;
            // Climbs from the control towards the window and stops at the first tip that is not
            // empty, the way Qt passes an unanswered tooltip request on to the parent. A control's
            // own text therefore wins over its parent's.
            for (const QWidget* p = w; p && shown.isEmpty(); p = p->parentWidget()) shown = p->toolTip();
            QCOMPARE(shown, tip);
        }
    }
    // What a click on a label or a double-click opens, from the keyboard.
    void deviceConfigPage_keysOpenTheTools_data() {
        // Key and modifiers travel as int and are cast back in the test. The last column names the
        // button that closes the dialog, which is not the same in every dialog.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("close");
        QTest::newRow("menu key in the pin box") << "TextPAspOutput" << int(Qt::Key_Menu) << 0 << "dlgEditPin"
                                                 << "commandCancel";
        QTest::newRow("shift F10 in the aspect box") << "TextPAspAspect" << int(Qt::Key_F10) << int(Qt::ShiftModifier)
                                                     << "dlgEditAspect" << "commandCancel";
        QTest::newRow("menu key in a step row") << "ComboPAspInst(1)" << int(Qt::Key_Menu) << 0 << "dlgEditStep"
                                                << "commandCancel";
        QTest::newRow("F4 in a pattern parameter") << "TextPAspPar1(0)" << int(Qt::Key_F4) << 0
                                                   << "dlgTarvexCalcPattern" << "CancelButton";
    }
    void deviceConfigPage_keysOpenTheTools() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, dialog);
        QFETCH(QString, close);
        WindowFixture f;
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        if (!f.get<QCheckBox>("CheckPAspShowDetails")->isChecked()) f.click("CheckPAspShowDetails");
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QWidget* w = f.get<QWidget>(control);
        QVERIFY(w && w->isVisible());
        // The focus is set directly, so a failure here concerns the key and not the Tab order,
        // which has a test of its own.
        w->setFocus(Qt::TabFocusReason);
        bool opened = false;
        // Has to be armed before the key is sent: keyClick does not return until the dialog has
        // closed, so the timer fires from within the dialog's own event loop. Started afterwards,
        // it would never get to close the dialog.
        QTimer::singleShot(0, &f.w(), [&] {
            auto* d = f.w().findChild<QDialog*>(dialog);
            // With no such dialog d is null, so opened stays false and nothing is clicked. The
            // test then fails with the dialog's name.
            opened = d && d->isVisible();
            if (auto* b = d ? d->findChild<QPushButton*>(close) : nullptr) b->click();
        });
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY2(opened, qPrintable(dialog + " did not open"));
        QVERIFY2(f.prompts.entries.empty(), f.prompts.joined().c_str());
    }

    // The Event Control page from its pin box: the ON row, then the OFF row.
    void eventControlPage_tabTakesTheOnRowThenTheOffRow() {
        WindowFixture f;
        f.w().tabs()->setCurrentIndex(ui::MainWindow::EventControlTab);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QWidget* pin = f.get<QWidget>("TextECpin");
        QVERIFY(pin);
        pin->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), pin, 1000);
        QStringList walk;
        // Nine presses cover four ON boxes, four OFF boxes and the button after them. The name is
        // noted after the key, so the pin box itself is not in the list.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walk, (QStringList{"TextECon(0)", "TextECon(1)", "TextECon(2)", "TextECon(3)", "TextECoff(0)",
                                    "TextECoff(1)", "TextECoff(2)", "TextECoff(3)", "CommandECReadSingle"}));
        QVERIFY2(f.prompts.entries.empty(), f.prompts.joined().c_str());  // leaving a box is no error
    }

    // The General page from the port box: the LED boxes as they stand, the
    // green ones, then the orange ones.
    void generalPage_tabTakesTheLedBoxesColumnByColour() {
        WindowFixture f;
        f.w().tabs()->setCurrentIndex(ui::MainWindow::GeneralTab);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QWidget* start = f.get<QWidget>("ComboPort");
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), start, 1000);
        QStringList walk;
        // Ends when Tab returns to the port box, when nothing has the focus any more, or after 300
        // presses if the round does not close.
        for (int i = 0; i < 300 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == start) break;
            walk << QApplication::focusWidget()->objectName();
        }
        QStringList leds;
        // Builds the sixteen expected names, CheckLCGreen(0) to (7) and then CheckLCOrange(0) to
        // (7). Box 7 of each colour, the default box, is a stop like the others.
        for (const char* colour : {"CheckLCGreen", "CheckLCOrange"})
            for (int i = 0; i < 8; ++i) leds << QStringLiteral("%1(%2)").arg(QString::fromLatin1(colour)).arg(i);
        const int first = int(walk.indexOf(leds.first()));
        QVERIFY2(first >= 0, qPrintable(walk.join(' ')));
        // The slice must match exactly, so a foreign control between two LED boxes fails as surely
        // as a wrong order. The check on first comes before it, since a missing box would give -1
        // and a misleading slice.
        QCOMPARE(walk.mid(first, leds.size()), leds);
        // Shows that the walk carries on to the serial settings and does not end at the LED boxes.
        QVERIFY2(walk.contains("CommandGenSerialWrite"), qPrintable(walk.join(' ')));
        QVERIFY2(f.prompts.entries.empty(), f.prompts.joined().c_str());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
