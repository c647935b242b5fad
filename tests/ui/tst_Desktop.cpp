// The desktop conventions of the window: the menu bar runs the buttons'
// code, settings survive a restart, the Save dialog's suffix, page keys from
// anywhere, the About text and the user guide beside the program.
#include "WindowFixture.h"

#include "MainMenu.h"
#include "SimulatedBoardPort.h"
#include "WindowSettings.h"
#include "windows/HelpWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace tarvex;
using tarvex::test::RecordingPrompts;
using tarvex::test::WindowFixture;

namespace {

// What a run left behind: the frames the simulated board saw, what was said,
// and the bytes of the file written (if any).
struct Effect {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> said;
    QByteArray file;
    bool operator==(const Effect&) const = default;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT

    // One fresh window: the button pressed (with the mouse), or the menu entry.
    void run(const QString& name, bool viaMenu, const QString& button, Qt::KeyboardModifiers mods,
             const QString& dir, bool writesFile, Effect& e) {
        WindowFixture f;
        // Write All and Erase Flash ask before they go on (the erase's second
        // question goes ahead on Cancel).
        f.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Ok};
        const QString path = dir + "/" + (viaMenu ? "menu" : "button");
        f.prompts.paths = {path.toStdString()};
        f.w().simulatedBoard().line().log().clear();
        if (viaMenu) {
            QAction* a = f.w().mainMenu()->action(name);
            if (!a) qWarning("no action %s", qPrintable(name));
            if (a) a->trigger();
        } else {
            auto* b = f.get<QAbstractButton>(button);
            if (!b) qWarning("no button %s", qPrintable(button));
            if (b) QTest::mouseClick(b, Qt::LeftButton, mods);
        }
        // The save dialog opens on the next turn of the event loop.
        if (writesFile) QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + ".dat"), 5000);
        f.waitIdle();
        QTRY_VERIFY_WITH_TIMEOUT(!f.w().boardBusy(), 20000);
        for (const auto& r : f.w().simulatedBoard().line().log().records()) e.frames.push_back(r.bytes);
        e.said = f.prompts.texts();
        e.file = readAll(path + ".dat");
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void menuEntry_runsItsButton_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("writesFile");
        QTest::newRow("Read All") << "actionReadAll" << "CommandReadAll" << 0 << false;
        QTest::newRow("Write All") << "actionWriteAll" << "CommandWriteAll" << 0 << false;
        QTest::newRow("Erase Flash") << "actionEraseFlash" << "CommandGenEraseFlash" << 0 << false;
        QTest::newRow("Save As") << "actionSaveAs" << "CommandSave" << 0 << true;
        QTest::newRow("Save Compact") << "actionSaveCompact" << "CommandSave" << int(Qt::ShiftModifier) << true;
    }
    void menuEntry_runsItsButton() {
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(int, modifiers);
        QFETCH(bool, writesFile);
        QTemporaryDir dir;
        Effect pressed;
        Effect chosen;
        run(action, false, button, Qt::KeyboardModifiers(modifiers), dir.path(), writesFile, pressed);
        run(action, true, button, Qt::KeyboardModifiers(modifiers), dir.path(), writesFile, chosen);
        QVERIFY(writesFile ? !pressed.file.isEmpty() : !pressed.frames.empty());
        QCOMPARE(chosen.frames.size(), pressed.frames.size());
        QVERIFY(chosen == pressed);
    }

    // The file dialog adds the kind's suffix: "noext" is saved as "noext.dat".
    void saveAs_addsTheDefaultSuffix() {
        QTemporaryDir dir;
        WindowFixture f("");
        f.prompts.paths = {dir.filePath("noext").toStdString()};
        f.w().mainMenu()->action("actionSaveAs")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("noext.dat")), 2000);
        QVERIFY(!QFile::exists(dir.filePath("noext")));
        QCOMPARE(f.w().currentFile(), dir.filePath("noext.dat"));
        QCOMPARE(f.w().recentFiles(), QStringList{dir.filePath("noext.dat")});
        // Ctrl+S now writes that file without asking.
        f.prompts.clear();
        QFile::remove(dir.filePath("noext.dat"));
        f.w().mainMenu()->action("actionSave")->trigger();
        QVERIFY(QFile::exists(dir.filePath("noext.dat")));
        QVERIFY(f.prompts.dialogs.empty());
    }

    // What one run chose, the next one starts with; --port wins over it.
    void settings_surviveARestart_data() {
        QTest::addColumn<QString>("portOption");
        QTest::addColumn<int>("expectedBitRate");
        QTest::newRow("remembered") << "" << 2;
        QTest::newRow("--port given") << "sim" << 2;  // the bit rate is remembered still
    }
    void settings_surviveARestart() {
        QFETCH(QString, portOption);
        QFETCH(int, expectedBitRate);
        QTemporaryDir dir;
        const std::string ini = dir.filePath("settings.ini").toStdString();
        RecordingPrompts prompts;
        {
            ui::MainWindowOptions o;
            o.prompts = &prompts;
            o.systemPorts = false;
            o.rememberSettings = true;
            o.settingsFile = ini;
            o.port = "sim";
            o.baud = 38400;
            o.module = 3;
            ui::MainWindow w(o);
            w.show();
            QTRY_VERIFY_WITH_TIMEOUT(!w.boardBusy(), 5000);
            w.findChild<QAbstractButton*>("CheckKLnumber")->click();  // numbering from 0
            w.findChild<QAbstractButton*>("CheckTarvexBD")->click();  // bidirectional off
            w.tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
            QTRY_VERIFY_WITH_TIMEOUT(!w.boardBusy(), 5000);
        }
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.rememberSettings = true;
        o.settingsFile = ini;
        o.port = portOption.toStdString();
        ui::MainWindow w(o);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(!w.boardBusy(), 5000);
        BoardContext& b = w.board();
        QVERIFY(b.setup.portOpen());
        QCOMPARE(QString::fromStdString(b.setup.chosenPort()->path), QString("sim"));
        QCOMPARE(b.setup.bitRate(), expectedBitRate);
        QCOMPARE(int(b.store.moduleAddress), 2);  // "3" with numbering from 1
        QCOMPARE(int(b.store.numberingBase), 0);
        QCOMPARE(w.findChild<QLineEdit*>("TextAddress")->text(), QString("2"));
        QVERIFY(!b.link.state().bidirectional());
        QCOMPARE(w.tabs()->currentIndex(), int(ui::MainWindow::DeviceConfigTab));
    }

    // An adapter remembered but not plugged in now: no message at start-up,
    // the rest of what was remembered still holds.
    void settings_rememberedPortGoneIsNoError() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        ui::RememberedState r;
        r.port = "/dev/serial/by-id/usb-gone-if00-port0";
        r.bitRate = 0;
        r.moduleAddress = 4;
        ui::WindowSettings(ini).write(r);
        RecordingPrompts prompts;
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.rememberSettings = true;
        o.settingsFile = ini.toStdString();
        ui::MainWindow w(o);
        QTRY_VERIFY_WITH_TIMEOUT(!w.boardBusy(), 5000);
        QVERIFY(prompts.entries.empty());
        QVERIFY(!w.board().setup.portOpen());
        QCOMPARE(w.board().setup.bitRate(), 0);
        QCOMPARE(int(w.board().store.moduleAddress), 4);
    }

    // --module on the command line wins over the remembered address.
    void settings_commandLineModuleWins() {
        QTemporaryDir dir;
        const std::string ini = dir.filePath("settings.ini").toStdString();
        RecordingPrompts prompts;
        const auto window = [&](int module) {
            ui::MainWindowOptions o;
            o.prompts = &prompts;
            o.systemPorts = false;
            o.rememberSettings = true;
            o.settingsFile = ini;
            o.port = "sim";
            o.module = module;
            return std::make_unique<ui::MainWindow>(o);
        };
        {
            auto w = window(7);
            QTRY_VERIFY_WITH_TIMEOUT(!w->boardBusy(), 5000);
        }
        auto w = window(4);
        QTRY_VERIFY_WITH_TIMEOUT(!w->boardBusy(), 5000);
        QCOMPARE(int(w->board().store.moduleAddress), 3);
    }

    // Without settings asked for, nothing is written.
    void settings_offByDefault() {
        // Test mode: the platform's place is a test folder, never the user's.
        const QString place =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/TarvexConfig/tarvexconfig.conf";
        QFile::remove(place);
        {
            WindowFixture f("sim");
            f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        }
        QVERIFY(!QFile::exists(place));
    }

    // Ctrl+Tab and Ctrl+PgDn change pages also while the focus is in the top strip.
    void pageKeys_workFromAnywhere_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+PgUp skips the closed Test page") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << 2;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
    }
    void pageKeys_workFromAnywhere() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        WindowFixture f("");
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        auto* address = f.get<QLineEdit>("TextAddress");
        address->setFocus();
        QTRY_VERIFY(address->hasFocus());
        QTest::keyClick(address, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.w().tabs()->currentIndex(), page);
        QVERIFY(f.prompts.entries.empty());  // no "Sorry, This tab is disabled" on the way
    }

    // An Alt letter two controls share fires neither: the menus keep clear of the buttons'.
    void menuTitles_doNotTakeTheButtonsAltLetters() {
        WindowFixture f("");
        QMap<int, QString> taken;
        for (QAbstractButton* b : f.w().findChildren<QAbstractButton*>())
            if (b->window() == &f.w() && !QKeySequence::mnemonic(b->text()).isEmpty())
                taken[QKeySequence::mnemonic(b->text())[0].toCombined()] = b->objectName();
        int titles = 0;
        for (QAction* menu : f.w().menuBar()->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(menu->text());
            QVERIFY2(!key.isEmpty(), qPrintable(menu->text()));
            ++titles;
            QVERIFY2(!taken.contains(key[0].toCombined()),
                     qPrintable(menu->text() + " and " + taken.value(key[0].toCombined())));
            taken[key[0].toCombined()] = menu->text();
        }
        QCOMPARE(titles, 5);
    }

    void about_namesVersionsAndLicence() {
        const QString text = ui::aboutText();
        QVERIFY(text.contains(QString::fromLatin1(qVersion())));
        QVERIFY(text.contains("GPL-3.0-or-later"));
        QVERIFY(text.contains("NO WARRANTY"));
    }

    // The build tree holds the guide where an installed program finds it.
    void userGuide_isShownWithItsPictures() {
        WindowFixture f("");
        f.w().mainMenu()->action("actionUserGuide")->trigger();
        ui::HelpWindow* help = f.w().mainMenu()->helpWindow();
        QVERIFY(help && help->isVisible());
        QVERIFY2(!ui::userGuidePath().isEmpty(), "no guide beside the program");
        const QString shown = help->browser()->toPlainText();
        QVERIFY(shown.contains("User guide"));
        QVERIFY(help->browser()->document()->toHtml().contains("docs/screenshots/general.png"));
        QVERIFY(QFile::exists(QFileInfo(ui::userGuidePath()).dir().filePath("docs/screenshots/general.png")));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_Desktop.moc"
