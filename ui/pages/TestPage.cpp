/*
 * Builds the live test page and turns its buttons into board jobs. A press is handled in the
 * window first, where entries are checked and copied; the copies then go into a lambda for
 * runBoardJob(), which works on the BoardContext and touches no widget. The feedback monitor also
 * needs a way back, so monitorJob() collects new lines in a snapshot that showMonitorLines()
 * displays once the job is done. While monitoring runs, Timer2 posts a poll on each free tick. It
 * ends when the "Monitor" button loses the focus to another control.
 */
#include "pages/TestPage.h"

#include "BoardContext.h"
#include "NumberField.h"
#include "PageHost.h"
#include "GeneralMessages.h"
#include "PellamBroadcast.h"
#include "TrafficLine.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace tarvex::ui {

namespace {

QString indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// The position in this list is the number that reaches setAspectButton(), so changing the order
// would put captions on the wrong actions.
constexpr std::array<const char*, kSetAspectButtons> kSetAspectCaptions = {
    "Tarvex SA0", "Tarvex SA1", "Tarvex SA2", "Tarvex SA3", "Tarvex Toggle", "Tarvex 8xSA0", "Tarvex 8xSA1",
};

// LblMatrix(0..19): 0..9 stand beside the ten output boxes, 10 and 11 head
// the two halves, 12..19 stand beside the eight rows of aspect buttons.
constexpr int kMatrixLabels = 20;
constexpr int kAspectRows = 8;
// The row captions below name four aspects each, which fits 32 aspects in 8 rows: 32 / 8 = 4. With
// another kMatrixAspects the captions would no longer match, and a remainder of the division would
// get no button.
constexpr int kAspectsPerRow = kMatrixAspects / kAspectRows;
constexpr int kOutputsHeading = 10;
constexpr int kAspectsHeading = 11;
// Row n of the aspect buttons uses label 12 + n, so the last row, 7, uses label 19, the end of the
// list.
constexpr int kFirstRowLabel = 12;
constexpr std::array<const char*, kMatrixLabels> kMatrixLabelTexts = {
    "address-map output 0", "address-map output 1", "address-map output 2", "address-map output 3",
    "address-map output 4", "address-map output 5", "address-map output 6", "address-map output 7",
    "address-map output 8", "address-map output 9",
    "Tick the outputs to drive", "Press the aspect to set on them",
    "Aspects 0 to 3:", "Aspects 4 to 7:", "Aspects 8 to 11:", "Aspects 12 to 15:",
    "Aspects 16 to 19:", "Aspects 20 to 23:", "Aspects 24 to 27:", "Aspects 28 to 31:",
};
constexpr const char* kMatrixHelp =
    "Each press sends one set-aspect message to every ticked output, lowest output first;\n"
    "with no output ticked nothing is sent. Live only: the board's stored configuration\n"
    "stays as it is.";

// Every value of the Test page travels as one 7-bit payload byte.
constexpr int kPayloadValueMax = 127;
constexpr int kFirstFixedOutputsButton = 5;  // "Tarvex 8xSA0", "Tarvex 8xSA1"

// The order is that of the values in pellamSend(): the loop that builds the boxes and the one that
// reads them use the same index.
constexpr std::array<const char*, 3> kPellamFieldCaptions = {"Command", "Output", "Parameter"};
constexpr std::array<const char*, 3> kMonitorCaptions = {"Clear", "Monitor", "Stop"};

// Carries the result of a monitor job back to the window. The job and the lambda that follows it
// share one snapshot, which lives until both have let go of it.
struct MonitorSnapshot {
    std::vector<std::string> lines;
    bool running = false;
};

}  // namespace

// The group boxes are created without a parent. They get this page as theirs when their columns
// are added to the layout set on it, and are deleted with it.
TestPage::TestPage(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("TestPage"));
    auto* left = new QVBoxLayout;
    left->addWidget(buildSetAspectGroup());
    left->addWidget(buildMatrixGroup());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildBroadcastGroup());
    right->addWidget(buildPellamSendGroup());
    right->addWidget(buildMonitorGroup(), 1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);  // the monitor list takes the room that is left

    // The timer is only prepared here. It starts after a press on "Monitor", once the job has
    // reported that monitoring runs.
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(kTimer2IntervalMs);
    connect(&m_timer2, &QTimer::timeout, this, &TestPage::timer2Tick);
}

TestPage::~TestPage() {
    // The window's board goes before its pages: a focus change while the
    // page is taken down must not post a job any more.
    if (m_monitorButton) m_monitorButton->removeEventFilter(this);
}

