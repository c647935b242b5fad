/*
 * Lists the safety copies of a folder, each with the number of items in which it differs from the
 * tool's configuration, and lets the user pick one. The constructor reads and compares each file
 * once, so the counts are a snapshot taken on opening. m_copies, m_differences and the rows of the
 * list share one index, and a negative count marks a row that cannot be restored. After the dialog
 * has closed, chosenPath() turns the current row into a path.
 */
#include "SafetyCopyDialog.h"

#include "Comparison.h"
#include "ConfigurationFile.h"
#include "FileAccess.h"
#include "StoreText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {

constexpr const char* kCaption = "Restore From Safety Copy";
constexpr const char* kExplanation =
    "Before each Write All, Write Changes and erase, the tool keeps what the board held when it knew it in "
    "full. Restoring loads the copy into the tool (Undo takes it back); write it to restore the board.";
constexpr const char* kNoCopies = "No safety copies yet.";
constexpr const char* kUnreadable = "cannot be read";

// The items in which the copy differs from the tool; -1 for a file that cannot be read.
int differingItems(const std::string& path, const ConfigurationStore& tool) {
    std::string bytes, error;
    if (!readFileBytes(path, bytes, error)) return -1;
    // Parsing works on a duplicate, so the tool's own store stays as it is. A value the parser
    // does not set keeps the tool's value and therefore counts as equal.
    ConfigurationStore copy = tool;
    if (parseConfigurationFile(bytes, copy).status != ParseStatus::Loaded) return -1;
    const ComparedSide here{&tool, std::nullopt, true, "here"};
    const ComparedSide there{&copy, std::nullopt, true, "in the copy"};
    return int(compareConfigurations(here, there, tool.numberingBase).differences.size());
}

}  // namespace

// An empty folder name gives an empty list without a folder being searched. tool is read during
// construction and not kept.
SafetyCopyDialog::SafetyCopyDialog(const std::string& folder, const ConfigurationStore& tool, QWidget* parent)
    : QDialog(parent), m_copies(folder.empty() ? std::vector<SafetyCopyFile>{} : listSafetyCopies(folder)),
      m_list(new QTreeWidget(this)) {
    setObjectName("dlgRestoreSafetyCopy");
    setWindowTitle(tr(kCaption));
    auto* label = new QLabel(tr(m_copies.empty() ? kNoCopies : kExplanation), this);
    label->setWordWrap(true);
    m_list->setObjectName("lstSafetyCopies");
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({tr("Time"), tr("Board"), tr("Items that differ")});
    for (const SafetyCopyFile& c : m_copies) {
        const int n = differingItems(c.path, tool);
        // Unreadable files are pushed too, which keeps the indices aligned. With counts 3, -1 and
        // 0, rows 0 and 2 can be restored and row 1 cannot.
        m_differences.push_back(n);
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(c.time));
        item->setText(1, fromStoreText(c.board));
        item->setText(2, n < 0 ? tr(kUnreadable) : QString::number(n));
        item->setToolTip(0, QString::fromStdString(c.path));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_restore = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName("CommandRestore");
    m_restore->setEnabled(false);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        const int row = m_list->currentIndex().row();
        m_restore->setEnabled(row >= 0 && row < int(m_differences.size()) && m_differences[std::size_t(row)] >= 0);
    });
    // The button's state stands for the selection rule above, so a double-click on an unreadable
    // copy does nothing.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_restore->isEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 360);
}

// A row out of range is ignored. Setting the current item raises currentItemChanged, so Restore is
// enabled or disabled just as after a click.
void SafetyCopyDialog::choose(int row) {
    if (row >= 0 && row < m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(row));
}

std::string SafetyCopyDialog::chosenPath() const {
    const int row = m_list->currentIndex().row();
    // A row stays current after Cancel, so the dialog's result has to be checked as well as the
    // row.
    if (result() != QDialog::Accepted || row < 0 || row >= int(m_copies.size()) || m_differences[std::size_t(row)] < 0)
        return {};
    return m_copies[std::size_t(row)].path;
}

}  // namespace tarvex::ui
