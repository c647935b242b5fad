/*
 * Finds the installed README from the executable's folder and renders it as Markdown in a text
 * browser, and builds the texts for the About box and the list of keys. The path is worked out
 * anew on each showGuide(), so a guide installed meanwhile is found the next time.
 */
#include "HelpWindow.h"

#include "Licence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvex::ui {

QString userGuidePath() {
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../share/doc/tarvexconfig/README.md"));
    // The canonical path has ".." and symbolic links resolved, so pictures named relative to the
    // guide are looked for beside the real file.
    return QFileInfo::exists(path) ? QFileInfo(path).canonicalFilePath() : QString();
}

QString aboutText() {
    // %2 is the Qt version compiled against, %3 the one loaded at run time; with a shared Qt they
    // can differ. All values go into one arg() call, which replaces in a single pass, so a "%1"
    // inside a value is left alone.
    return QStringLiteral("<h3>TarvexConfig %1</h3>"
                          "<p>Configures Tarvex model-railway controllers over a serial port.</p>"
                          "<p>Built with Qt %2, running on Qt %3.</p>"
                          "<p>%4<br>Licence %5: the GNU General Public License, version 3 or (at your option) "
                          "any later version. This is free software: you are free to change and redistribute "
                          "it. There is NO WARRANTY, to the extent permitted by law.</p>")
        .arg(QCoreApplication::applicationVersion(), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
             QString::fromLatin1(kCopyrightLine), QString::fromLatin1(kLicenceSpdx));
}

QString keyboardShortcutsText() {
    // One tab parts the keys from their action and a newline parts the entries. The last entry has
    // no newline, so splitting at newlines leaves no empty entry at the end.
    return QStringLiteral(
        "Ctrl+O\tOpen a configuration file\n"
        "Ctrl+S\tSave (to the file last opened or saved)\n"
        "Ctrl+Shift+S\tSave As\n"
        "Ctrl+Q\tQuit\n"
        "Ctrl+Z\tUndo\n"
        "Ctrl+Shift+Z, Ctrl+Y\tRedo\n"
        "Ctrl+Tab, Ctrl+PgDn\tNext page\n"
        "Ctrl+Shift+Tab, Ctrl+PgUp\tPrevious page\n"
        "Ctrl+Shift+E\tExpert mode (as a right-click on Release)\n"
        "Ctrl+Shift+L\tTraffic log\n"
        "Ctrl+Shift+R\tShow or hide the last raw reply\n"
        "Ctrl+Shift+B\tShow or hide the bit rates\n"
        "Shift+F10, Menu\tCopy and paste tools on Pin and Aspect\n"
        "Alt+E, T, B, I, H\tThe menus File, Edit, Board, View, Help\n"
        "Alt+letter\tThe button whose caption has that letter underlined");
}

// Qt::Window gives it a frame of its own even with a parent, which still owns and deletes it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("TarvexConfig - User Guide"));
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(820, 700);
}

// Fills the browser only; making the window visible is left to the caller.
bool HelpWindow::showGuide() {
    const QString path = userGuidePath();
    if (path.isEmpty()) {
        // userGuidePath() gives an empty string here, so the path is built again for the message;
        // the two relative paths must stay the same.
        m_browser->setPlainText(QStringLiteral("The user guide is not installed: it was looked for at %1.")
                                    .arg(QDir(QCoreApplication::applicationDirPath())
                                             .absoluteFilePath(QStringLiteral("../share/doc/tarvexconfig/README.md"))));
        return false;
    }
    // Markdown with its pictures, which it names relative to itself.
    m_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    return true;
}

}  // namespace tarvex::ui