QWidget* TestPage::buildSetAspectGroup() {
    auto* group = new QGroupBox(tr("Tarvex set aspect"));
    auto* column = new QVBoxLayout(group);
    auto* outputRow = new QHBoxLayout;
    auto* caption = new QLabel(tr("Address-map output:"));
    m_output = new QLineEdit(QStringLiteral("0"));
    m_output->setObjectName(QStringLiteral("TextTarvexSendAspectOutput"));
    m_output->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    // The pointer is not kept because the NumberInput is a child of the box: refuseUnsendable()
    // finds it there, and it is deleted together with the box.
    new NumberInput(m_output, 0, kPayloadValueMax);
    caption->setBuddy(m_output);
    outputRow->addWidget(caption);
    outputRow->addWidget(m_output);
    outputRow->addStretch(1);
    column->addLayout(outputRow);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < kSetAspectButtons; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kSetAspectCaptions[std::size_t(i)]));
        b->setObjectName(indexed("CommandTarvexSetAspect", i));
        // i is captured by value, so each button keeps its own number after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] { setAspectPressed(i); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return group;
}

QWidget* TestPage::buildMatrixGroup() {
    auto* group = new QGroupBox(tr("Output matrix"));
    group->setToolTip(QString::fromLatin1(kMatrixHelp));
    std::array<QLabel*, kMatrixLabels> labels{};
    for (int i = 0; i < kMatrixLabels; ++i) {
        labels[std::size_t(i)] = new QLabel(QString::fromLatin1(kMatrixLabelTexts[std::size_t(i)]));
        labels[std::size_t(i)]->setObjectName(indexed("LblMatrix", i));
    }
    // font() gives a copy, so the bold version has to be set on both headings explicitly.
    QFont heading = labels[kOutputsHeading]->font();
    heading.setBold(true);
    labels[kOutputsHeading]->setFont(heading);
    labels[kAspectsHeading]->setFont(heading);

    auto* outputs = new QGridLayout;
    outputs->addWidget(labels[kOutputsHeading], 0, 0, 1, 2);
    // Output i sits in grid row i + 1, below the heading, with its tick box in column 0 and its
    // label in column 1.
    for (int i = 0; i < kMatrixOutputs; ++i) {
        auto* box = new QCheckBox(QStringLiteral("MB%1").arg(i));
        box->setObjectName(indexed("ChkMatrix", i));
        m_matrix[std::size_t(i)] = box;
        outputs->addWidget(box, i + 1, 0);
        outputs->addWidget(labels[std::size_t(i)], i + 1, 1);
    }
    outputs->setRowStretch(kMatrixOutputs + 1, 1);

    auto* aspects = new QGridLayout;
    aspects->addWidget(labels[kAspectsHeading], 0, 0, 1, kAspectsPerRow + 1);
    for (int row = 0; row < kAspectRows; ++row) {
        aspects->addWidget(labels[std::size_t(kFirstRowLabel + row)], row + 1, 0);
        for (int col = 0; col < kAspectsPerRow; ++col) {
            // Aspects are numbered row by row: row 2, column 3 gives 2 * 4 + 3 = 11, so "MB-11"
            // ends the row labelled "Aspects 8 to 11:". The same number goes to the board.
            const int k = row * kAspectsPerRow + col;
            auto* b = new QPushButton(QStringLiteral("MB-%1").arg(k));
            b->setObjectName(indexed("CmdSetMatrix", k));
            connect(b, &QPushButton::clicked, this, [this, k] { matrixPressed(k); });
            aspects->addWidget(b, row + 1, col + 1);
        }
    }
    aspects->setRowStretch(kAspectRows + 1, 1);

    auto* row = new QHBoxLayout(group);
    row->addLayout(outputs);
    row->addSpacing(fontMetrics().height());
    row->addLayout(aspects);
    row->addStretch(1);
    return group;
}

QWidget* TestPage::buildBroadcastGroup() {
    auto* group = new QGroupBox(tr("Pellam broadcasts"));
    auto* grid = new QGridLayout(group);
    // One row per kind of message: Clear All, Lamp Test, Reset.
    int row = -1;
    int col = 0;
    const PellamBroadcastButton* previous = nullptr;
    for (const PellamBroadcastButton& button : kPellamBroadcastButtons) {
        // A new row starts whenever the kind differs from that of the button before. The table
        // must therefore keep buttons of one kind together; a kind that came up again later would
        // get a second row.
        if (!previous || previous->kind != button.kind) {
            ++row;
            col = 0;
        }
        previous = &button;
        auto* b = new QPushButton(QString::fromLatin1(button.caption));
        b->setObjectName(indexed(button.name, button.index));
        // The reference is to an entry of the table and not to a loop copy, so it still holds when
        // the button is pressed and when the job runs later.
        connect(b, &QPushButton::clicked, this, [this, &button] { broadcastPressed(button); });
        grid->addWidget(b, row, col++);
    }
    return group;
}

