#pragma once
// The window's menu bar, beside the buttons: File, Edit, Board, View, Help
// with the desktop's usual keys. Every entry that has a button runs that
// button (a click, or the press its mouse-down handler reads), so a menu
// entry and its button cannot drift apart. Entries are found by objectName
// ("actionReadAll").
//
// A new entry is one line: add(menu, "actionName", tr("Caption…"), [w] { ... });
// the places for the entries still to come are marked in MainMenu.cpp.

#include <QKeySequence>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace tarvex::ui {

class MainWindow;
class HelpWindow;

class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(MainWindow& window);

    QAction* action(const QString& name) const;
    QMenu* fileMenu() const { return m_file; }
    QMenu* boardMenu() const { return m_board; }
    QMenu* viewMenu() const { return m_view; }
    HelpWindow* helpWindow() const { return m_help; }

    QAction* add(QMenu* menu, const char* name, const QString& text, std::function<void()> run,
                 const QKeySequence& keys = {});

private:
    void clickButton(const char* name);
    // A left press and release with mods held, as the user's mouse makes it.
    void pressButton(const char* name, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void fillRecent();
    void followState();  // enabled and ticked as the window is now

    MainWindow& m_window;
    QMenu* m_file = nullptr;
    QMenu* m_recent = nullptr;
    QMenu* m_edit = nullptr;
    QMenu* m_board = nullptr;
    QMenu* m_view = nullptr;
    QMenu* m_helpMenu = nullptr;
    HelpWindow* m_help = nullptr;
};

}  // namespace tarvex::ui
