#include "MainWindow.h"

#include "AddressAllocation.h"
#include "BoardImageMessages.h"
#include "BoardWorker.h"
#include "ConfigurationFile.h"
#include "ContentScrollArea.h"
#include "ExpertMode.h"
#include "LinkMessages.h"
#include "FileMessages.h"
#include "MainMenu.h"
#include "NumberField.h"
#include "NumberingBase.h"
#include "PortFollower.h"
#include "SerialPortSource.h"
#include "SimulatedBoardPort.h"
#include "SimulatedLayout.h"
#include "StartPort.h"
#include "StandardDeviceFile.h"
#include "StoreText.h"
#include "WindowMessages.h"
#include "WriteChanges.h"
#include "pages/DeviceConfigPage.h"
#include "pages/EventControlPage.h"
#include "pages/GeneralPage.h"
#include "pages/PinConfigPages.h"
#include "pages/TestPage.h"
#include "windows/LayoutWindow.h"
#include "windows/PinOverviewWindow.h"
#include "windows/TrafficLogWindow.h"
#include "windows/VerificationWindow.h"
#include "windows/ComparisonWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex::ui {

namespace {

// The busy strip appears only for jobs that take longer than this, so that
// one short transaction does not make the window flicker.
constexpr int kBusyDelayMs = 150;
constexpr int kProgressPollMs = 50;

QString q(const std::string& s) { return fromStoreText(s); }

// Input that changes something: held back while user work runs. A focus
// change is held back too, since leaving a box commits it.
bool isHeldBackEvent(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}

// What the busy strip counts as one input.
bool countsAsInput(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::KeyPress ||
           t == QEvent::Wheel || t == QEvent::Shortcut || t == QEvent::ContextMenu;
}

// Typing that stays in its box while user work runs: printable text and
// the keys that move within the box, without Ctrl or Alt.
bool isTypingKey(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}

bool isInputEvent(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

}  // namespace

MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), m_options(std::move(options)), m_dialogs(this) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromLatin1(msg::kWindowCaption));
    m_windowPrompts = std::make_unique<WindowPrompts>(m_options.prompts ? *m_options.prompts : m_dialogs);
    m_prompts = m_windowPrompts.get();
    m_windowPrompts->chosen = [this](const std::string& kind, const std::string& path, bool) { fileChosen(kind, path); };
    // Read from the top strip's controls, which only this thread touches.
    m_windowPrompts->silenceHint = [this] {
        int rate = 0;
        for (int i = 0; i < 3; ++i)
            if (m_optionBitRate[i] && m_optionBitRate[i]->isChecked()) rate = kBitRates[std::size_t(i)].baud;
        return "Hint: no board answered. Check the module address (now " + m_address->text().toStdString() +
               "), the bit rate (now " + std::to_string(rate) +
               ", double-click \"Port:\" to change it) and, if the board is reached through a Corvan bus "
               "interface, \"Use Corvan Tunneling\".";
    };
    if (m_options.rememberSettings) readSettings();
    m_boardPrompts = std::make_unique<GuiThreadPrompts>(*m_prompts, this);
    m_board = std::make_unique<BoardContext>(m_clock, *m_boardPrompts, m_progress);
    m_worker = std::make_unique<BoardWorker>();
    m_worker->setQuestionRelay(m_boardPrompts->relay());
    m_worker->setBeforeDispatch([this](JobKind) { beforeDispatch(); });
    // What was not drawn while a job had the board, once it handed it back.
    connect(m_worker.get(), &BoardWorker::jobDone, this, [this] {
        if (m_boardViewsStale && boardReachable()) refreshBoardViews();
    });
    connect(m_worker.get(), &BoardWorker::busyChanged, this, [this](bool busy) {
        if (busy || !m_closeWhenIdle) return;
        if (m_saveWhenIdle) {
            // "Save" was answered while the job ran; the file dialog now.
            m_saveWhenIdle = false;
            m_closeWhenIdle = false;
            if (!saveForClose()) {
                m_closeConfirmed = false;  // the window stays, with its changes
                m_closing = false;
                m_boardPrompts->resume();
                m_timer1->start();
                if (m_portFollower) m_portFollower->startTicks();
                return;
            }
        }
        close();
    });

    auto* central = new QWidget(this);
    central->setObjectName("centralWidget");
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(4, 4, 4, 4);
    centralLayout->setSpacing(2);
    // The strip and the pages scroll when the screen is smaller than they
    // are; the busy strip with Cancel stays in view below them.
    auto* scroll = new ContentScrollArea(central);
    scroll->setObjectName("contentScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_content->setObjectName("content");
    auto* contentLayout = new ContentLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    buildTopStrip(m_content);
    buildTabs(m_content);
    scroll->setWidget(m_content);
    centralLayout->addWidget(scroll, 1);
    buildBusyStrip(central);
    setCentralWidget(central);
    // The number boxes say here what they refused or changed: a line in the
    // busy strip's room, which is kept anyway, so the window grows no taller.
    auto* statusLine = new QStatusBar(m_busyStrip);
    statusLine->setObjectName("StatusLine");
    statusLine->setSizeGripEnabled(false);
    m_busyStrip->layout()->addWidget(statusLine);
    static_cast<QHBoxLayout*>(m_busyStrip->layout())->setStretchFactor(statusLine, 1);

    m_trafficLog = new TrafficLogWindow(*this, this);
    m_verification = new VerificationWindow(this);
    m_comparison = new ComparisonWindow(*m_prompts, this);
    m_board->safetyCopies.settings.folder = m_options.safetyCopyFolder;
    m_overview = new PinOverviewWindow(*this, this);

    createPages();
    wireTopStrip();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(OperationScheduler::kTickInterval);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::timer1Tick);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressPollMs);
    connect(m_progressTimer, &QTimer::timeout, this, &MainWindow::pollProgress);
    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(kBusyDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] { showBusyStrip(true); });
    qApp->installEventFilter(this);

    startUp(m_options);
    restoreRememberedLink();
    m_history.reset(store());
    refreshHistoryControls();
    m_timer1->start();
    // Before the first size: the menu bar's height counts.
    m_menu = new MainMenu(*this);
    // Pages from anywhere, not only from inside the tab bar.
    const auto pageKey = [this](QKeySequence keys, int delta) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, delta] { changePage(delta); });
    };
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_Tab), +1);
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), +1);
    pageKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    pageKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    // As large as the content asks for, within the screen's free area less a
    // frame; on a smaller screen the content scrolls. Counted from the parts,
    // once the content's layouts have taken in the pages (they came after
    // them, and a scroll area's own hint is capped).
    ensurePolished();  // the style's sizes, as the first show will have them
    for (QWidget* w : m_content->findChildren<QWidget*>()) {
        w->updateGeometry();
        if (w->layout()) w->layout()->invalidate();
    }
    m_content->layout()->invalidate();
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    QSize wanted = m_content->sizeHint().expandedTo(m_content->minimumSizeHint()) +
                   QSize(margins.left() + margins.right(), margins.top() + margins.bottom() +
                                                               centralWidget()->layout()->spacing() +
                                                               m_busyStrip->minimumHeight());
    // The menu bar; the status line sits in the busy strip, counted above.
    if (const QWidget* bar = menuWidget()) wanted.rheight() += bar->sizeHint().height();
    // Room for what the data widens later (instruction and device names,
    // board texts): a tenth more width, where the screen has it.
    wanted.rwidth() += wanted.width() / 10;
    const QRect free = screen()->availableGeometry();
    resize(wanted.boundedTo(QSize(free.width() - ContentScrollArea::kBorderAllowance,
                                  free.height() - ContentScrollArea::kTitleBarAllowance)));
    if (m_remembered) {
        if (!m_remembered->geometry.isEmpty()) restoreGeometry(m_remembered->geometry);
        if (m_remembered->page >= 0 && m_remembered->page < TestTab) m_tabs->setCurrentIndex(m_remembered->page);
    }
}