QWidget* TestPage::buildPellamSendGroup() {
    auto* group = new QGroupBox(tr("PellamSend"));
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kPellamFieldCaptions[std::size_t(i)]));
        caption->setObjectName(indexed("LabelPellamParameter", i));
        auto* field = new QLineEdit(QStringLiteral("0"));
        field->setObjectName(indexed("TextPellamParameter", i));
        field->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
        (new NumberInput(field, 0, kPayloadValueMax))->setCaption(
            QStringLiteral("PellamSend %1").arg(QString::fromLatin1(kPellamFieldCaptions[std::size_t(i)])));
        caption->setBuddy(field);
        // Kept by position, so that pellamSendPressed() can read command, output and parameter in
        // that order.
        m_pellamFields[std::size_t(i)] = field;
        grid->addWidget(caption, 0, i);
        grid->addWidget(field, 1, i);
    }
    auto* send = new QPushButton(QStringLiteral("PellamSend"));
    send->setObjectName(QStringLiteral("CommandSendPellam"));
    // The fourth caption heads the button's column: the three values go out as one message.
    auto* sendCaption = new QLabel(QStringLiteral("Message"));
    sendCaption->setObjectName(indexed("LabelPellamParameter", 3));
    sendCaption->setBuddy(send);
    grid->addWidget(sendCaption, 0, 3);
    connect(send, &QPushButton::clicked, this, &TestPage::pellamSendPressed);
    grid->addWidget(send, 1, 3);
    // Column 4 is empty and takes the spare width, which keeps the boxes and the button together
    // on the left.
    grid->setColumnStretch(4, 1);
    return group;
}

QWidget* TestPage::buildMonitorGroup() {
    auto* group = new QGroupBox(tr("Feedback monitor"));
    auto* column = new QVBoxLayout(group);
    m_monitorText = new QPlainTextEdit;
    m_monitorText->setObjectName(QStringLiteral("textFBM"));
    m_monitorText->setReadOnly(true);
    // Beyond this number of lines the text widget drops its oldest ones, so a long monitoring
    // session does not make it grow without end.
    m_monitorText->setMaximumBlockCount(int(FeedbackMonitor::kDefaultMaxLines));
    m_monitorText->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(m_monitorText, 1);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kMonitorCaptions[std::size_t(i)]));
        b->setObjectName(indexed("CommandFBM", i));
        buttons->addWidget(b);
        // The last argument has the old text removed before the lines fetched by this job are
        // added, so a line that arrives after the clearing is still shown.
        if (i == 0)
            connect(b, &QPushButton::clicked, this,
                    [this] { monitorJob([](FeedbackMonitor& m) { m.clear(); }, {}, true); });
        if (i == 1) {
            m_monitorButton = b;
            // The page has to see this button lose the focus, since that is what ends monitoring.
            b->installEventFilter(this);
            // The timer is started in the follow-up and not at the click, because m_monitorRunning
            // is up to date only after the job has run. A timer that is already active is left
            // alone; starting it again would put off its next tick.
            connect(b, &QPushButton::clicked, this, [this] {
                monitorJob([](FeedbackMonitor& m) { m.monitorClicked(); }, [this] {
                    if (m_monitorRunning && !m_timer2.isActive()) m_timer2.start();
                });
            });
        }
        // "Stop" has no action of its own: taking the focus from "Monitor" stops it.
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return group;
}

// Returns true when something must not be sent, so the callers leave on true. It stops at the
// first bad box, which keeps it to one message per press. A box without a NumberInput is passed
// over.
bool TestPage::refuseUnsendable(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* field : fields) {
        auto* input = field->findChild<NumberInput*>(QString(), Qt::FindDirectChildrenOnly);
        // A number outside 0..127 is refused below, with the message the
        // command line gives too.
        const QString why = input ? input->refusal(field->text(), false) : QString();
        if (why.isEmpty()) continue;
        input->notify(why);
        m_host.prompts().inform((why + QStringLiteral(" Nothing was sent.")).toStdString(), PromptIcon::Exclamation);
        return true;
    }
    return false;
}

void TestPage::setAspectPressed(int index) {
    // The eight-output buttons do not read the output box.
    if (index < kFirstFixedOutputsButton && refuseUnsendable({m_output})) return;
    // Copied here because the job runs on the board thread, where the box must not be read. The
    // text goes along for every button, also for those that make no use of it.
    const std::string output = m_output->text().trimmed().toStdString();
    m_host.runBoardJob([index, output](BoardContext& board) {
        // This has to come before setAspectButton(), which is given only the button number and no
        // output.
        board.live.state().textTarvexSendAspectOutput = output;
        board.live.setAspectButton(index);
    });
}

