/*
 * Lists the boards of a layout and scans, backs up, verifies and restores them, one job at a time.
 * Each action gathers what it needs from the user, then hands start() a job and a done callback
 * that share a result object: the job fills it, and the callback carries it into m_rows and the
 * status line, after which redraw() rebuilds the table. Meanwhile a timer copies m_progress to the
 * bar and the status line. Rows are keyed by module number, and m_base is added only for display.
 */
#include "LayoutWindow.h"

#include "BoardContext.h"
#include "LayoutBackup.h"
#include "LayoutScan.h"
#include "PageHost.h"
#include "PortSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {

constexpr int kPollMs = 50;
constexpr const char* kIndexFilter = "Layout backup index (layout.json)";

// Takes each byte as Latin-1. The length is passed along, so a zero byte inside the string does
// not cut it short.
QString text(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// "/home/a/layout.json" gives "/home/a"; a bare "layout.json" gives ".", the current folder.
std::string folderOf(const std::string& indexPath) {
    const auto slash = indexPath.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : indexPath.substr(0, slash);
}

// The setup holds an index into kBitRates, not a rate, so it must lie within that table.
int baudOf(BoardContext& b) { return kBitRates[std::size_t(b.setup.bitRate())].baud; }

// The wording of the "Matches backup" column. The switch has no default, so a compiler can warn
// when a new BoardCheck value has no text here.
std::string checkText(const BoardVerification& v) {
    switch (v.check) {
    case BoardCheck::Matches: return "Yes";
    case BoardCheck::Differs: {
        // Two differences "a" and "b" give "No: a; b"; the separator is left out before the first.
        std::string all = "No: ";
        for (std::size_t i = 0; i < v.differences.size(); ++i) all += (i ? "; " : "") + v.differences[i];
        return all;
    }
    case BoardCheck::NotBackedUp: return "Not backed up";
    case BoardCheck::FileTrouble: return "File: " + v.detail;
    case BoardCheck::BoardTrouble: return "Not verified: " + v.detail;
    case BoardCheck::Cancelled: return "Not verified (cancelled)";
    }
    return {};
}

}  // namespace

// The counts are stored one by one and outside the lock, so a reader may pair a new count with the
// previous total or text until its next poll.
void PolledProgress::report(int done, int total, const std::string& what) {
    m_done.store(done);
    m_total.store(total);
    std::lock_guard lock(m_mutex);
    m_what = what;
}

// Returns a copy made under the lock, since report() may replace the string at any moment after it
// is released.
std::string PolledProgress::what() const {
    std::lock_guard lock(m_mutex);
    return m_what;
}