// The tear-down, in this order: the timers stop (nothing new is posted),
// the queue and the held-back input are dropped, the running job is
// cancelled (a question it asks gets the refusing answer) and the worker
// stops with its thread, then the pages and windows go, then the members.
MainWindow::~MainWindow() {
    m_closing = true;
    m_destroying = true;
    qApp->removeEventFilter(this);
    stopTimers();
    m_heldBack.clear();
    m_worker->dropQueued();
    m_progress.requestCancel();
    m_boardPrompts->shutDown();
    m_worker->shutDown();
    // The board thread has ended: the link settings are this thread's now.
    writeSettings();
    // A box that loses the focus now still commits: with m_closing set, that
    // reaches no redraw and no job.
    delete std::exchange(m_overview, nullptr);
    delete std::exchange(m_trafficLog, nullptr);
    delete std::exchange(m_verification, nullptr);
    delete std::exchange(m_layout, nullptr);
    delete std::exchange(m_comparison, nullptr);
    delete takeCentralWidget();
}

// ------------------------------------------------------------------ remembered settings

void MainWindow::readSettings() {
    m_settings = std::make_unique<WindowSettings>(QString::fromStdString(m_options.settingsFile));
    m_remembered = m_settings->read();
    if (!m_remembered) return;  // a first start: as without settings
    const RememberedState& r = *m_remembered;
    m_moduleGiven = m_options.module >= 0;
    // The command line wins over what is remembered.
    if (m_options.port.empty() && !r.port.empty()) {
        m_options.port = r.port;
        m_portRemembered = true;
    }
    if (m_options.baud == 0 && r.bitRate >= 0 && r.bitRate < int(kBitRates.size()))
        m_options.baud = kBitRates[std::size_t(r.bitRate)].baud;
    // The start port opens while numbering starts at 1; the remembered
    // base and, under it, the address follow in restoreRememberedLink().
    if (m_options.module < 0 && r.moduleAddress >= 0) m_options.module = r.moduleAddress + 1;
    m_recent = r.recentFiles;
    m_windowPrompts->folders = r.folders;
}

// After start-up and the start port: numbering base, then what needs the
// port (tunnelling), then the addresses that depend on it.
void MainWindow::restoreRememberedLink() {
    if (!m_remembered) return;
    const RememberedState r = *m_remembered;
    const bool moduleFromCommandLine = m_moduleGiven;
    auto refreshes = std::make_shared<RefreshList>();
    runBoardJob(
        [r, moduleFromCommandLine, refreshes](BoardContext& b) {
            if (r.numberingBase == 0) *refreshes = changeNumberingBase(b, false);
            if (r.tunnelling && b.link.portOpen()) b.setup.setTunnelling(true);
            // Module addresses above 15 exist only while tunnelling.
            if (!moduleFromCommandLine && r.moduleAddress >= 0)
                b.setup.commitModuleAddressField(r.moduleAddress + b.store.numberingBase);
            if (r.extendedAddressing) {
                b.setup.setExtendedAddressing(true);
                b.setup.commitExtendedAddressField(r.extendedAddress + b.store.numberingBase);
            }
            b.link.state().setBidirectional(r.bidirectional);
        },
        [this, refreshes] {
            refreshes->add(RefreshList{Refresh::TopStrip, Refresh::AddressDisplays});
            applyRefreshes(*refreshes);
        });
}

void MainWindow::writeSettings() {
    if (!m_settings) return;
    RememberedState r;
    const LinkSetup& setup = m_board->setup;
    if (const auto& port = setup.chosenPort())
        r.port = port->stableName.empty() ? port->path : port->stableName;
    r.bitRate = setup.bitRate();
    r.moduleAddress = store().moduleAddress;
    r.extendedAddressing = m_board->link.state().extendedAddressing();
    r.extendedAddress = store().extendedAddress;
    r.tunnelling = m_board->link.state().tunnelling();
    r.bidirectional = m_board->link.state().bidirectional();
    r.numberingBase = store().numberingBase;
    r.folders = m_windowPrompts->folders;
    r.recentFiles = m_recent;
    r.geometry = saveGeometry();
    r.page = m_tabs->currentIndex();
    m_settings->write(r);
}

void MainWindow::fileChosen(const std::string& kind, const std::string& path) {
    if (kind == filterSuffix(kConfigFileFilter)) m_lastChosenConfiguration = QString::fromStdString(path);
}

void MainWindow::rememberFile(const QString& path) {
    if (path.isEmpty()) return;
    m_currentFile = path;
    m_recent = WindowSettings::withRecent(m_recent, path);
}

void MainWindow::changePage(int delta) {
    const int count = m_tabs->count();
    int next = m_tabs->currentIndex();
    for (int i = 0; i < count; ++i) {
        next = (next + delta + count) % count;
        if (pageMayOpen(next, store().expertMode)) break;
    }
    m_tabs->setCurrentIndex(next);
}

void MainWindow::stopTimers() {
    for (QTimer* t : {m_timer1, m_progressTimer, m_busyDelay})
        if (t) t->stop();
    if (m_portFollower) m_portFollower->stopTicks();
    // The Test page's monitor polls.
    if (auto* timer2 = findChild<QTimer*>(QStringLiteral("Timer2"))) timer2->stop();
}

void MainWindow::closeForSignal() {
    m_closeConfirmed = true;
    m_progress.requestCancel();
    m_boardPrompts->shutDown();
    // A question open on this thread is refused as its Escape answers it.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal) break;
    }
    close();
}

// ------------------------------------------------------------------ layout