// The ticks are taken at the moment of the press, so changing a box while the job is waiting does
// not alter what is sent. With nothing ticked the job is posted all the same.
void TestPage::matrixPressed(int aspect) {
    std::array<bool, kMatrixOutputs> ticked{};
    for (int i = 0; i < kMatrixOutputs; ++i) ticked[std::size_t(i)] = m_matrix[std::size_t(i)]->isChecked();
    m_host.runBoardJob([aspect, ticked](BoardContext& board) {
        board.live.state().chkMatrix = ticked;
        board.live.setMatrixButton(aspect);
    });
}

void TestPage::broadcastPressed(const PellamBroadcastButton& button) {
    m_host.runBoardJob([&button](BoardContext& board) { pellamBroadcast(board.link, button); });
}

void TestPage::pellamSendPressed() {
    // All three boxes are checked before anything is posted, so a bad parameter also holds back a
    // good command and output.
    if (refuseUnsendable({m_pellamFields[0], m_pellamFields[1], m_pellamFields[2]})) return;
    std::array<std::string, 3> texts;
    for (int i = 0; i < 3; ++i) texts[std::size_t(i)] = m_pellamFields[std::size_t(i)]->text().toStdString();
    m_host.runBoardJob([texts](BoardContext& board) { pellamSend(board.link, texts[0], texts[1], texts[2]); });
}

// Runs one action on the feedback monitor and brings the new lines to the window. The first lambda
// is the board job and fills the snapshot; the second shows it and then calls after, if there is
// one. Anything that changes the monitor should go through here, or its lines and running state
// reach the page only with the next such job.
void TestPage::monitorJob(std::function<void(FeedbackMonitor&)> action, std::function<void()> after, bool cleared) {
    auto snapshot = std::make_shared<MonitorSnapshot>();
    m_host.runBoardJob(
        [this, action = std::move(action), snapshot](BoardContext& board) {
            action(board.monitor);
            // The new lines are copied here, on the board thread, so that the
            // window never reads the monitor while a later job may change it.
            NewLines fresh = board.monitor.linesSince(m_monitorCursor);
            // The cursor marks how far the lines have been fetched, so the next job goes on from
            // here and does not bring the same lines again.
            m_monitorCursor = fresh.cursor;
            snapshot->lines = std::move(fresh.lines);
            snapshot->running = board.monitor.running();
        },
        [this, snapshot, cleared, after = std::move(after)] {
            // The display comes first because it stores m_monitorRunning, which the follow-up of
            // the "Monitor" button tests.
            showMonitorLines(snapshot->lines, snapshot->running, cleared);
            if (after) after();
        });
}

void TestPage::showMonitorLines(const std::vector<std::string>& lines, bool running, bool cleared) {
    // Must come before the loop, or the lines of this job would be wiped as well.
    if (cleared) m_monitorText->clear();
    // Reply lines carry the time they were shown, as tarvexctl's monitor prints them.
    for (const std::string& line : lines) {
        // The start and stop notices are recognised by their exact text and go out without a time;
        // every other line counts as a reply.
        const bool reply = line != genmsg::kStartMonitoring && line != genmsg::kMonitoringStopped;
        m_monitorText->appendPlainText(QString::fromStdString(reply ? localTimeStamp() + ' ' + line : line));
    }
    // The newest line stays in view.
    m_monitorText->moveCursor(QTextCursor::End);
    m_monitorText->ensureCursorVisible();
    m_monitorRunning = running;
    // Covers every way in which monitoring can end: whichever job finds the monitor stopped also
    // ends the polling.
    if (!running) m_timer2.stop();
}

void TestPage::timer2Tick() {
    // A tick that finds the monitor stopped, the last poll unfinished or the board busy is dropped
    // and not made up for; the next one tries again. Without this, polls would pile up behind a
    // slow job.
    if (!m_monitorRunning || m_pollPending || m_host.boardBusy()) return;
    // Set before the job is posted and cleared only in its follow-up, so at most one poll is under
    // way at a time.
    m_pollPending = true;
    monitorJob([](FeedbackMonitor& m) { m.tick(); }, [this] { m_pollPending = false; });
}

void TestPage::monitorLostFocus() {
    // Stopped at once and not only when the job reports back, so that no further poll is posted in
    // the meantime.
    m_timer2.stop();
    monitorJob([](FeedbackMonitor& m) { m.monitorLostFocus(); });
}

// Only watches: the event goes on to the button, which still has to redraw itself without the
// focus. Moving on with Tab ends monitoring just as a click on another control does.
bool TestPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_monitorButton && event->type() == QEvent::FocusOut) {
        // Focus that leaves the whole window (another program, a message box
        // of this one) is no click on another control: monitoring goes on.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) monitorLostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvex::ui
