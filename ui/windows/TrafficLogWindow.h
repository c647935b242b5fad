#pragma once
// "Corvan Communication" (frmCorvanComm): the bus-interface traffic log,
// modeless, following the log live. It exists from start-up, so it holds the
// whole log whenever it is first shown; it keeps the log's newest lines.

#include "Listeners.h"

#include <QWidget>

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

    PageHost& m_host;
    QPlainTextEdit* m_text;
    ListenerHandle m_listener;
};

}  // namespace tarvex::ui