void MainWindow::buildTopStrip(QWidget* parent) {
    auto* strip = new QHBoxLayout;
    strip->setSpacing(8);

    // Link settings.
    auto* link = new QGroupBox(tr("Link"), parent);
    link->setObjectName("groupLink");
    auto* linkRows = new QVBoxLayout(link);
    auto* row1 = new QHBoxLayout;
    m_labelPort = new QLabel(tr("Port:"), link);
    m_labelPort->setObjectName("LabelPort");
    m_comboPort = new QComboBox(link);
    m_comboPort->setObjectName("ComboPort");
    m_comboPort->setEditable(true);
    m_comboPort->setInsertPolicy(QComboBox::NoInsert);
    m_comboPort->setMinimumContentsLength(22);
    m_comboPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboPort->setToolTip(QString::fromLatin1(msg::kPortTip));
    m_refreshComm = new QPushButton(tr("Re&fresh"), link);
    m_refreshComm->setObjectName("cmdRefreshComm");
    row1->addWidget(m_labelPort);
    row1->addWidget(m_comboPort, 1);
    row1->addWidget(m_refreshComm);
    // Three rows, the bit rates beside the first two: the strip stays narrow
    // enough for a 1366-pixel screen in its widest state.
    auto* rowAddress = new QHBoxLayout;

    m_frameBitrate = new QGroupBox(tr("Bitrate"), link);
    m_frameBitrate->setObjectName("FrameBitrate");
    auto* rates = new QHBoxLayout(m_frameBitrate);
    auto* rateGroup = new QButtonGroup(m_frameBitrate);
    for (int i = 0; i < 3; ++i) {
        m_optionBitRate[i] = new QRadioButton(QString::fromLatin1(kBitRates[std::size_t(i)].caption), m_frameBitrate);
        m_optionBitRate[i]->setObjectName(QStringLiteral("OptionBitRate(%1)").arg(i));
        rateGroup->addButton(m_optionBitRate[i], i);
        rates->addWidget(m_optionBitRate[i]);
    }
    m_frameBitrate->setVisible(false);
    // What the strip shows on request keeps its room while hidden: the
    // window never grows for it, and nothing moves when it comes and goes.
    const auto keepRoom = [](QWidget* w) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    };
    keepRoom(m_frameBitrate);

    m_labelAddress = new QLabel(tr("Module Address"), link);
    m_labelAddress->setObjectName("LabelAddress");
    // The caption changes with the link ("Channel Number"): room for either.
    m_labelAddress->setMinimumWidth(
        std::max(m_labelAddress->fontMetrics().horizontalAdvance(QString::fromLatin1(linkmsg::kModuleAddressCaption)),
                 m_labelAddress->fontMetrics().horizontalAdvance(QString::fromLatin1(linkmsg::kChannelNumberCaption))));
    m_address = new NumberField("TextAddress", "UpDownAddress", link);
    m_checkXaddress = new QCheckBox(tr("Use eXtended Addr"), link);
    m_checkXaddress->setObjectName("CheckXaddress");
    m_labelXaddress = new QLabel(tr("eXtended address"), link);
    m_labelXaddress->setObjectName("LabelXaddress");
    m_xaddr = new NumberField("txtXaddr", "UpDownXaddr", link);
    m_labelXaddress->setVisible(false);
    m_xaddr->setVisible(false);
    keepRoom(m_labelXaddress);
    keepRoom(m_xaddr);
    rowAddress->addWidget(m_labelAddress);
    rowAddress->addWidget(m_address);
    rowAddress->addSpacing(8);
    rowAddress->addWidget(m_checkXaddress);
    rowAddress->addWidget(m_labelXaddress);
    rowAddress->addWidget(m_xaddr);
    rowAddress->addStretch(1);

    auto* row2 = new QHBoxLayout;
    m_checkCorvan = new QCheckBox(tr("Use Corvan Tunneling"), link);
    m_checkCorvan->setObjectName("CheckCorvan");
    m_setTM = new QPushButton(tr("Activate Transparent Mode"), link);
    m_setTM->setObjectName("cmdSetTM");
    m_setTM->setToolTip(QString::fromLatin1(msg::kTransparentModeTip));
    m_checkBD = new QCheckBox(tr("Bidirectional Comm."), link);
    m_checkBD->setObjectName("CheckTarvexBD");
    m_checkBD->setChecked(true);
    m_checkKLnumber = new QCheckBox(tr("Start numbering at 1"), link);
    m_checkKLnumber->setObjectName("CheckKLnumber");
    m_checkKLnumber->setChecked(true);
    row2->addWidget(m_checkCorvan);
    row2->addWidget(m_setTM);
    row2->addSpacing(8);
    row2->addWidget(m_checkBD);
    row2->addWidget(m_checkKLnumber);
    row2->addSpacing(8);
    m_portState = new QLabel(link);
    m_portState->setObjectName("LabelPortState");
    m_portState->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Room for the longer text from the start: the strip does not jump when it shows.
    m_portState->setMinimumWidth(m_portState->fontMetrics().horizontalAdvance(QString::fromLatin1(msg::kPortOpenedAgain)));
    row2->addWidget(m_portState);
    row2->addStretch(1);
    auto* linkTop = new QGridLayout;
    linkTop->setContentsMargins(0, 0, 0, 0);
    linkTop->setVerticalSpacing(2);
    linkTop->addLayout(row1, 0, 0);
    linkTop->addLayout(rowAddress, 1, 0);
    linkTop->addWidget(m_frameBitrate, 0, 1, 2, 1, Qt::AlignVCenter);
    // Tight margins: the strip's height is taken from every page's.
    linkRows->setContentsMargins(6, 2, 6, 2);
    linkRows->setSpacing(2);
    linkRows->addLayout(linkTop);
    linkRows->addLayout(row2);
    strip->addWidget(link, 1);

    // Whole board and files.
    auto* boardBox = new QGroupBox(tr("Board"), parent);
    boardBox->setObjectName("groupBoard");
    auto* boardGrid = new QGridLayout(boardBox);
    boardGrid->setContentsMargins(6, 2, 6, 2);
    boardGrid->setVerticalSpacing(2);
    m_readAll = new QPushButton(tr("&Read All"), boardBox);
    m_readAll->setObjectName("CommandReadAll");
    m_writeAll = new QPushButton(tr("&Write All"), boardBox);
    m_writeAll->setObjectName("CommandWriteAll");
    m_verifyAll = new QPushButton(tr("&Verify All"), boardBox);
    m_verifyAll->setObjectName("CommandVerifyAll");
    m_writeChanges = new QPushButton(tr("Write Changes"), boardBox);
    m_writeChanges->setObjectName("CommandWriteChanges");
    boardGrid->addWidget(m_readAll, 0, 0);
    boardGrid->addWidget(m_writeAll, 0, 1);
    boardGrid->addWidget(m_writeChanges, 0, 2);
    boardGrid->addWidget(m_verifyAll, 0, 3);
    m_save = new QPushButton(tr("&Save File"), boardBox);
    m_save->setObjectName("CommandSave");
    m_save->setToolTip(QString::fromLatin1(msg::kSaveTip));
    m_load = new QPushButton(tr("&Load File"), boardBox);
    m_load->setObjectName("CommandLoad");
    m_load->setToolTip(QString::fromLatin1(msg::kLoadTip));
    boardGrid->addWidget(m_save, 1, 0);
    boardGrid->addWidget(m_load, 1, 1);
    m_release = new QLabel(QString::fromLatin1(msg::kRelease), boardBox);
    m_release->setObjectName("Release");
    m_release->setAlignment(Qt::AlignCenter);
    boardGrid->addWidget(m_release, 1, 2);
    m_undoButton = new QPushButton(tr("Undo"), boardBox);
    m_undoButton->setObjectName("CommandUndo");
    m_redoButton = new QPushButton(tr("Redo"), boardBox);
    m_redoButton->setObjectName("CommandRedo");
    m_overviewButton = new QPushButton(tr("&Overview"), boardBox);
    m_overviewButton->setObjectName("CommandOverview");
    m_overviewButton->setToolTip(QString::fromLatin1(msg::kOverviewTip));
    boardGrid->addWidget(m_overviewButton, 1, 3);
    boardGrid->addWidget(m_undoButton, 0, 4);
    boardGrid->addWidget(m_redoButton, 1, 4);
    m_boardState = new QLabel(QString::fromLatin1(imagemsg::kBoardUnknown), boardBox);
    m_boardState->setObjectName("LabelBoardState");
    boardGrid->addWidget(m_boardState, 2, 0, 1, 5);
    strip->addWidget(boardBox, 0);

    auto* top = new QVBoxLayout;
    top->addLayout(strip);
    m_textResponse = new QLineEdit(parent);
    m_textResponse->setObjectName("TextResponse");
    m_textResponse->setReadOnly(true);
    m_textResponse->setVisible(false);
    top->addWidget(m_textResponse);
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(top);
}

