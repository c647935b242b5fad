#pragma once
// "Layout": every board on the line in one table (address, firmware, ID
// string, when it was last backed up and whether it still matches), with
// Scan, Back Up All…, Verify All Against Backup and Restore Selected…, one
// progress bar over all boards and Cancel. It reaches the board only through
// the host's board jobs and works on a connection of its own, so the
// configuration being edited stays as it is.

#include "Progress.h"

#include <functional>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tarvex {
class BoardContext;
}

namespace tarvex::ui {

class PageHost;

// Progress the window pulls with a timer while a board job runs.
class PolledProgress final : public Progress {
public:
    void report(int done, int total, const std::string& what) override;
    int done() const { return m_done.load(); }
    int total() const { return m_total.load(); }
    std::string what() const;

private:
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    mutable std::mutex m_mutex;
    std::string m_what;
};

class LayoutWindow : public QWidget {
    Q_OBJECT
public:
    enum Column { ColumnAddress, ColumnFirmware, ColumnId, ColumnBackedUp, ColumnMatches, ColumnCount };

    explicit LayoutWindow(PageHost& host, QWidget* parent = nullptr);
    ~LayoutWindow() override;

    bool running() const { return m_running; }
    // Cancel: the running layout job stops before its next exchange.
    void cancel() { m_progress.requestCancel(); }
    // The folder of the last backup or restore, empty before the first.
    const std::string& backupFolder() const { return m_folder; }

private:
    struct Row {
        std::string firmware;
        std::string idString;
        std::string backedUp;  // read time of its file in the backup
        std::string matches;   // "", "Yes", "No: ...", ...
    };

    void scan();
    void backUpAll();
    void verifyAll();
    void restoreSelected();
    // Runs job on the board thread with this window's progress; then done.
    void start(std::function<void(BoardContext&)> job, std::function<void()> done);
    void pollProgress();
    void redraw();
    int selectedModule() const;
    std::string chooseIndex(bool save);

    PageHost& m_host;
    QTableWidget* m_table;
    QPushButton* m_scan;
    QPushButton* m_backup;
    QPushButton* m_verify;
    QPushButton* m_restore;
    QPushButton* m_cancel;
    QProgressBar* m_bar;
    QLabel* m_status;
    QTimer* m_poll;
    PolledProgress m_progress;
    bool m_running = false;
    std::map<int, Row> m_rows;  // by module address as stored
    std::string m_folder;
    int m_base = 1;
};

}  // namespace tarvex::ui