LayoutWindow::LayoutWindow(PageHost& host, QWidget* parent) : QWidget(parent, Qt::Window), m_host(host) {
    setObjectName("frmLayout");
    setWindowTitle("Layout");
    auto* layout = new QVBoxLayout(this);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName("TableLayoutBoards");
    m_table->setHorizontalHeaderLabels({"Address", "Firmware", "ID string", "Last backup", "Matches backup"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    // Makes a button, names it, connects it and adds it to the row, so the order of the calls
    // below is the order on screen.
    auto button = [&](const char* name, const char* caption, void (LayoutWindow::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    m_scan = button("CommandLayoutScan", "Scan", &LayoutWindow::scan);
    m_backup = button("CommandLayoutBackUp", "Back Up All…", &LayoutWindow::backUpAll);
    m_verify = button("CommandLayoutVerify", "Verify All Against Backup", &LayoutWindow::verifyAll);
    m_restore = button("CommandLayoutRestore", "Restore Selected…", &LayoutWindow::restoreSelected);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* progress = new QHBoxLayout;
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("ProgressLayout");
    // The range is 0 to 1, not 0 to 0, which QProgressBar would show as a busy indicator.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    progress->addWidget(m_bar, 1);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("CommandLayoutCancel");
    m_cancel->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, &LayoutWindow::cancel);
    progress->addWidget(m_cancel);
    layout->addLayout(progress);

    m_status = new QLabel(this);
    m_status->setObjectName("LabelLayoutStatus");
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &LayoutWindow::pollProgress);
    resize(720, 360);
    // Must come after all the buttons exist, because redraw() sets the enabled state of each.
    redraw();
}

LayoutWindow::~LayoutWindow() {
    // A job still queued or running must not wait on a window that is gone.
    m_progress.requestCancel();
}

// Gives the module number, or -1 when no row is selected. It is read from the item's user data
// because the cell shows module + m_base: with a base of 1, module 0 reads "1".
int LayoutWindow::selectedModule() const {
    const auto rows = m_table->selectionModel() ? m_table->selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty()) return -1;
    return m_table->item(rows.front().row(), ColumnAddress)->data(Qt::UserRole).toInt();
}

// The jobs get just the folder of the chosen path, by way of folderOf(); the file name is not
// passed on.
std::string LayoutWindow::chooseIndex(bool save) {
    Prompts& p = m_host.prompts();
    return save ? p.chooseSavePath(kIndexFilter, kLayoutIndexName) : p.chooseOpenPath(kIndexFilter, kLayoutIndexName);
}

// Runs one job with its done callback. m_running is set before redraw() so that the action buttons
// are disabled and Cancel is enabled before the job is handed over. The completion touches
// widgets, so runBoardJob() must call it on the window's thread.
void LayoutWindow::start(std::function<void(BoardContext&)> job, std::function<void()> done) {
    m_running = true;
    m_progress.reset();
    m_progress.report(0, 1, std::string());
    redraw();
    m_poll->start();
    m_host.runBoardJob(std::move(job), [this, done = std::move(done)] {
        m_poll->stop();
        // Cleared before done() and pollProgress(): the poll then updates the bar but leaves the
        // status text that done() has just set. The final redraw() shows the changed rows and
        // enables the buttons again.
        m_running = false;
        done();
        pollProgress();
        redraw();
    });
}

void LayoutWindow::pollProgress() {
    // Keeps the bar off the 0 to 0 busy state, and the next lines limit the value, because
    // QProgressBar ignores one outside its range: 12 of 10 is shown as 10.
    const int total = std::max(1, m_progress.total());
    m_bar->setRange(0, total);
    m_bar->setValue(std::min(m_progress.done(), total));
    if (m_running) m_status->setText(text(m_progress.what()));
}

void LayoutWindow::scan() {
    // The buttons are disabled during a job, but the slot can also be called directly; a second
    // job would share m_progress with the first.
    if (m_running) return;
    // The job and the done callback each hold a reference, so the result lives until both are
    // finished with it, after this function has returned.
    auto result = std::make_shared<ScanResult>();
    auto base = std::make_shared<int>(1);
    PolledProgress* progress = &m_progress;
    start([result, base, progress](BoardContext& b) {
              *base = b.store.numberingBase;
              *result = scanLayout(b.link, baudOf(b), progress);
          },
          [this, result, base] {
              m_base = *base;
              // The new map replaces the old one, so a board that did not answer this time leaves
              // the table. One that was listed before keeps its backup time and match text, with
              // firmware and ID string renewed. This holds for a cancelled or failed scan too,
              // with the boards its result has.
              std::map<int, Row> rows;
              for (const ScannedBoard& s : result->boards) {
                  Row row;
                  if (auto old = m_rows.find(s.module); old != m_rows.end()) row = old->second;
                  row.firmware = s.firmware;
                  row.idString = s.idString;
                  rows[s.module] = row;
              }
              m_rows = std::move(rows);
              QString status = QString("%1 board(s) found").arg(result->boards.size());
              // Three boards and a cancel give "3 board(s) found before the scan was cancelled"; a
              // failure replaces the count with the problem.
              if (result->outcome == Outcome::Cancelled) status += " before the scan was cancelled";
              if (result->outcome == Outcome::Failed) status = "Scan stopped: " + text(result->problem);
              m_status->setText(status);
          });
}

void LayoutWindow::backUpAll() {
    if (m_running) return;
    if (m_rows.empty()) {
        m_status->setText("Scan first: there are no boards to back up.");
        return;
    }
    const std::string index = chooseIndex(true);
    if (index.empty()) return;
    const std::string folder = folderOf(index);
    std::vector<ScannedBoard> boards;
    // The job gets its own list, so it never reads m_rows, which belongs to the window.
    for (const auto& [module, row] : m_rows) boards.push_back({module, row.firmware, row.idString, {}});
    auto result = std::make_shared<LayoutBackupResult>();
    PolledProgress* progress = &m_progress;
    start([result, boards, folder, progress](BoardContext& b) { *result = backupLayout(b.link, boards, folder, progress); },
          [this, result, folder] {
              // Remembered so that the next verification uses this folder without asking.
              m_folder = folder;
              int saved = 0;
              QStringList missing;
              for (const LayoutIndexBoard& e : result->index.boards) {
                  Row& row = m_rows[e.module];
                  // A board that was not backed up keeps its firmware, ID string and earlier
                  // backup time; just its match text changes, and it is named in the status line
                  // instead of counted.
                  if (e.missing) {
                      row.matches = "Not backed up: " + e.problem;
                      missing << text(boardLabel(e.module, m_base, e.idString));
                      continue;
                  }
                  ++saved;
                  row.firmware = e.firmware;
                  row.idString = e.idString;
                  row.backedUp = e.readTime;
                  row.matches = "Yes";
              }
              // The folder is inserted last, so a "%1" in its name is not taken for a placeholder.
              QString status = QString("%1 board(s) backed up into %2").arg(saved).arg(text(folder));
              if (!missing.isEmpty()) status += "; not backed up: " + missing.join(", ");
              if (!result->problem.empty()) status = "Backup failed: " + text(result->problem);
              m_status->setText(status);
              // Trouble with the files also gets a message box; other problems are told in the
              // status line alone.
              if (result->fileTrouble) m_host.prompts().inform("Backup failed: " + result->problem, PromptIcon::Exclamation);
          });
}

void LayoutWindow::verifyAll() {
    if (m_running) return;
    // The file dialog appears only while no folder is known from an earlier backup, verification
    // or restore.
    std::string folder = m_folder;
    if (folder.empty()) {
        const std::string index = chooseIndex(false);
        if (index.empty()) return;
        folder = folderOf(index);
    }
    auto result = std::make_shared<LayoutVerifyResult>();
    PolledProgress* progress = &m_progress;
    start([result, folder, progress](BoardContext& b) { *result = verifyLayoutBackup(b.link, folder, {}, progress); },
          [this, result, folder] {
              // Without an index there is nothing to compare: the rows and m_folder stay as they
              // were.
              if (!result->index) {
                  m_status->setText("No backup to verify against: " + text(result->problem));
                  return;
              }
              m_folder = folder;
              int matching = 0;
              for (const BoardVerification& v : result->boards) {
                  // Adds a row when the board is in the result but not in the table, so verifying
                  // works without a scan before it. An ID string already in the row is kept.
                  Row& row = m_rows[v.module];
                  if (row.idString.empty()) row.idString = v.idString;
                  if (const LayoutIndexBoard* e = result->index->board(v.module); e && !e->missing)
                      row.backedUp = e->readTime;
                  row.matches = checkText(v);
                  // Only full matches count, while the total takes in each board of the result,
                  // also those that could not be verified.
                  if (v.check == BoardCheck::Matches) ++matching;
              }
              m_status->setText(QString("%1 of %2 board(s) match the backup").arg(matching).arg(result->boards.size()));
          });
}

void LayoutWindow::restoreSelected() {
    if (m_running) return;
    const int module = selectedModule();
    if (module < 0) {
        m_status->setText("Select the board to restore first.");
        return;
    }
    const std::string index = chooseIndex(false);
    if (index.empty()) return;
    const std::string name = boardLabel(module, m_base, m_rows[module].idString);
    // The board's configuration is replaced: asked once, refusing keeps it.
    if (m_host.prompts().ask("Write the backup in " + index + " to " + name + "? The board's configuration is replaced.",
                             PromptButtons::OkCancel, PromptIcon::Question) != PromptAnswer::Ok)
        return;
    const std::string folder = folderOf(index);
    auto result = std::make_shared<LayoutRestoreResult>();
    PolledProgress* progress = &m_progress;
    start([result, folder, module, progress](BoardContext& b) {
              *result = restoreFromBackup(b.link, folder, module, progress);
          },
          [this, result, folder, module] {
              Row& row = m_rows[module];
              const QString name = text(boardLabel(module, m_base, row.idString));
              if (result->outcome == Outcome::Done) {
                  // The folder is remembered only after a restore that succeeded.
                  m_folder = folder;
                  row.matches = "Yes";
                  m_status->setText(name + " restored and verified");
              } else {
                  if (result->verification.check != BoardCheck::Matches && !result->verification.detail.empty())
                      row.matches = checkText(result->verification);
                  m_status->setText(name + " not restored: " + text(result->problem));
                  m_host.prompts().inform(boardLabel(module, m_base, row.idString) + " not restored: " + result->problem,
                                          PromptIcon::Exclamation);
              }
          });
}

// Rebuilds the whole table from m_rows. The map is ordered by module number, so the rows come out
// in ascending address order.
void LayoutWindow::redraw() {
    m_table->setRowCount(int(m_rows.size()));
    int r = 0;
    for (const auto& [module, row] : m_rows) {
        // The order must follow the column enum and the header labels set in the constructor.
        const QString cells[ColumnCount] = {QString::number(module + m_base), text(row.firmware), text(row.idString),
                                            text(row.backedUp), text(row.matches)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The module number that selectedModule() reads back.
            if (c == ColumnAddress) item->setData(Qt::UserRole, module);
            // The table takes ownership of the item and deletes the one it replaces.
            m_table->setItem(r, c, item);
        }
        ++r;
    }
    m_scan->setEnabled(!m_running);
    // A backup needs rows to work on. Verify can fill an empty table by itself, and Restore checks
    // the selection when it is clicked.
    m_backup->setEnabled(!m_running && !m_rows.empty());
    m_verify->setEnabled(!m_running);
    m_restore->setEnabled(!m_running);
    m_cancel->setEnabled(m_running);
}

}  // namespace tarvex::ui