void MainWindow::buildBusyStrip(QWidget* parent) {
    m_busyStrip = new QWidget(parent);
    m_busyStrip->setObjectName("busyStrip");
    auto* row = new QHBoxLayout(m_busyStrip);
    row->setContentsMargins(0, 0, 0, 0);
    m_labelAction = new QLabel(QString::fromLatin1(BusyLabel::kText.data(), qsizetype(BusyLabel::kText.size())),
                               m_busyStrip);
    m_labelAction->setObjectName("LabelAction");
    m_labelAction->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_progressBar = new QProgressBar(m_busyStrip);
    m_progressBar->setObjectName("ProgressAction");
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(true);
    m_cancel = new QPushButton(tr("Cancel"), m_busyStrip);
    m_cancel->setObjectName("CommandCancel");
    m_labelWaiting = new QLabel(m_busyStrip);
    m_labelWaiting->setObjectName("LabelWaiting");
    m_labelWaiting->setVisible(false);
    row->addWidget(m_labelAction);
    row->addWidget(m_labelWaiting);
    row->addWidget(m_progressBar, 1);
    row->addWidget(m_cancel);
    m_labelAction->setVisible(false);
    m_progressBar->setVisible(false);
    m_cancel->setVisible(false);
    // The strip keeps its height so that the pages do not jump when it shows.
    m_busyStrip->setMinimumHeight(m_cancel->sizeHint().height());
    parent->layout()->addWidget(m_busyStrip);
    // Cancel drops the input held back for after the job with the job.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_progress.requestCancel();
        dropHeldBackInput();
    });
}

void MainWindow::buildTabs(QWidget* parent) {
    m_tabs = new QTabWidget(parent);
    m_tabs->setObjectName("SSTab_Main");
    for (int i = 0; i < 4; ++i) {
        m_tabPages[i] = new QWidget;
        m_tabPages[i]->setObjectName(QStringLiteral("SSTab_Main(%1)").arg(i));
        auto* l = new QVBoxLayout(m_tabPages[i]);
        l->setContentsMargins(2, 2, 2, 2);
        m_tabs->addTab(m_tabPages[i], QString::fromLatin1(msg::kTabCaptions[i]));
    }
    parent->layout()->addWidget(m_tabs);
    static_cast<QVBoxLayout*>(parent->layout())->setStretchFactor(m_tabs, 1);
}

QWidget* MainWindow::tabContainer(Tab tab) const { return m_tabPages[tab]; }

// Each page: one line here, placed into its tab's container.
void MainWindow::createPages() {
    m_generalPage = new GeneralPage(*this, tabContainer(GeneralTab));
    tabContainer(GeneralTab)->layout()->addWidget(m_generalPage);

    m_eventControlPage = new EventControlPage(*this, tabContainer(EventControlTab));
    tabContainer(EventControlTab)->layout()->addWidget(m_eventControlPage);

    m_deviceConfigPage = new DeviceConfigPage(*this, tabContainer(DeviceConfigTab), &m_deviceList);
    tabContainer(DeviceConfigTab)->layout()->addWidget(m_deviceConfigPage);

    m_testPage = new TestPage(*this, tabContainer(TestTab));
    tabContainer(TestTab)->layout()->addWidget(m_testPage);
}

// ------------------------------------------------------------------ refreshes

void MainWindow::applyRefreshes(const RefreshList& list) {
    if (m_destroying) return;  // the pages are going
    for (Refresh r : list.items()) applyRefresh(r);
    // Whatever asked for a redraw may have changed the store.
    refreshOverview();
    scheduleCommitCheck();
}

// One place per page and drawing.
void MainWindow::applyRefresh(Refresh r) {
    switch (r) {
    case Refresh::GeneralPage:
        if (m_generalPage) m_generalPage->refresh();
        break;
    case Refresh::TopStrip:
        refreshTopStrip();
        break;
    case Refresh::AddressDisplays:
        refreshAddressDisplays();
        break;
    case Refresh::AspectGrid:
        if (m_deviceConfigPage) m_deviceConfigPage->showPin();
        break;
    case Refresh::AspectDetails:
        // The detail view as "Show Details" says (also the detail-dependent
        // expert buttons).
        if (m_deviceConfigPage) m_deviceConfigPage->applyDetails();
        applyExpertVisibility();
        break;
    case Refresh::PinConfigPage:
        if (m_deviceConfigPage) m_deviceConfigPage->pinConfigPages()->showConfigurationPage();
        break;
    case Refresh::EventControlPage:
        if (m_eventControlPage) m_eventControlPage->refreshEvents();
        break;
    case Refresh::EnableMap:
        if (m_eventControlPage) m_eventControlPage->refreshEnableMap();
        break;
    case Refresh::DeviceList:
        if (m_deviceConfigPage) m_deviceConfigPage->refreshDeviceList();
        break;
    }
}

void MainWindow::refreshAddressDisplays() {
    if (!boardReachable()) {
        m_boardViewsStale = true;  // the link's flag is the board's now
        return;
    }
    m_extendedAddressing = board().link.state().extendedAddressing();
    if (m_generalPage) m_generalPage->refreshAddressRanges();
    if (m_deviceConfigPage) m_deviceConfigPage->refreshAddressDisplays();
}

void MainWindow::refreshTopStrip() {
    if (!boardReachable()) {
        m_boardViewsStale = true;
        return;
    }
    LinkSetup& setup = board().setup;
    const LinkState& state = board().link.state();
    const QSignalBlocker b1(m_checkXaddress), b2(m_checkCorvan), b3(m_checkBD), b4(m_checkKLnumber);
    m_frameBitrate->setVisible(setup.bitRateFrameVisible());
    if (QAbstractButton* rate = m_optionBitRate[setup.bitRate()]) {
        const QSignalBlocker b(rate);
        rate->setChecked(true);
    }
    m_labelAddress->setText(q(setup.addressCaption()));
    m_address->setRange(setup.moduleAddressMin(), setup.moduleAddressMax());
    m_address->setValue(setup.moduleAddressField());
    m_xaddr->setRange(setup.extendedAddressMin(), setup.extendedAddressMax());
    m_xaddr->setValue(setup.extendedAddressField());
    m_checkXaddress->setChecked(state.extendedAddressing());
    m_extendedAddressing = state.extendedAddressing();
    const bool xShown = setup.extendedAddressVisible();
    m_labelXaddress->setVisible(xShown);
    m_xaddr->setVisible(xShown);
    m_checkCorvan->setChecked(state.tunnelling());
    m_setTM->setVisible(setup.transparentModeButtonVisible());
    m_checkBD->setChecked(state.bidirectional());
    m_checkKLnumber->setChecked(store().numberingBase == 1);
    m_textResponse->setText(q(state.textResponse));
}

void MainWindow::refreshPortList() {
    if (!boardReachable()) {
        m_boardViewsStale = true;
        return;
    }
    if (m_portFollower) m_portFollower->show(PortListView::of(board().setup));
}

// ------------------------------------------------------------------ top strip

