#pragma once
// The "Test" tab: live set-aspect buttons and the output matrix, the Pellam
// broadcasts, and the feedback monitor. Every press becomes one board job, so
// a press during another job waits for its turn; the monitor's polls are jobs
// too, posted by Timer2 only while the board is idle and one at a time.

#include "FeedbackMonitor.h"
#include "LiveControl.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvex {
struct PellamBroadcastButton;
}

namespace tarvex::ui {

class PageHost;

class TestPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimer2IntervalMs = 100;

    explicit TestPage(PageHost& host, QWidget* parent = nullptr);
    ~TestPage() override;

    // Timer2, exposed so that tests and the window can see whether it runs.
    const QTimer& timer2() const { return m_timer2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSetAspectGroup();
    QWidget* buildMatrixGroup();
    QWidget* buildBroadcastGroup();
    QWidget* buildPellamSendGroup();
    QWidget* buildMonitorGroup();

    void setAspectPressed(int index);
    void matrixPressed(int aspect);
    void broadcastPressed(const PellamBroadcastButton& button);
    void pellamSendPressed();
    // A field whose text is no whole number is named, with the
    // reason, and nothing is sent: true then.
    bool refuseUnsendable(std::initializer_list<QLineEdit*> fields);

    // One monitor action as a board job; the list catches up afterwards
    // (emptied first when the action cleared the monitor).
    void monitorJob(std::function<void(FeedbackMonitor&)> action, std::function<void()> after = {},
                    bool cleared = false);
    void showMonitorLines(const std::vector<std::string>& lines, bool running, bool cleared);
    void timer2Tick();
    void monitorLostFocus();

    PageHost& m_host;
    QLineEdit* m_output = nullptr;
    std::array<QCheckBox*, kMatrixOutputs> m_matrix{};
    std::array<QLineEdit*, 3> m_pellamFields{};
    QPlainTextEdit* m_monitorText = nullptr;
    QPushButton* m_monitorButton = nullptr;

    QTimer m_timer2;
    bool m_monitorRunning = false;  // as the last finished monitor job left it
    bool m_pollPending = false;     // a poll is queued or running: never a second one
    // The monitor's line count that the list widget will have reached once
    // every finished monitor job has been shown. Read and written by the
    // monitor jobs only, which run one at a time and are shown in order.
    std::size_t m_monitorCursor = 0;
};

}  // namespace tarvex::ui
