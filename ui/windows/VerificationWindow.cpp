/*
 * Shows a verification report as read-only, fixed-width text in a modal dialog. showReport()
 * replaces the text through setReport() and then blocks in exec() until the dialog is closed, so
 * one instance can show report after report.
 */
#include "VerificationWindow.h"

#include "StoreText.h"
#include "VerificationReport.h"
#include "WindowMessages.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarvex::ui {

VerificationWindow::VerificationWindow(QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit(this)) {
    setObjectName("frmTarvexVerification");
    setWindowTitle(QString::fromLatin1(msg::kVerificationCaption));
    setModal(true);
    m_text->setObjectName("txtVerification");
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so it raises rejected() and not accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(640, 420);
}

void VerificationWindow::setReport(const VerificationReport& report) {
    QString t = fromStoreText(report.text());
    // Line ends are reduced to a single newline before the text enters the view.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(t);
}

void VerificationWindow::showReport(const VerificationReport& report) {
    setReport(report);
    exec();
}

QString VerificationWindow::text() const { return m_text->toPlainText(); }

}  // namespace tarvex::ui