// The link settings are the board context's: changeBoard() makes each change.
void MainWindow::wireTopStrip() {
    connect(m_comboPort, &QComboBox::activated, this, &MainWindow::portChosen);
    connect(m_comboPort->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::portTyped);
    connect(m_refreshComm, &QPushButton::clicked, this, [this] {
        runBoardJob([](BoardContext& b) { b.setup.refreshPortList(); }, [this] { refreshPortList(); });
    });
    for (int i = 0; i < 3; ++i) {
        connect(m_optionBitRate[i], &QRadioButton::clicked, this, [this, i] {
            runBoardJob([i](BoardContext& b) { b.setup.chooseBitRate(i); }, [this] { refreshPortList(); });
        });
    }
    connect(MouseDownFilter::install(m_labelPort), &MouseDownFilter::doubleClicked, this, [this](MouseDown d) {
        if (d.button != Qt::LeftButton) return;
        changeBoard([](BoardContext& b) { b.setup.toggleBitRateFrame(); });
    });
    // A typed value and a spinner step reach the same rule; the field shows
    // its result with the top strip after the job.
    connect(m_address, &NumberField::committed, this, [this](int) {
        const int value = m_address->value();
        changeBoard([value](BoardContext& b) { b.setup.commitModuleAddressField(value); },
                    [this] { applyRefreshes({Refresh::AddressDisplays}); });
    });
    connect(m_xaddr, &NumberField::committed, this, [this](int) {
        const int value = m_xaddr->value();
        changeBoard([value](BoardContext& b) { b.setup.commitExtendedAddressField(value); },
                    [this] { applyRefreshes({Refresh::AddressDisplays}); });
    });
    connect(m_checkXaddress, &QCheckBox::clicked, this, [this](bool ticked) {
        changeBoard([ticked](BoardContext& b) { b.setup.setExtendedAddressing(ticked); },
                    [this] { applyRefreshes({Refresh::AddressDisplays}); });
    });
    connect(m_checkCorvan, &QCheckBox::clicked, this, [this](bool ticked) {
        runBoardJob([ticked](BoardContext& b) { b.setup.setTunnelling(ticked); },
                    [this] { applyRefreshes({Refresh::TopStrip, Refresh::AddressDisplays}); });
    });
    connect(m_setTM, &QPushButton::clicked, this,
            [this] { runBoardJob([](BoardContext& b) { b.setup.activateTransparentMode(); }); });
    connect(m_checkBD, &QCheckBox::clicked, this, [this](bool ticked) {
        changeBoard([ticked](BoardContext& b) { b.link.state().setBidirectional(ticked); });
    });
    connect(m_checkKLnumber, &QCheckBox::clicked, this, [this](bool ticked) {
        auto redraw = std::make_shared<RefreshList>();
        changeBoard([ticked, redraw](BoardContext& b) { *redraw = changeNumberingBase(b, ticked); },
                    [this, redraw] { applyRefreshes(*redraw); });
    });
    connect(m_readAll, &QPushButton::clicked, this, [this] { requestOperation(OperationName::ReadAll); });
    connect(m_writeAll, &QPushButton::clicked, this, [this] { requestOperation(OperationName::WriteAll); });
    connect(m_writeChanges, &QPushButton::clicked, this, [this] { requestOperation(OperationName::WriteChanges); });
    connect(m_verifyAll, &QPushButton::clicked, this, [this] { requestOperation(OperationName::VerifyAll); });
    connect(MouseDownFilter::install(m_save), &MouseDownFilter::pressed, this, &MainWindow::saveFile);
    connect(m_load, &QPushButton::clicked, this, &MainWindow::loadFile);
    connect(m_undoButton, &QPushButton::clicked, this, &MainWindow::undo);
    connect(m_redoButton, &QPushButton::clicked, this, &MainWindow::redo);
    connect(m_overviewButton, &QPushButton::clicked, this, &MainWindow::showOverview);

    MouseDownFilter* release = MouseDownFilter::install(m_release);
    connect(release, &MouseDownFilter::doubleClicked, this, [this](MouseDown d) {
        if (d.button == Qt::LeftButton) m_textResponse->setVisible(!m_textResponse->isVisible());
    });
    connect(release, &MouseDownFilter::pressed, this, &MainWindow::releasePressed);
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
}

void MainWindow::portChosen(int index) {
    runBoardJob([index](BoardContext& b) { b.setup.choosePort(index); }, [this] { refreshPortList(); });
}

void MainWindow::portTyped() {
    const QString text = m_comboPort->currentText().trimmed();
    if (text.isEmpty() || m_comboPort->findText(text) >= 0) return;  // a list entry: activated handles it
    const std::string path = text.toStdString();
    runBoardJob([path](BoardContext& b) { b.setup.choosePath(path); }, [this] { refreshPortList(); });
}

void MainWindow::releasePressed(const MouseDown& down) {
    if (down.button != Qt::RightButton) return;
    if (down.anyModifier()) {
        showTrafficLog();
        return;
    }
    // Deferred: the question must not open inside the press it answers.
    QTimer::singleShot(0, this, [this] {
        const PromptAnswer a =
            m_prompts->ask(msg::kExpertModeQuestion, PromptButtons::YesNo, PromptIcon::None);
        setExpertMode(a == PromptAnswer::Yes);
    });
}

void MainWindow::setExpertMode(bool on) {
    store().expertMode = on;
    applyExpertVisibility();
    applyRefreshes({Refresh::AspectDetails});
}

void MainWindow::applyExpertVisibility() {
    // The pages own these buttons; the window decides when they show.
    for (const char* name : kExpertOnlyButtons)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(store().expertMode);
}

void MainWindow::tabChanged(int index) {
    static_assert(TestTab == kTestPageIndex);
    const int previous = m_previousTab;
    if (!pageMayOpen(index, store().expertMode)) {
        {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(previous);
        }
        m_prompts->inform(std::string(msg::kTabDisabled) + "\r\n" + msg::kTabDisabledHow, PromptIcon::None);
        return;
    }
    m_previousTab = index;
    if (index == GeneralTab) applyRefreshes({Refresh::AddressDisplays});
}

void MainWindow::saveFile(const MouseDown& down) {
    const auto form = saveFormForMouseDown(down.button == Qt::LeftButton, down.shift, down.ctrl, down.alt);
    if (!form) return;
    const SaveForm f = *form;
    // Deferred, so that the dialog does not open inside the button's press.
    QTimer::singleShot(0, this, [this, f] {
        if (boardBusy()) return;
        recordStep();
        m_lastChosenConfiguration.clear();
        if (!saveConfigurationFile(store(), *m_prompts, f)) return;
        rememberFile(m_lastChosenConfiguration);
        recordStep("Save File");  // a save may bring values into range
        m_history.markSaved(store());
        refreshHistoryControls();
    });
}

void MainWindow::saveConfiguration() {
    if (boardBusy()) return;
    if (m_currentFile.isEmpty()) {
        saveFile(MouseDown{Qt::LeftButton, false, false, false});
        return;
    }
    recordStep();
    if (!writeConfigurationFile(store(), m_currentFile.toStdString(), SaveForm::Full, *m_prompts)) return;
    rememberFile(m_currentFile);
    recordStep("Save File");
    m_history.markSaved(store());
    refreshHistoryControls();
}

void MainWindow::openRecent(const QString& path) {
    if (boardBusy()) return;
    recordStep();
    if (!settleUnsavedChanges()) return;
    if (afterLoad(readConfigurationFile(store(), path.toStdString(), *m_prompts))) rememberFile(path);
}

bool MainWindow::afterLoad(const LoadResult& r) {
    if (!r.loaded) return false;
    if (m_generalPage) m_generalPage->settingsArrived();
    applyRefreshes(r.refreshes);
    recordStep("Load File");
    m_history.markSaved(store());
    refreshHistoryControls();
    return true;
}

void MainWindow::loadFile() {
    if (boardBusy()) return;
    recordStep();
    if (!settleUnsavedChanges()) return;
    m_lastChosenConfiguration.clear();
    if (afterLoad(loadConfigurationFile(store(), *m_prompts))) rememberFile(m_lastChosenConfiguration);
}

// ------------------------------------------------------------------ undo and unsaved changes

bool MainWindow::recordStep(const std::string& what, bool merge) {
    // Not while user work runs: its result replaces the live store when it
    // ended, and the step is recorded then.
    if (boardBusy()) return false;
    const ConfigurationStore& live = store();
    const bool recorded = m_history.record(live, what.empty() ? m_history.changeText(live) : what, merge);
    if (recorded) {
        m_typedStep = nullptr;
        refreshOverview();
    }
    refreshHistoryControls();
    return recorded;
}

