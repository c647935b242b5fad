#include "PortFollower.h"

#include "BoardWorker.h"
#include "LinkSetup.h"
#include "MainWindow.h"
#include "SerialPortSource.h"
#include "StoreText.h"
#include "WindowMessages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>

namespace tarvex::ui {

namespace {

std::vector<SerialPortWatcher::Folder> watchedFolders(const std::vector<std::string>& folders) {
    if (folders.empty()) return SerialPortWatcher::systemFolders();
    std::vector<SerialPortWatcher::Folder> out;
    for (const auto& f : folders) out.push_back({f, {}});
    return out;
}

}  // namespace

PortListView PortListView::of(const LinkSetup& setup) {
    PortListView v;
    for (const PortEntry& e : setup.ports()) v.entries.push_back({e.label, e.description});
    v.open = setup.portOpen();
    if (const auto& chosen = setup.chosenPort(); chosen && v.open) {
        v.chosenLabel = chosen->label;
        v.chosenPath = chosen->path;
    }
    return v;
}

void PortFollower::show(const PortListView& view) {
    QComboBox* combo = m_window.m_comboPort;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& e : view.entries) {
        combo->addItem(fromStoreText(e.label));
        if (!e.description.empty())
            combo->setItemData(combo->count() - 1, fromStoreText(e.description), Qt::ToolTipRole);
    }
    // A refilled list has nothing chosen: no port opens by itself.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    if (view.open) {
        const int i = combo->findText(fromStoreText(view.chosenLabel));
        if (i >= 0)
            combo->setCurrentIndex(i);
        else
            combo->setEditText(fromStoreText(view.chosenPath));
    }
}

PortFollower::PortFollower(MainWindow& window, const std::vector<std::string>& folders, bool scanOnBoardThread)
    : QObject(&window), m_window(window),
      m_watcher(std::make_unique<SerialPortWatcher>(watchedFolders(folders))) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, [this] { follow(true); });
    if (m_watcher->active()) {
        m_notifier = new QSocketNotifier(m_watcher->fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            if (!m_watcher->takeChanges()) return;
            m_dirty = true;
            m_settle->start();
        });
    }
    m_timer = new QTimer(this);
    m_timer->setObjectName("TimerPorts");
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &PortFollower::tick);
    fill(scanOnBoardThread);
    m_timer->start();
}

PortFollower::~PortFollower() = default;

bool PortFollower::watching() const { return m_watcher->active(); }

void PortFollower::stopTicks() {
    m_timer->stop();
    m_settle->stop();
}

void PortFollower::startTicks() { m_timer->start(); }

void PortFollower::selectWhenListed(const std::string& name) {
    m_wanted = name;
    if (m_listed) selectWanted();
}

// The board's first job: the window shows meanwhile, and a --port job posted
// after this one finds the list filled.
void PortFollower::fill(bool onBoardThread) {
    if (!onBoardThread) {
        // Nothing of the system's to scan (the simulated board alone): at once.
        m_window.board().setup.refreshPortList();
        m_listed = true;
        show(PortListView::of(m_window.board().setup));
        return;
    }
    auto view = std::make_shared<PortListView>();
    BoardContext* b = m_window.m_board.get();
    m_window.m_worker->post(
        JobKind::Background,
        [b, view] {
            b->setup.refreshPortList();
            *view = PortListView::of(b->setup);
        },
        [this, view] {
            m_listed = true;
            show(*view);
            emit listFilled();
            selectWanted();
        });
}

void PortFollower::tick() {
    if (!m_watcher->active() && ++m_ticksSincePoll >= kPollTicks) {
        m_ticksSincePoll = 0;
        m_dirty = true;
    }
    // The setup is the running job's; nothing to look after without a
    // chosen port: no job at all.
    if (m_window.anyBoardJob() || (!m_dirty && !m_window.board().setup.chosenPort())) return;
    follow(m_dirty);
}

void PortFollower::follow(bool relist) {
    // Never behind the user's work: the next tick comes soon enough.
    if (!m_listed || m_window.anyBoardJob()) return;
    m_dirty = false;
    struct Result {
        bool listChanged = false;
        bool lost = false;
        bool reopened = false;
        std::string path;
        PortListView view;
    };
    auto result = std::make_shared<Result>();
    // Not through post(): this job redraws only the port list, so that a
    // value being typed in the top strip is not drawn over.
    m_window.m_worker->post(
        JobKind::Background,
        [result, relist, b = m_window.m_board.get()] {
            // A lost port is looked for in a fresh list on every tick.
            const bool lost = b->setup.chosenPortLost();
            if (relist || lost) result->listChanged = b->setup.followPortList().any();
            if (lost) result->reopened = b->setup.reopenReturnedPort();
            result->lost = b->setup.chosenPortLost();
            if (b->setup.chosenPort()) result->path = b->setup.chosenPort()->path;
            result->view = PortListView::of(b->setup);
        },
        [this, result] {
            if (result->lost || result->reopened) m_window.refreshBoardState();  // another port: the image is gone
            if (result->listChanged || result->reopened || (result->lost && !m_lostShown)) {
                // A path being typed into the list stays.
                QLineEdit* edit = m_window.m_comboPort->lineEdit();
                const bool typing = edit->hasFocus() && edit->isModified();
                const QString typed = edit->text();
                show(result->view);
                if (typing) edit->setText(typed);
            }
            QLabel* state = m_window.m_portState;
            if (result->lost && !m_lostShown) {
                m_lostShown = true;
                state->setText(QString::fromLatin1(msg::kPortWentAway));
                state->setToolTip(fromStoreText(result->path));
            } else if (result->reopened) {
                m_lostShown = false;
                state->setText(QString::fromLatin1(msg::kPortOpenedAgain));
                state->setToolTip(fromStoreText(result->path));
            }
            if (result->listChanged) {
                emit listChanged();
                selectWanted();
            }
        });
}

// The remembered port, once it is listed; a port chosen meanwhile wins.
// Looked up in a job: the list belongs to the board thread while jobs run.
void PortFollower::selectWanted() {
    if (m_wanted.empty()) return;
    struct Result {
        bool settled = false;  // chosen now, or another port was chosen before
        PortListView view;
    };
    auto result = std::make_shared<Result>();
    const std::string wanted = m_wanted;
    m_window.runBoardJob(
        [wanted, result](BoardContext& b) {
            const auto& ports = b.setup.ports();
            if (b.setup.chosenPort()) {
                result->settled = true;
            } else {
                for (std::size_t i = 0; i < ports.size(); ++i) {
                    const PortEntry& e = ports[i];
                    if (e.path != wanted && e.label != wanted && e.stableName != wanted) continue;
                    b.setup.choosePort(int(i));
                    result->settled = true;
                    break;
                }
            }
            result->view = PortListView::of(b.setup);
        },
        [this, result, wanted] {
            if (result->settled && m_wanted == wanted) m_wanted.clear();
            show(result->view);
        });
}

}  // namespace tarvex::ui
