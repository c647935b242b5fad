/*
 * Shows the message boxes and file dialogs of Prompts, and puts a second layer in front of them
 * for the main window. WindowPrompts passes its requests to the Prompts it was given; for files it
 * first points the dialog at the folder remembered for that kind, then completes the answer and
 * remembers its folder. DialogPrompts turns a request into a modal Qt dialog, so a call returns
 * once the user has answered. The file kind that ties the steps together, such as "dat", is read
 * from the filter text by filterSuffix. An empty path means that nothing was chosen.
 */
#include "DialogPrompts.h"

#include "LinkMessages.h"
#include "StoreText.h"

#include <QFileInfo>

#include <QFileDialog>
#include <QMessageBox>

#include <cctype>

namespace tarvex::ui {

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    // None ends up here; the return after the switch also covers a value outside the enumeration.
    return QMessageBox::NoIcon;
}

// The tool's texts break lines with CR LF; a label wants LF.
QString boxText(const std::string& text) {
    QString t = fromStoreText(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

}  // namespace

void DialogPrompts::inform(const std::string& text, PromptIcon icon) {
    QMessageBox box(boxIcon(icon), QString::fromLatin1(kApplicationTitle), boxText(text), QMessageBox::Ok,
                    m_parent);
    box.exec();
}

PromptAnswer DialogPrompts::ask(const std::string& text, PromptButtons buttons, PromptIcon icon) {
    QMessageBox::StandardButtons shown = QMessageBox::Ok | QMessageBox::Cancel;
    switch (buttons) {
    case PromptButtons::Ok: shown = QMessageBox::Ok; break;
    case PromptButtons::OkCancel: break;
    case PromptButtons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
    case PromptButtons::SaveDiscardCancel: shown = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel; break;
    }
    QMessageBox box(boxIcon(icon), QString::fromLatin1(kApplicationTitle), boxText(text), shown, m_parent);
    // Enter then saves; the other button sets keep the default button that Qt picks.
    if (buttons == PromptButtons::SaveDiscardCancel) box.setDefaultButton(QMessageBox::Save);
    const int answer = box.exec();
    // Cancel has no case of its own: it takes the default branch together with a dismissed box.
    switch (answer) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Save: return PromptAnswer::Save;
    case QMessageBox::Discard: return PromptAnswer::Discard;
    default: break;
    }
    // Escape or the close button: the refusing answer.
    return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
}

// "Data|*.dat;*.txt" becomes "Data (*.dat *.txt)": Qt separates patterns by spaces, since
// semicolons part whole filters. Without a bar the text is returned as it is.
QString DialogPrompts::qtFilter(const std::string& filter) {
    const QString f = fromStoreText(filter);
    const qsizetype bar = f.indexOf(QLatin1Char('|'));
    if (bar < 0) return f;
    return f.left(bar) + QStringLiteral(" (") + f.mid(bar + 1).replace(QLatin1Char(';'), QLatin1Char(' ')) +
           QStringLiteral(")");
}