// After input and after a page asked for a redraw: a commit that changed the
// store becomes a step once the event that made it is done.
void MainWindow::scheduleCommitCheck() {
    if (m_commitCheckPending || m_closing) return;
    m_commitCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_commitCheckPending = false;
        if (boardBusy()) return;  // the job's end records it
        const QObject* typing = m_typingIn;
        if (recordStep(m_lastButtonText.toStdString(), typing && typing == m_typedStep)) m_typedStep = typing;
    });
}

void MainWindow::undo() {
    if (boardBusy()) return;
    recordStep();
    if (m_history.undo(store())) redrawEverything();
    refreshHistoryControls();
}

void MainWindow::redo() {
    if (boardBusy()) return;
    recordStep();
    if (m_history.redo(store())) redrawEverything();
    refreshHistoryControls();
}

void MainWindow::redrawEverything() {
    if (m_generalPage) m_generalPage->settingsArrived();
    applyRefreshes({Refresh::GeneralPage, Refresh::TopStrip, Refresh::AddressDisplays, Refresh::AspectGrid,
                    Refresh::AspectDetails, Refresh::PinConfigPage, Refresh::EventControlPage, Refresh::EnableMap,
                    Refresh::DeviceList});
}

void MainWindow::refreshHistoryControls() {
    const auto tip = [](const char* prefix, const std::string& what, const char* none, const char* keys) {
        return what.empty() ? QString::fromLatin1(none)
                            : QString::fromLatin1(prefix) + q(what) + QString::fromLatin1(keys);
    };
    m_undoButton->setEnabled(m_history.canUndo());
    m_undoButton->setToolTip(tip(msg::kUndoTip, m_history.undoText(), msg::kNothingToUndo, "  (Ctrl+Z)"));
    m_redoButton->setEnabled(m_history.canRedo());
    m_redoButton->setToolTip(
        tip(msg::kRedoTip, m_history.redoText(), msg::kNothingToRedo, "  (Ctrl+Shift+Z, Ctrl+Y)"));
    if (!boardBusy()) {
        m_shownModified = m_history.modified(store());
        refreshBoardState();
    }
    const QString caption = QString::fromLatin1(msg::kWindowCaption);
    setWindowTitle(m_shownModified ? QString::fromLatin1(msg::kModifiedMark) + caption : caption);
}

void MainWindow::refreshBoardState() {
    if (!boardReachable()) {
        m_boardViewsStale = true;
        return;
    }
    // The board image against the live store.
    copyLiveToBoard();
    const BoardSyncStatus status = boardSyncStatus(*m_board);
    m_boardState->setText(q(boardSyncLabel(status)));
    std::string refusal = writeChangesRefusal(status);
    // Nothing to write is no task for a button that stays enabled.
    if (refusal.empty() && status.state == BoardSync::InSync) refusal = msg::kBoardHoldsEverything;
    m_writeChanges->setEnabled(refusal.empty());
    m_writeChanges->setToolTip(q(refusal));
}

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y anywhere in the window, also inside a
// text box, whose own undo would only take back typing that is not yet in
// the store.
bool MainWindow::handleHistoryKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool undoKey = key->key() == Qt::Key_Z && mods == Qt::ControlModifier;
    const bool redoKey = (key->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
                         (key->key() == Qt::Key_Y && mods == Qt::ControlModifier);
    // The label gestures of the top strip have keys too, so that expert mode
    // (and with it the Test page), the traffic log, the raw reply and the bit
    // rates are reachable without a mouse.
    const bool shiftCtrl = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool expertKey = shiftCtrl && key->key() == Qt::Key_E;
    const bool logKey = shiftCtrl && key->key() == Qt::Key_L;
    const bool replyKey = shiftCtrl && key->key() == Qt::Key_R;
    const bool bitRateKey = shiftCtrl && key->key() == Qt::Key_B;
    if (!undoKey && !redoKey && !expertKey && !logKey && !replyKey && !bitRateKey) return false;
    event->accept();
    if (event->type() != QEvent::KeyPress) return true;
    if (undoKey) undo();
    if (redoKey) redo();
    if (expertKey) releasePressed(MouseDown{Qt::RightButton, false, false, false});
    if (logKey) releasePressed(MouseDown{Qt::RightButton, false, true, false});
    if (replyKey) m_textResponse->setVisible(!m_textResponse->isVisible());
    if (bitRateKey) changeBoard([](BoardContext& b) { b.setup.toggleBitRateFrame(); });
    return true;
}

// Save / Discard / Cancel when the configuration differs from the file.
bool MainWindow::settleUnsavedChanges() {
    if (!m_history.modified(store())) return true;
    switch (m_prompts->ask(msg::kUnsavedQuestion, PromptButtons::SaveDiscardCancel, PromptIcon::Question)) {
    case PromptAnswer::Save: return saveForClose();
    case PromptAnswer::Discard: return true;
    default: return false;
    }
}

bool MainWindow::saveForClose() {
    if (!saveConfigurationFile(store(), *m_prompts, SaveForm::Full)) return false;
    m_history.markSaved(store());
    refreshHistoryControls();
    return true;
}

void MainWindow::showPin(int pin) {
    if (pin < 0 || pin >= kPinCount) return;
    store().currentPin = static_cast<uint8_t>(pin);
    m_tabs->setCurrentIndex(DeviceConfigTab);
    applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails, Refresh::PinConfigPage});
}

