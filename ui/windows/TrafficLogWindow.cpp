/*
 * Shows the traffic log as live text and lets the user copy, save, pause and clear it. The
 * constructor copies the lines the log already holds and then registers a listener, which posts
 * each change to the window's thread, where appendLine() or clearText() applies it. While m_paused
 * is set, new lines collect in m_held, and resuming moves them to the view in order. The view and
 * the held lines are both capped at the log's own maximum.
 */
#include "TrafficLogWindow.h"

#include "BoardContext.h"
#include "PageHost.h"
#include "StoreText.h"
#include "TrafficLog.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {
constexpr const char* kLogFileFilter = "Traffic log|*.txt";
}

TrafficLogWindow::TrafficLogWindow(PageHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(host), m_text(new QPlainTextEdit(this)) {
    setObjectName("frmCorvanComm");
    setWindowTitle(QString::fromLatin1(msg::kTrafficLogCaption));
    m_text->setObjectName("txtCorvanCommunication");
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Each log line is one text block, so past the limit the view drops its oldest lines by
    // itself.
    m_text->setMaximumBlockCount(int(TrafficLog::kMaxLines));
    auto* copy = new QPushButton(tr("Cop&y"), this);
    copy->setObjectName("cmdCopy");
    copy->setToolTip(tr("Copy the selected lines, or the whole log"));
    auto* save = new QPushButton(tr("Sav&e As…"), this);
    save->setObjectName("cmdSaveAs");
    m_pause = new QPushButton(tr("&Pause"), this);
    m_pause->setObjectName("cmdPause");
    m_pause->setCheckable(true);
    m_pause->setToolTip(tr("Hold the view still; the frames that come meanwhile follow on resuming"));
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName("cmdClear");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(m_pause);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(640, 480);

    TrafficLog& log = host.board().trafficLog();
    for (const std::string& line : log.readableLines()) m_text->appendPlainText(QString::fromStdString(line));
    // The log grows on the board thread during a job: the line is copied and
    // handed to this window's thread.
    // The window outlives the board thread and the log (the main window ends
    // both first); a queued call to a deleted window would be dropped anyway.
    // The readable lines are UTF-8 (the arrows); the data in them is hex.
    m_listener = log.addListener([this](TrafficLog::Change change, const std::string& line) {
        const QString text = QString::fromStdString(line);
        // Queued calls run in the order they were posted, so a line logged after a clear also
        // appears after it.
        QMetaObject::invokeMethod(
            this,
            [this, change, text] {
                if (change == TrafficLog::Change::Cleared)
                    clearText();
                else
                    appendLine(text);
            },
            Qt::QueuedConnection);
    });
    // The log belongs to the board thread while a job runs: clear it there.
    connect(clear, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { b.trafficLog().clear(); }); });
    connect(copy, &QPushButton::clicked, this, &TrafficLogWindow::copyToClipboard);
    connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
    connect(m_pause, &QPushButton::toggled, this, &TrafficLogWindow::setPaused);
}

// Reads the view alone: lines held during a pause are missing here, and so from a whole-log copy
// and from a saved file.
QString TrafficLogWindow::text() const { return m_text->toPlainText(); }

void TrafficLogWindow::appendLine(const QString& line) {
    if (!m_paused) {
        m_text->appendPlainText(line);
        return;
    }
    m_held.append(line);
    // Drops the oldest held line once the limit is passed. The view would discard it on resuming
    // anyway, and a long pause cannot grow the list without bound.
    if (m_held.size() > int(TrafficLog::kMaxLines)) m_held.removeFirst();
}

// The held lines go too, even during a pause; otherwise resuming would bring back lines from
// before the clear.
void TrafficLogWindow::clearText() {
    m_text->clear();
    m_held.clear();
}

void TrafficLogWindow::setPaused(bool paused) {
    // This check also ends the recursion through the button. setPaused(true) called from code sets
    // m_paused, then setChecked() raises toggled, and the nested call returns here. m_paused must
    // therefore be set before the button is touched.
    if (paused == m_paused) return;
    m_paused = paused;
    if (m_pause->isChecked() != paused) m_pause->setChecked(paused);
    m_pause->setText(paused ? tr("&Resume") : tr("&Pause"));
    if (!paused) {
        for (const QString& line : std::as_const(m_held)) m_text->appendPlainText(line);
        m_held.clear();
    }
}

void TrafficLogWindow::copyToClipboard() {
    QString selected = m_text->textCursor().selectedText();
    // A selection across lines holds U+2029 between them.
    QApplication::clipboard()->setText(selected.isEmpty() ? text() : selected.replace(QChar(0x2029), QLatin1Char('\n')));
}

bool TrafficLogWindow::saveAs() {
    // An empty path means that no file was chosen, so it returns without a message.
    const std::string path = m_host.prompts().chooseSavePath(kLogFileFilter, "traffic-log.txt");
    if (path.empty()) return false;
    QSaveFile file(QString::fromStdString(path));
    const QByteArray bytes = (text() + QLatin1Char('\n')).toUtf8();
    // QSaveFile replaces the target in commit(), so a failure before that leaves an existing file
    // intact. The size is compared in bytes because an arrow is one character but several bytes in
    // UTF-8.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_host.prompts().inform("Could not save the traffic log to " + path + ": " + file.errorString().toStdString(),
                                PromptIcon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace tarvex::ui
