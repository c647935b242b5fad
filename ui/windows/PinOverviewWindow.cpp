/*
 * Builds a read-only table with one row per pin and refills it from the configuration store on
 * request. refresh() joins two results computed from the host's board context, the rows of
 * pinOverview() and the flags of pinsDifferingFromBoard(), and writes them into cells that it
 * creates once and then reuses. The constructor calls it before measuring the columns, so the
 * first widths come from real texts. The first cell of a row also carries the pin's index, which a
 * double-click hands back to the host.
 */
#include "PinOverviewWindow.h"

#include "BoardContext.h"
#include "MainWindow.h"
#include "PinOverview.h"
#include "StoreText.h"
#include "WindowMessages.h"
#include "WriteChanges.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {

// The order here is shared with cells[] in refresh() and with the column numbers 1, 2, 3 and 5 in
// the constructor; inserting or moving a column means changing those too.
const char* const kColumns[] = {"Pin",     "Description", "Configuration", "Aspects",      "Initial aspect",
                                "Device",  "Head pin",    "DCC address",   "XDCC address", "Serial address",
                                "Differs from board"};
constexpr int kColumnCount = int(std::size(kColumns));

}  // namespace

PinOverviewWindow::PinOverviewWindow(MainWindow& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(host), m_table(new QTableWidget(kPinCount, kColumnCount, this)) {
    setObjectName("frmPinOverview");
    setWindowTitle(QString::fromLatin1(msg::kPinOverviewCaption));
    m_table->setObjectName("GridPinOverview");
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromLatin1(c);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    // The pin comes from the cell's user data, not from the row number, so the jump does not
    // depend on the order of the rows.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (QTableWidgetItem* item = m_table->item(row, 0)) m_host.showPin(item->data(Qt::UserRole).toInt());
    });
    refresh();
    m_table->resizeColumnsToContents();
    // Minimum widths for free text: twenty Ms for the description and half of that for the device.
    // std::max widens a column but does not shrink one that already needs more.
    const int name = m_table->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('M')));
    m_table->setColumnWidth(1, std::max(m_table->columnWidth(1), name));
    m_table->setColumnWidth(5, std::max(m_table->columnWidth(5), name / 2));
    // Sized on the start values ("-"): leave room for the longest texts these
    // columns can show, so that a read board is not elided.
    const int padding = m_table->fontMetrics().horizontalAdvance(QStringLiteral("MM"));
    for (const auto& [column, longest] : {std::pair{2, "Input low active"}, std::pair{3, "12 x 3 steps"}})
        m_table->setColumnWidth(column, std::max(m_table->columnWidth(column),
                                                 m_table->fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + padding));
    // Every column in view without a horizontal scroll bar, within a 1366-pixel screen.
    int width = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColumnCount; ++c) width += m_table->columnWidth(c);
    const QMargins margins = layout->contentsMargins();
    // If the columns and margins add up to 1500, the window opens at 1340 and the table scrolls
    // sideways.
    resize(std::min(width + margins.left() + margins.right(), 1340), 640);
}

void PinOverviewWindow::refresh() {
    BoardContext& b = m_host.board();
    const std::vector<PinOverviewRow> rows = pinOverview(b.store, b.link.state().extendedAddressing());
    const std::vector<bool> differs = pinsDifferingFromBoard(b);  // empty: the board is unknown
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const PinOverviewRow& row = rows[std::size_t(r)];
        // The empty case has to be tested first, because indexing an empty vector is undefined.
        // The flags are looked up by row.pin, not by r.
        const std::string board = differs.empty()                ? "unknown"
                                  : differs[std::size_t(row.pin)] ? "yes"
                                                                  : "no";
        // Pointers save copying the texts. The loop below reads kColumnCount of them, so there
        // must be one entry per heading, in the same order.
        const std::string* cells[] = {&row.number,        &row.description, &row.configuration, &row.aspects,
                                      &row.initialAspect, &row.device,      &row.headPin,       &row.dccAddress,
                                      &row.xdccAddress,   &row.serialAddress, &board};
        for (int c = 0; c < kColumnCount; ++c) {
            QTableWidgetItem* item = m_table->item(r, c);
            // A cell has no item until one is set; setItem() passes its ownership to the table.
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(r, c, item);
            }
            const QString text = fromStoreText(*cells[c]);
            // Cells whose text is unchanged are left alone, which keeps frequent refreshes cheap.
            if (item->text() != text) item->setText(text);
        }
        m_table->item(r, 0)->setData(Qt::UserRole, row.pin);
    }
}

}  // namespace tarvex::ui
