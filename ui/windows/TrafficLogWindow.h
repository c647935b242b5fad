#pragma once
// "Corvan Communication" (frmCorvanComm): the bus-interface traffic log,
// modeless, following the log live, one readable line per frame (time
// stamp, direction, spaced hex, what the frame is). It exists from start-up,
// so it holds the whole log whenever it is first shown; it keeps the log's
// newest lines. Copy, Save As… and Pause beside Clear; while paused the view
// stands still and the lines that come meanwhile are added on resuming.

#include "Listeners.h"

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tarvex::ui {

class PageHost;

class TrafficLogWindow : public QWidget {
    Q_OBJECT
public:
    TrafficLogWindow(PageHost& host, QWidget* parent = nullptr);
    QString text() const;

    // The buttons' actions.
    void copyToClipboard();  // the selection, or everything
    bool saveAs();           // asks for a file; false when cancelled or failed
    void setPaused(bool paused);
    bool paused() const { return m_paused; }

private:
    void appendLine(const QString& line);
    void clearText();

    PageHost& m_host;
    QPlainTextEdit* m_text;
    QPushButton* m_pause = nullptr;
    bool m_paused = false;
    QStringList m_held;  // arrived while paused
    ListenerHandle m_listener;
};

}  // namespace tarvex::ui
