#pragma once
// "Corvan Communication" (frmCorvanComm): the bus-interface traffic log,
// modeless, following the log live. It exists from start-up, so it holds the
// whole log whenever it is first shown; it keeps the log's newest lines.

#include "Listeners.h"

#include <QWidget>

#include <mutex>
#include <vector>

class QPlainTextEdit;

namespace tarvex::ui {

class PageHost;

class TrafficLogWindow : public QWidget {
    Q_OBJECT
public:
    TrafficLogWindow(PageHost& host, QWidget* parent = nullptr);
    QString text() const;

private:
    void appendLine(const QString& line);
    void clearText();
    // On this window's thread: the changes the board thread handed over.
    Q_INVOKABLE void takeChanges();

    PageHost& m_host;
    QPlainTextEdit* m_text;
    // Changes made on the board thread, handed over under the mutex (the
    // queued call that announces them carries no data).
    struct Change {
        bool cleared = false;
        QString line;
    };
    std::mutex m_pendingMutex;
    std::vector<Change> m_pending;
    ListenerHandle m_listener;
};

}  // namespace tarvex::ui
