#pragma once
// The user guide in a window of its own: the README installed with the
// program (share/doc/tarvexconfig beside bin/, in the build tree as after
// install), shown with its pictures. Also the About text and the list of
// keys, which the Help menu shows.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace tarvex::ui {

// The guide beside the program: ../share/doc/tarvexconfig/README.md from
// the executable's folder; empty when it is not there.
QString userGuidePath();

// Program, version, Qt version and licence, for the About box.
QString aboutText();
// Every key of the window, one per line.
QString keyboardShortcutsText();

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // False (and a line saying where it was looked for) when the guide is missing.
    bool showGuide();
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

}  // namespace tarvex::ui
