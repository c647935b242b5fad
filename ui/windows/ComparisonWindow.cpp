/*
 * Shows a report in a read-only text box and lets the user copy or save it. The box holds the only
 * copy: Copy and Save As both read the text back through text(), so they deliver what is on
 * screen. Store bytes become QString on the way in and are turned back on the way to the file.
 */
#include "ComparisonWindow.h"

#include "FileAccess.h"
#include "FileMessages.h"
#include "Prompts.h"
#include "StoreText.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {
constexpr const char* kCaption = "TarvexConfig - Comparison";
constexpr const char* kTextFilter = "Text files (*.txt)";
constexpr const char* kDefaultName = "comparison.txt";
}  // namespace

ComparisonWindow::ComparisonWindow(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_text(new QPlainTextEdit(this)) {
    setObjectName("frmComparison");
    setWindowTitle(QString::fromLatin1(kCaption));
    m_text->setObjectName("txtComparison");
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* copy = buttons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName("CommandCopy");
    auto* save = buttons->addButton(tr("Save &As…"), QDialogButtonBox::ActionRole);
    save->setObjectName("CommandSaveAs");
    connect(copy, &QPushButton::clicked, this, &ComparisonWindow::copyToClipboard);
    connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
    // Close has the reject role, so it arrives here; reject() hides the dialog without deleting
    // it, and showComparison() can open it again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(720, 460);
}

void ComparisonWindow::showComparison(const std::string& report) {
    m_text->setPlainText(fromStoreText(report));
    show();
    // show() does nothing for a window that is already open, so it is also brought to the front
    // and given the focus.
    raise();
    activateWindow();
}

QString ComparisonWindow::text() const { return m_text->toPlainText(); }

void ComparisonWindow::copyToClipboard() { QGuiApplication::clipboard()->setText(text()); }

bool ComparisonWindow::saveAs() {
    const std::string path = m_prompts.chooseSavePath(kTextFilter, kDefaultName);
    // No path chosen: nothing is written.
    if (path.empty()) return false;
    std::string bytes = toStoreText(text());
    // Ends the last line if it is open: "a\nb" is saved as "a\nb\n", "a\n" stays as it is, and an
    // empty report stays an empty file.
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    return saveFileBytes(path, bytes, false, m_prompts);
}

}  // namespace tarvex::ui