namespace {

std::string runFileDialog(QWidget* parent, bool save, const std::string& filter, const std::string& initialName) {
    QFileDialog dialog(parent, fileDialogTitle(save, filter), QString(), DialogPrompts::qtFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const std::string suffix = filterSuffix(filter);
    if (save && !suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(suffix));
    const QString initial = fromStoreText(initialName);
    // An initial "/cfg/plan.dat" opens /cfg with plan.dat selected, and an existing folder is just
    // opened. A bare "plan.dat" has the path ".", which is skipped so that the dialog keeps its
    // own folder.
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        if (info.isDir()) {
            dialog.setDirectory(initial);
        } else {
            if (!info.path().isEmpty() && info.path() != QLatin1String(".")) dialog.setDirectory(info.path());
            dialog.selectFile(info.fileName());
        }
    }
    // Both a cancelled dialog and an empty selection come back as the empty path that callers test
    // for.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::string DialogPrompts::chooseOpenPath(const std::string& filter, const std::string& initialName) {
    return runFileDialog(m_parent, false, filter, initialName);
}

std::string DialogPrompts::chooseSavePath(const std::string& filter, const std::string& initialName) {
    return runFileDialog(m_parent, true, filter, initialName);
}

// ------------------------------------------------------------------ kinds of file

std::string filterSuffix(const std::string& filter) {
    // In "Data|*.dat;*.txt" the scan starts after the first "*." and stops at the semicolon,
    // giving "dat". For "*.*" it stops at once and gives an empty suffix.
    const std::size_t star = filter.find("*.");
    if (star == std::string::npos) return {};
    std::size_t end = star + 2;
    while (end < filter.size() && (std::isalnum(static_cast<unsigned char>(filter[end])) != 0)) ++end;
    return filter.substr(star + 2, end - star - 2);
}

QString fileDialogTitle(bool save, const std::string& filter) {
    const std::string kind = filterSuffix(filter);
    if (kind == "dat") return save ? QStringLiteral("Save configuration") : QStringLiteral("Load configuration");
    if (kind == "def") return save ? QStringLiteral("Save device") : QStringLiteral("Load device definitions");
    if (kind == "txt") return save ? QStringLiteral("Save traffic log") : QStringLiteral("Open text file");
    return save ? QStringLiteral("Save file") : QStringLiteral("Open file");
}

// Only the part after the last slash is searched for a dot: "/a.b/plan" with the kind "dat"
// becomes "/a.b/plan.dat", although its folder has a dot.
std::string withDefaultSuffix(const std::string& path, const std::string& filter) {
    const std::string suffix = filterSuffix(filter);
    if (path.empty() || suffix.empty()) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A dot that starts the name (".hidden") is no suffix.
    if (name.find('.', 1) != std::string::npos) return path;
    return path + "." + suffix;
}

// ------------------------------------------------------------------ WindowPrompts

void WindowPrompts::inform(const std::string& text, PromptIcon icon) {
    // The hint is asked for only when the text is exactly the no-response message, and only if a
    // callback is set.
    const std::string hint = silenceHint && text == linkmsg::kNoResponse ? silenceHint() : std::string();
    m_inner->inform(hint.empty() ? text : text + "\r\n\r\n" + hint, icon);
}

PromptAnswer WindowPrompts::ask(const std::string& text, PromptButtons buttons, PromptIcon icon) {
    return m_inner->ask(text, buttons, icon);
}

std::string WindowPrompts::chooseOpenPath(const std::string& filter, const std::string& initialName) {
    return choose(false, filter, initialName);
}

std::string WindowPrompts::chooseSavePath(const std::string& filter, const std::string& initialName) {
    return choose(true, filter, initialName);
}

// With "/cfg" remembered for "dat", the name "plan.dat" is passed on as "/cfg/plan.dat", and an
// empty name as "/cfg/", which runFileDialog recognises as a folder. A name that already has a
// slash is left alone.
std::string WindowPrompts::choose(bool save, const std::string& filter, const std::string& initialName) {
    const std::string kind = filterSuffix(filter);
    std::string initial = initialName;
    // A bare name (or none) opens in the kind's last folder.
    if (const auto f = folders.find(kind); f != folders.end() && !f->second.empty() &&
                                           initial.find('/') == std::string::npos)
        initial = initial.empty() ? f->second + "/" : f->second + "/" + initial;
    std::string path = save ? m_inner->chooseSavePath(filter, initial) : m_inner->chooseOpenPath(filter, initial);
    // Cancelling leaves the remembered folder as it was and reports nothing.
    if (path.empty()) return path;
    if (save) path = withDefaultSuffix(path, filter);
    // Taken from the finished path and stored without a closing slash, which the next call adds
    // itself.
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    if (!kind.empty()) folders[kind] = folder;
    if (chosen) chosen(kind, path, save);
    return path;
}

}  // namespace tarvex::ui
