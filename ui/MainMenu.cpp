/*
 * Builds the menu bar and sends each entry either to a method of the window or to the button that
 * already does the job. Buttons are looked up by object name when an entry is chosen, so entry and
 * button share one handler, and an entry whose button is not found does nothing. Entries that
 * mirror a button's or the store's state are brought up to date just before the Edit, Board or
 * View menu opens.
 */
#include "MainMenu.h"

#include "BoardContext.h"
#include "MainWindow.h"
#include "windows/HelpWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>

namespace tarvex::ui {

// The window is the QObject parent, so the menu goes with it and the reference kept here and in
// the lambdas stays valid.
MainMenu::MainMenu(MainWindow& w) : QObject(&w), m_window(w) {
    setObjectName(QStringLiteral("MainMenu"));
    QMenuBar* bar = w.menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    // The menus' Alt letters keep clear of the buttons' (Alt+F Refresh,
    // Alt+V Verify All, Alt+W Write All, Alt+D Show Details, ...).
    m_file = bar->addMenu(tr("Fil&e"));
    m_file->setObjectName(QStringLiteral("menuFile"));
    add(m_file, "actionOpen", tr("&Open…"), [this] { clickButton("CommandLoad"); }, QKeySequence::Open);
    m_recent = m_file->addMenu(tr("Open &Recent"));
    m_recent->setObjectName(QStringLiteral("menuRecent"));
    // Filled each time the submenu opens, so it shows the list as it is then.
    connect(m_recent, &QMenu::aboutToShow, this, &MainMenu::fillRecent);
    add(m_file, "actionSave", tr("&Save"), [&w] { w.saveConfiguration(); }, QKeySequence::Save);
    add(m_file, "actionSaveAs", tr("Save &As…"), [this] { pressButton("CommandSave"); }, QKeySequence::SaveAs);
    // The same button as Save As, but pressed with Shift. This is why both go through pressButton:
    // click() carries no modifiers.
    add(m_file, "actionSaveCompact", tr("Save &Compact…"), [this] { pressButton("CommandSave", Qt::ShiftModifier); });
    m_file->addSeparator();
    add(m_file, "actionCompareWithFile", tr("Compare With &File…"), [&w] { w.compareWithFile(); });
    add(m_file, "actionCompareTwoFiles", tr("Compare &Two Files…"), [&w] { w.compareTwoFiles(); });
    add(m_file, "actionRestoreFromSafetyCopy", tr("Restore From Safety Cop&y…"), [&w] { w.restoreFromSafetyCopy(); });
    m_file->addSeparator();
    add(m_file, "actionLoadDeviceDefinitions", tr("Load &Device Definitions…"),
        [this] { pressButton("CommandReloadDD"); });
    m_file->addSeparator();
    add(m_file, "actionQuit", tr("&Quit"), [&w] { w.close(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Undo and redo keys are the window's own (they work inside text boxes
    // too); the menu only names them.
    m_edit = bar->addMenu(tr("Edi&t"));
    m_edit->setObjectName(QStringLiteral("menuEdit"));
    // Text after the tab is only displayed in the shortcut column. Registering the keys here as
    // well would make them ambiguous with the window's own, and Qt then triggers neither.
    add(m_edit, "actionUndo", tr("&Undo\tCtrl+Z"), [&w] { w.undo(); });
    add(m_edit, "actionRedo", tr("&Redo\tCtrl+Shift+Z"), [&w] { w.redo(); });

    m_board = bar->addMenu(tr("&Board"));
    m_board->setObjectName(QStringLiteral("menuBoard"));
    add(m_board, "actionReadAll", tr("&Read All"), [this] { clickButton("CommandReadAll"); });
    add(m_board, "actionWriteAll", tr("&Write All"), [this] { clickButton("CommandWriteAll"); });
    add(m_board, "actionWriteChanges", tr("Write &Changes"), [this] { clickButton("CommandWriteChanges"); });
    add(m_board, "actionVerifyAll", tr("&Verify All"), [this] { clickButton("CommandVerifyAll"); });
    add(m_board, "actionCompareWithBoard", tr("Com&pare With Board…"), [&w] { w.compareWithBoard(); });
    m_board->addSeparator();
    add(m_board, "actionEraseFlash", tr("&Erase Flash…"), [this] { clickButton("CommandGenEraseFlash"); });

    m_view = bar->addMenu(tr("V&iew"));
    m_view->setObjectName(QStringLiteral("menuView"));
    add(m_view, "actionPinOverview", tr("&Pin Overview"), [this] { clickButton("CommandOverview"); });
    add(m_view, "actionTrafficLog", tr("&Traffic Log\tCtrl+Shift+L"), [&w] { w.showTrafficLogWindow(); });
    // View → Layout goes here.
    QAction* expert = add(m_view, "actionExpertMode", tr("&Expert Mode"), {});
    expert->setCheckable(true);
    // triggered comes only from the user's choice, not from the setChecked in followState, so
    // updating the mark does not set the mode again.
    connect(expert, &QAction::triggered, this, [&w](bool on) {
        if (!w.boardBusy()) w.setExpertMode(on);
    });

    m_helpMenu = bar->addMenu(tr("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("menuHelp"));
    add(m_helpMenu, "actionUserGuide", tr("&User Guide"), [this] {
        // Made at the first use and then reused.
        if (!m_help) m_help = new HelpWindow(&m_window);
        m_help->showGuide();
        m_help->show();
        // show() alone does not bring a help window that is already open to the front.
        m_help->raise();
        m_help->activateWindow();
    }, QKeySequence::HelpContents);
    add(m_helpMenu, "actionKeyboardShortcuts", tr("&Keyboard Shortcuts"), [this] {
        QMessageBox box(QMessageBox::NoIcon, tr("Keyboard shortcuts"), keyboardShortcutsText(), QMessageBox::Ok,
                        &m_window);
        box.exec();
    });
    add(m_helpMenu, "actionAbout", tr("&About TarvexConfig"),
        [this] { QMessageBox::about(&m_window, tr("About TarvexConfig"), aboutText()); });

    // File is left out because followState changes none of its entries. Each of these three
    // updates all the mirrored entries, not just its own.
    for (QMenu* m : {m_edit, m_board, m_view}) connect(m, &QMenu::aboutToShow, this, &MainMenu::followState);
}

QAction* MainMenu::add(QMenu* menu, const char* name, const QString& text, std::function<void()> run,
                       const QKeySequence& keys) {
    auto* a = new QAction(text, menu);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    // An empty function is not connected, because calling it would throw.
    if (run) connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(a);
    return a;
}

// Searches the menus below the bar as well, and gives null when no action has that name.
QAction* MainMenu::action(const QString& name) const { return m_window.menuBar()->findChild<QAction*>(name); }

void MainMenu::clickButton(const char* name) {
    // click() does nothing on a disabled button, so a stale menu entry cannot get round the
    // button's state.
    if (auto* b = m_window.findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
}

// Sends a real left press and release, so that event filters and handlers on the button see the
// modifiers. Both are delivered before sendEvent returns, so the events can live on the stack.
void MainMenu::pressButton(const char* name, Qt::KeyboardModifiers mods) {
    auto* b = m_window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b) return;
    // The centre, in the button's own coordinates: a release outside the button would not count as
    // a click.
    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(b, &press);
    // Without the release the button would stay down. No button is held any more at this point,
    // hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(b, &release);
}

void MainMenu::fillRecent() {
    // Also deletes the old entries, which the menu owns, along with their connections.
    m_recent->clear();
    const QStringList files = m_window.recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // The first nine entries get the Alt digits 1 to 9 and the tenth gets 0, as 10 % 10 is 0;
        // an eleventh would share 1 with the first.
        QAction* a = m_recent->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).fileName()));
        // Counts from 0, while the visible number starts at 1.
        a->setObjectName(QStringLiteral("actionRecent(%1)").arg(i));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, path] { m_window.openRecent(path); });
    }
    // A disabled line, so that the submenu does not open empty.
    if (files.isEmpty()) m_recent->addAction(tr("No recent files"))->setEnabled(false);
}

void MainMenu::followState() {
    // As the buttons are now. A job's busy state is not copied: the buttons'
    // own handlers refuse while one runs, and so do their entries.
    const auto likeButton = [this](const char* action, const char* button) {
        // Nothing changes if either the button or the entry is missing. The parameter hides the
        // method of the same name, hence this->action.
        if (auto* b = m_window.findChild<QAbstractButton*>(QString::fromLatin1(button)))
            if (QAction* a = this->action(QString::fromLatin1(action))) {
                a->setEnabled(b->isEnabled());
                a->setToolTip(b->toolTip());
            }
    };
    likeButton("actionWriteChanges", "CommandWriteChanges");
    likeButton("actionUndo", "CommandUndo");
    likeButton("actionRedo", "CommandRedo");
    // The store decides: a mark flipped while a job was running, when the mode change is refused,
    // is put right here at the next opening.
    if (QAction* a = action(QStringLiteral("actionExpertMode"))) a->setChecked(m_window.board().store.expertMode);
}

}  // namespace tarvex::ui
