#include "TrafficLogWindow.h"

#include "BoardContext.h"
#include "PageHost.h"
#include "StoreText.h"
#include "TrafficLog.h"
#include "WindowMessages.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex::ui {

TrafficLogWindow::TrafficLogWindow(PageHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(host), m_text(new QPlainTextEdit(this)) {
    setObjectName("frmCorvanComm");
    setWindowTitle(QString::fromLatin1(msg::kTrafficLogCaption));
    m_text->setObjectName("txtCorvanCommunication");
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setMaximumBlockCount(int(TrafficLog::kMaxLines));
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName("cmdClear");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(420, 480);

    TrafficLog& log = host.board().trafficLog();
    for (const std::string& line : log.lines()) m_text->appendPlainText(fromStoreText(line));
    // The log grows on the board thread during a job: the line is copied and
    // handed to this window's thread.
    // The window outlives the board thread and the log (the main window ends
    // both first); a queued call to a deleted window would be dropped anyway.
    m_listener = log.addListener([this](TrafficLog::Change change, const std::string& line) {
        bool first = false;
        {
            const std::lock_guard lock(m_pendingMutex);
            first = m_pending.empty();
            m_pending.push_back(Change{change == TrafficLog::Change::Cleared, fromStoreText(line)});
        }
        if (first) QMetaObject::invokeMethod(this, "takeChanges", Qt::QueuedConnection);
    });
    // The log belongs to the board thread while a job runs: clear it there.
    connect(clear, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { b.trafficLog().clear(); }); });
}

QString TrafficLogWindow::text() const { return m_text->toPlainText(); }

void TrafficLogWindow::appendLine(const QString& line) { m_text->appendPlainText(line); }

void TrafficLogWindow::clearText() { m_text->clear(); }

void TrafficLogWindow::takeChanges() {
    std::vector<Change> changes;
    {
        const std::lock_guard lock(m_pendingMutex);
        changes.swap(m_pending);
    }
    for (const Change& c : changes) {
        if (c.cleared)
            clearText();
        else
            appendLine(c.line);
    }
}

}  // namespace tarvex::ui