void MainWindow::showOverview() {
    if (boardReachable()) {
        copyLiveToBoard();
        m_overview->refresh();
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

void MainWindow::showLayoutWindow() {
    if (!m_layout) m_layout = new LayoutWindow(*this, this);
    m_layout->show();
    m_layout->raise();
    m_layout->activateWindow();
}

void MainWindow::showTrafficLog() {
    m_trafficLog->show();
    m_trafficLog->raise();
    m_trafficLog->activateWindow();
}

// ------------------------------------------------------------------ start-up

void MainWindow::startUp(const MainWindowOptions& options) {
    BoardContext& b = *m_board;
    // 1. The store has its start-up values (the board context set them).
    // 2. The port list: its sources here, the listing below once the pages are drawn.
    if (options.systemPorts) {
        m_serialPorts = std::make_unique<SerialPortSource>();
        b.setup.addPortSource(*m_serialPorts);
    }
    m_simulatedBoard = std::make_unique<sim::SimulatedBoardSource>(m_clock);
    b.setup.addPortSource(*m_simulatedBoard);
    m_simulatedLayout = std::make_unique<sim::SimulatedLayoutSource>(m_clock);
    b.setup.addPortSource(*m_simulatedLayout);
    if (options.extraPorts) b.setup.addPortSource(*options.extraPorts);
    // 3. Event control: the action boxes (all -1) into every pin, then shown.
    b.events.copyToAll();
    b.events.showPinEvents();
    // 4. The board's serial port starts at its first rate ("9600").
    b.store.general.serialBaudRate = kSerialBaudRates[0];
    // 5., 6. The instruction lists, the aspect page, address counts and
    // indexes: the store holds them; the pages draw them below.
    recomputeAddressIndexes(b.store);
    // 7. "Start numbering at 1" is ticked.
    RefreshList start = changeNumberingBase(b, true);
    start.add(RefreshList{Refresh::GeneralPage, Refresh::EventControlPage, Refresh::EnableMap, Refresh::AspectGrid,
                          Refresh::AspectDetails, Refresh::PinConfigPage});
    // No job runs yet: the start-up values become the live configuration.
    commitBoardToLive();
    applyRefreshes(start);
    applyExpertVisibility();
    // 8. The device definitions.
    store().deviceFileLabel = "Unknown";
    m_deviceList = DeviceList{};
    const std::string exeFolder = QCoreApplication::applicationDirPath().toStdString();
    const std::string path = options.deviceFile.empty() ? standardDeviceFilePath(exeFolder) : options.deviceFile;
    loadDeviceList(store(), m_deviceList, *m_prompts, path);
    applyRefreshes({Refresh::DeviceList});

    // The ports are listed by the board's first job, while the window shows:
    // posted only now, since the pages draw nothing while a job runs.
    m_portFollower = new PortFollower(*this, options.portFolders, m_serialPorts || options.extraPorts);
    openStartPort(options);
}

void MainWindow::openStartPort(const MainWindowOptions& options) {
    // A bit rate and an address also without a port: remembered ones.
    if (options.port.empty() && options.baud == 0 && options.module < 0) return;
    const int rate = bitRateIndexOf(options.baud);
    const std::string port = options.port;
    const int module = options.module;
    // A remembered adapter that is not plugged in is no error at start-up.
    const bool onlyIfListed = m_portRemembered;
    runBoardJob(
        [port, rate, module, onlyIfListed](BoardContext& b) {
            if (rate >= 0) b.setup.chooseBitRate(rate);
            const int entry = portEntryNamed(b.setup.ports(), port);
            if (entry >= 0)
                b.setup.choosePort(entry);
            else if (!onlyIfListed && !port.empty())
                b.setup.choosePath(port);
            if (module >= 0) b.setup.commitModuleAddressField(module);
        },
        [this] {
            refreshPortList();
            applyRefreshes({Refresh::AddressDisplays});
        });
}

// ------------------------------------------------------------------ board jobs

bool MainWindow::boardBusy() const { return m_worker && m_worker->userWorkPending(); }

bool MainWindow::boardReachable() const { return m_worker && !m_worker->dispatched(); }

bool MainWindow::anyBoardJob() const { return m_worker && m_worker->busy(); }

ConfigurationStore& MainWindow::store() {
    if (QThread::currentThread() != thread())
        qFatal("The live configuration was touched from a thread other than the window's: "
               "a board job must work on the board context's copy.");
    return m_liveStore;
}

EventControlModel& MainWindow::events() {
    if (QThread::currentThread() != thread())
        qFatal("The live event-control model was touched from a thread other than the window's: "
               "a board job must work on the board context's copy.");
    return m_liveEvents;
}

BoardContext& MainWindow::board() {
    if (QThread::currentThread() == thread() && m_worker && m_worker->dispatched())
        qFatal("The window reached the board context while a job runs on the board thread: "
               "read it in the job's finished callback, or post a job.");
    return *m_board;
}

// On the GUI thread with the board idle: the job about to be handed over
// works on what the user sees now.
void MainWindow::beforeDispatch() { copyLiveToBoard(); }

void MainWindow::copyLiveToBoard() {
    board().store = store();
    board().events.copyStateFrom(events());
}

// A user job's result, whole.
void MainWindow::commitBoardToLive() {
    store() = board().store;
    events().copyStateFrom(board().events);
}

void MainWindow::refreshBoardViews() {
    m_boardViewsStale = false;
    refreshTopStrip();
    refreshAddressDisplays();
    refreshBoardState();
    refreshOverview();
}

void MainWindow::refreshOverview() {
    if (!m_overview || !m_overview->isVisible()) return;
    if (!boardReachable()) {
        m_boardViewsStale = true;
        return;
    }
    copyLiveToBoard();
    m_overview->refresh();
}

void MainWindow::requestOperation(OperationName op) {
    // Posted at once, behind a job that is running: the operation starts on
    // the next turn of the event loop, and operations run one at a time in
    // the order they were asked for. Its guard asks from the board thread.
    struct Ran {
        bool verification = false;
    };
    auto ran = std::make_shared<Ran>();
    auto report = std::make_shared<VerificationReport>();
    // With the board idle, the guard answers within the click.
    bool guarded = false;
    if (boardReachable() && !boardBusy()) {
        copyLiveToBoard();
        if (!board().scheduler.request(op)) return;  // the guard said why
        board().scheduler.takePending();
        guarded = true;
    }
    m_labelAction->setVisible(true);  // the click shows the busy label
    post(
        JobKind::User,
        [b = m_board.get(), op, ran, guarded] {
            if (!guarded && !b->scheduler.request(op)) return;
            if (!guarded) b->scheduler.takePending();
            b->scheduler.run(op);
            ran->verification = showsVerificationReport(op);
        },
        [this, ran, report] {
            if (!ran->verification) return;
            // A copy: the next job may change the board's report meanwhile.
            *report = board().report;
            // Modal, once the job has handed the board back.
            QTimer::singleShot(0, this, [this, report] { m_verification->showReport(*report); });
        },
        msg::operationStepName(op));
}

// A change to the board context that sends nothing: at once while no job
// has the board and no user work waits (the board context is this thread's
// then), else as a job behind that work.
void MainWindow::changeBoard(std::function<void(BoardContext&)> change, std::function<void()> after) {
    if (m_closing) return;
    if (!boardReachable() || boardBusy()) {
        runBoardJob(std::move(change), std::move(after));
        return;
    }
    recordStep();
    copyLiveToBoard();
    change(*m_board);
    commitBoardToLive();
    RefreshList list = std::move(m_board->session.refreshes);
    m_board->session.refreshes.clear();
    list.add(Refresh::TopStrip);
    applyRefreshes(list);
    if (after) after();
}

void MainWindow::runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after) {
    BoardContext* b = m_board.get();
    post(JobKind::User, [b, job = std::move(job)] { job(*b); }, std::move(after));
}

void MainWindow::runBackgroundJob(std::function<void(BoardContext&)> job, std::function<void()> after) {
    BoardContext* b = m_board.get();
    post(JobKind::Background, [b, job = std::move(job)] { job(*b); }, std::move(after));
}

// Operations start when they are asked for; the tick only takes a name left
// pending in the live store, as the legacy timer does.
void MainWindow::timer1Tick() {
    if (boardBusy() || store().pendingOperation.empty()) return;
    const std::string name = std::exchange(store().pendingOperation, std::string());
    if (const std::optional<OperationName> op = matchOperationName(name)) requestOperation(*op);
}

void MainWindow::post(JobKind kind, std::function<void()> job, std::function<void()> finished, std::string step) {
    if (m_closing || !m_worker) return;
    if (kind == JobKind::Background) {
        m_worker->post(kind, std::move(job), [this, finished = std::move(finished)] {
            // Nothing to commit: the live configuration stays as it is; a
            // redraw keeps a box being typed into.
            board().session.refreshes.clear();
            const KeptTyping kept = keepTyping(false);
            refreshTopStrip();
            if (finished) finished();
            restoreTyping(kept, false);
        });
        return;
    }
    recordStep();  // a commit just before the job is its own step
    if (step.empty()) step = m_lastButtonText.toStdString();
    jobStarted();
    m_worker->post(kind, std::move(job), [this, finished = std::move(finished), step = std::move(step)] {
        jobEnded();
        const KeptTyping kept = keepTyping(true);
        commitBoardToLive();
        // The job's own refreshes first, then what the caller draws.
        RefreshList list = std::move(board().session.refreshes);
        board().session.refreshes.clear();
        list.add(Refresh::TopStrip);  // the link's check boxes and the last reply
        if (list.contains(Refresh::GeneralPage) && m_generalPage) m_generalPage->settingsArrived();
        applyRefreshes(list);
        if (finished) finished();
        // Typing made during the job stays in its box and reaches the store
        // on top of the job's result.
        restoreTyping(kept, true);
        recordStep(step);  // what the job put into the store, one step
        emit boardJobFinished();
        replayHeldBackInput();
    });
}

void MainWindow::jobStarted() {
    if (m_userBusy) return;
    m_userBusy = true;
    m_progress.restart();
    m_busyDelay->start();
    m_progressTimer->start();
}

void MainWindow::jobEnded() {
    if (!m_userBusy || boardBusy()) return;
    m_userBusy = false;
    m_busyDelay->stop();
    m_progressTimer->stop();
    showBusyStrip(false);
}

void MainWindow::showBusyStrip(bool on) {
    m_labelAction->setVisible(on);
    m_progressBar->setVisible(on);
    m_cancel->setVisible(on);
    if (on) {
        m_progressBar->setRange(0, 0);
        m_cancel->setEnabled(true);
        m_content->setCursor(Qt::BusyCursor);
        pollProgress();
    } else {
        m_content->unsetCursor();
    }
}

void MainWindow::pollProgress() {
    const BoardProgress::Snapshot s = m_progress.snapshot();
    if (s.total > 0) {
        m_progressBar->setRange(0, s.total);
        m_progressBar->setValue(std::min(s.done, s.total));
        m_progressBar->setFormat(q(s.what) + QStringLiteral("  %v / %m"));
    }
    if (m_progress.cancelRequested()) m_cancel->setEnabled(false);
}

// ------------------------------------------------------------------ events

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event != m_replaying && holdBack(watched, event)) return true;
    if (!boardBusy() && handleHistoryKey(watched, event)) return true;
    if (watched->isWidgetType() && isInputEvent(event->type())) {
        // What names the next step: the button the user let go of, else what changed.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            m_lastButtonText.clear();
            m_typingIn = nullptr;
        }
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) m_typingIn = watched;
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) m_typingIn = watched;
        }
        const bool released = event->type() == QEvent::MouseButtonRelease ||
                              (event->type() == QEvent::KeyRelease &&
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        if (released)
            // A dialog's "OK" says nothing: its step is named by what changed.
            if (auto* b = qobject_cast<QAbstractButton*>(watched); b && !b->text().isEmpty() && b->window() == this)
                m_lastButtonText = b->text().remove(QLatin1Char('&'));
        if (event->type() != QEvent::ShortcutOverride) scheduleCommitCheck();
    }
    return QMainWindow::eventFilter(watched, event);
}

