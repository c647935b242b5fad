#include "DialogPrompts.h"

#include "StoreText.h"

#include <QFileDialog>
#include <QMessageBox>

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
    if (buttons == PromptButtons::SaveDiscardCancel) box.setDefaultButton(QMessageBox::Save);
    const int answer = box.exec();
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

QString DialogPrompts::qtFilter(const std::string& filter) {
    const QString f = fromStoreText(filter);
    const qsizetype bar = f.indexOf(QLatin1Char('|'));
    if (bar < 0) return f;
    return f.left(bar) + QStringLiteral(" (") + f.mid(bar + 1).replace(QLatin1Char(';'), QLatin1Char(' ')) +
           QStringLiteral(")");
}

std::string DialogPrompts::chooseOpenPath(const std::string& filter, const std::string& initialName) {
    const QString path = QFileDialog::getOpenFileName(m_parent, QString::fromLatin1(kApplicationTitle),
                                                      fromStoreText(initialName), qtFilter(filter));
    return path.toStdString();
}

std::string DialogPrompts::chooseSavePath(const std::string& filter, const std::string& initialName) {
    const QString path = QFileDialog::getSaveFileName(m_parent, QString::fromLatin1(kApplicationTitle),
                                                      fromStoreText(initialName), qtFilter(filter));
    return path.toStdString();
}

}  // namespace tarvex::ui