// While user work is queued or running, input to the window's content is
// held back (a copy of the event and its receiver) and handled once the
// work's result is committed, in order: its result would replace what the
// input changed. Typing into the box that has the focus goes through and
// stays in that box until the first other input; from there on everything
// waits. The busy strip and the dialogs a job asks through take input.
bool MainWindow::holdBack(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType() || !isHeldBackEvent(type)) return false;
    if (!boardBusy() && m_heldBack.empty()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const bool inContent = w == m_content || m_content->isAncestorOf(w) ||
                           (m_overview && (w == m_overview || m_overview->isAncestorOf(w)));
    if (!inContent) return false;
    if (m_heldBack.empty() && (type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        w == QApplication::focusWidget() && isTypingKey(static_cast<QKeyEvent*>(event))) {
        if (auto* box = qobject_cast<QLineEdit*>(w); box && !box->isReadOnly()) {
            m_typedDuringJob = box;
            return false;
        }
    }
    m_heldBack.push_back(HeldInput{QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()), {}});
    showWaitingInputs();
    return true;
}

// Stops when a replayed event starts new user work: the rest waits for it.
void MainWindow::replayHeldBackInput() {
    if (m_inReplay) return;  // a replayed event opened a dialog: the outer loop goes on
    m_inReplay = true;
    while (!m_heldBack.empty() && !boardBusy() && !m_closing) {
        HeldInput input = std::move(m_heldBack.front());
        m_heldBack.pop_front();
        if (!input.event) {
            input.action();
            continue;
        }
        if (!input.receiver) continue;
        m_replaying = input.event.get();
        QCoreApplication::sendEvent(input.receiver, input.event.get());
        m_replaying = nullptr;
    }
    m_inReplay = false;
    showWaitingInputs();
}

void MainWindow::afterUserWork(std::function<void()> action) {
    if (m_closing) return;
    if (!boardBusy() && m_heldBack.empty()) {
        action();
        return;
    }
    m_heldBack.push_back(HeldInput{{}, nullptr, std::move(action)});
    showWaitingInputs();
}

void MainWindow::dropHeldBackInput() {
    m_heldBack.clear();
    showWaitingInputs();
}

int MainWindow::waitingInputs() const {
    int n = 0;
    for (const HeldInput& input : m_heldBack)
        if (!input.event || countsAsInput(input.event->type())) ++n;
    return n;
}

void MainWindow::showWaitingInputs() {
    const int n = waitingInputs();
    m_labelWaiting->setVisible(n > 0);
    m_labelWaiting->setText(n == 1 ? tr("1 input waiting") : tr("%1 inputs waiting").arg(n));
}

// The box the user is typing into keeps its text over a redraw. After user
// work only the box typed into during it (its text reaches the store again
// on top of the result); after background work, whichever box has the focus
// and uncommitted typing (the live store did not change).
MainWindow::KeptTyping MainWindow::keepTyping(bool userJob) const {
    QLineEdit* box = nullptr;
    if (userJob) {
        box = m_typedDuringJob;
    } else if (auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget()); focused && focused->isModified()) {
        box = focused;
    }
    if (!box || box->window() != this || !box->hasFocus()) return {};
    return KeptTyping{box, box->text(), box->cursorPosition()};
}

void MainWindow::restoreTyping(const KeptTyping& kept, bool reapply) {
    if (reapply) m_typedDuringJob = nullptr;
    if (!kept.box || kept.box->text() == kept.text) return;
    kept.box->setText(kept.text);
    kept.box->setModified(true);
    kept.box->setCursorPosition(kept.cursor);
    // As if typed now: the page stores what it stores on typing.
    if (reapply) emit kept.box->textEdited(kept.text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeConfirmed) {
        if (!boardBusy()) recordStep();
        // While a job runs the store is the board thread's: the mark drawn
        // last tells whether there is anything to lose.
        if (m_shownModified) {
            const PromptAnswer a =
                m_prompts->ask(msg::kUnsavedQuestion, PromptButtons::SaveDiscardCancel, PromptIcon::Question);
            // A signal while the question was open closed it (closeForSignal):
            // the window goes without its answer. Its own close() could not,
            // since this close is still under way.
            if (!m_closeConfirmed) {
                if (a != PromptAnswer::Save && a != PromptAnswer::Discard) {
                    event->ignore();
                    return;
                }
                if (a == PromptAnswer::Save) {
                    if (boardBusy()) {
                        m_saveWhenIdle = true;
                    } else if (!saveForClose()) {
                        event->ignore();
                        return;
                    }
                }
            }
        }
        m_closeConfirmed = true;
    }
    // Input held back for after the job goes with the window.
    dropHeldBackInput();
    if (anyBoardJob()) {
        // Cancel the job and close once it has ended; never wait for it here,
        // it may be asking a question on this thread. The window is going:
        // the job shows nothing more and gets the refusing answer to
        // questions; jobs not yet started are dropped and no new ones come.
        m_progress.requestCancel();
        if (m_layout) m_layout->cancel();  // it counts on a progress of its own
        m_boardPrompts->shutDown();
        m_worker->dropQueued();
        stopTimers();
        m_closing = true;
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    stopTimers();
    m_trafficLog->close();
    event->accept();
}

}  // namespace tarvex::ui
