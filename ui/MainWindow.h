#pragma once
// The main window "Tarvex Config": the top strip (port, bit rate, addresses,
// link check boxes), the whole-board and file buttons, the busy strip, and
// SSTab_Main with its four pages. It owns the live configuration (store and
// event-control model) and the board context for the whole run, and runs
// every call that can touch the port as a job on the board thread: a job
// works on the board context's copy, taken when it is handed over, and a
// user job's result is committed to the live configuration when it ended.
// Input made while user work runs is held back and handled afterwards, in
// order; typing into the box that has the focus goes through.

#include "BoardContext.h"
#include "BoardProgress.h"
#include "Clock.h"
#include "ConfigurationFile.h"
#include "DeviceDefinitionsFile.h"
#include "DialogPrompts.h"
#include "EditHistory.h"
#include "MouseDownFilter.h"
#include "PageHost.h"
#include "Refresh.h"
#include "WindowSettings.h"

#include <QMainWindow>
#include <QStringList>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace tarvex {
class BoardWorker;
enum class JobKind;
class GuiThreadPrompts;
class PortSource;
class SerialPortSource;
namespace sim {
class SimulatedBoardSource;
class SimulatedLayoutSource;
}
}  // namespace tarvex

namespace tarvex::ui {

class MainMenu;
class NumberField;
class LayoutWindow;
class PinOverviewWindow;
class PortFollower;
class WindowPrompts;
class GeneralPage;
class EventControlPage;
class DeviceConfigPage;
class TestPage;
class TrafficLogWindow;
class VerificationWindow;
class ComparisonWindow;

struct MainWindowOptions {
    Prompts* prompts = nullptr;  // the dialogs; null: real message boxes and file dialogs
    bool systemPorts = true;     // list the system's serial ports (tests leave them out)
    std::string deviceFile;      // empty: the standard device definitions file
    // Chosen and opened after start-up (--port): a list entry's path or
    // label, "sim" for the simulated board, or a typed device path.
    std::string port;
    int baud = 0;     // 9600, 19200 or 38400; 0 = the start-up rate
    int module = -1;  // module address as shown; -1 = unchanged
    // Read the remembered settings at start-up and write them at the end.
    // Off unless asked for (the program asks unless --no-settings), so that
    // tests never touch the user's settings.
    bool rememberSettings = false;
    std::string settingsFile;  // an INI file; empty: the platform's usual place
    // Where safety copies of the board go before whole-board writes; empty:
    // none are kept (the program passes the user's data folder).
    std::string safetyCopyFolder;
    // Folders watched for ports coming and going; empty: the system's device folders.
    std::vector<std::string> portFolders;
    PortSource* extraPorts = nullptr;  // one more source of list entries (tests)
};

class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
    friend class PortFollower;  // posts its own jobs and redraws the port list only
public:
    enum Tab { GeneralTab = 0, EventControlTab = 1, DeviceConfigTab = 2, TestTab = 3 };

    explicit MainWindow(MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- PageHost
    // The live configuration; fails loudly off the GUI thread.
    ConfigurationStore& store() override;
    EventControlModel& events() override;
    // Fails loudly on the GUI thread while a job is on the board thread.
    BoardContext& board() override;
    Prompts& prompts() override { return *m_prompts; }
    bool boardBusy() const override;
    bool extendedAddressing() const override { return m_extendedAddressing; }
    void requestOperation(OperationName op) override;
    void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) override;
    void runBackgroundJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) override;
    void afterUserWork(std::function<void()> action) override;
    void applyRefreshes(const RefreshList& list) override;

    // No job is on the board thread now: board() may be used.
    bool boardReachable() const;
    // Any job queued or running, background work included.
    bool anyBoardJob() const;
    // Input events held back until the running user work has ended.
    int waitingInputs() const;
    // SIGTERM or SIGINT: no question can be answered; the running job is
    // cancelled, open questions are refused, and the window closes.
    void closeForSignal();

    // ---- the pages' places: a page is created into its tab's container
    // (which has a vertical layout) with one line in createPages().
    QWidget* tabContainer(Tab tab) const;
    QTabWidget* tabs() const { return m_tabs; }
    GeneralPage* generalPage() const { return m_generalPage; }
    EventControlPage* eventControlPage() const { return m_eventControlPage; }
    DeviceConfigPage* deviceConfigPage() const { return m_deviceConfigPage; }
    TestPage* testPage() const { return m_testPage; }

    // The device list (cboDevice, lblDDVersion) the start-up load fills.
    DeviceList& deviceList() { return m_deviceList; }

    // The "Simulated board" entry of the port list (for tests: its frame log).
    sim::SimulatedBoardSource& simulatedBoard() const { return *m_simulatedBoard; }
    sim::SimulatedLayoutSource& simulatedLayout() const { return *m_simulatedLayout; }
    // View → Layout: the layout window, modeless, created on first use.
    void showLayoutWindow();
    LayoutWindow* layoutWindow() const { return m_layout; }

    TrafficLogWindow* trafficLogWindow() const { return m_trafficLog; }
    VerificationWindow* verificationWindow() const { return m_verification; }
    ComparisonWindow* comparisonWindow() const { return m_comparison; }

    // "Read the board before Write All to keep a safety copy"; between jobs only.
    void setReadBeforeWriteAll(bool on);
    bool readBeforeWriteAll() const { return m_board->safetyCopies.settings.readBeforeWriteAll; }

    // Expert mode as the "Expert Mode?" answer sets it: the expert buttons
    // follow, and the detail-dependent buttons through the detail view.
    void setExpertMode(bool on);

    // Progress of the running job (for the busy strip and tests).
    const BoardProgress& progress() const { return m_progress; }

    // ---- undo, redo and the unsaved-changes mark
    const EditHistory& history() const { return m_history; }
    // Ctrl+Z / Ctrl+Shift+Z, Ctrl+Y and the two buttons; nothing while a job runs.
    void undo();
    void redo();
    // Shows pin (0..31) on the Device Configuration page (the overview's double-click).
    void showPin(int pin);
    PinOverviewWindow* pinOverviewWindow() const { return m_overview; }
    // The port list over the run (the remembered port: selectWhenListed).
    PortFollower* portFollower() const { return m_portFollower; }

    // ---- what the menu bar calls beside the buttons it presses
    MainMenu* mainMenu() const { return m_menu; }
    // Ctrl+S: into the file last loaded or saved, else as Save File asks.
    void saveConfiguration();
    // Open Recent: as Load File, without the file dialog.
    void openRecent(const QString& path);
    QStringList recentFiles() const { return m_recent; }
    QString currentFile() const { return m_currentFile; }
    void showTrafficLogWindow() { showTrafficLog(); }
    // Ctrl+Tab / Ctrl+PgDn (+1) and back (-1), from anywhere in the window;
    // the Test page only in expert mode.
    void changePage(int delta);

public slots:
    // Board → Compare With Board…: reads the board into a copy, changes nothing.
    void compareWithBoard();
    // File → Compare With File…
    void compareWithFile();
    // File → Compare Two Files…: neither is loaded into the tool.
    void compareTwoFiles();
    // File → Restore From Safety Copy…: loads the chosen copy, undoable.
    void restoreFromSafetyCopy();

signals:
    // After every board job, on the GUI thread, once its refreshes ran.
    void boardJobFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopStrip(QWidget* parent);
    void buildBusyStrip(QWidget* parent);
    void buildTabs(QWidget* parent);
    void createPages();
    void wireTopStrip();
    void startUp(const MainWindowOptions& options);
    void readSettings();   // into m_options where the command line left a gap
    void restoreRememberedLink();
    void writeSettings();
    void fileChosen(const std::string& kind, const std::string& path);
    void rememberFile(const QString& path);
    bool afterLoad(const LoadResult& r);
    void openStartPort(const MainWindowOptions& options);

    void applyRefresh(Refresh r);
    void refreshTopStrip();
    void refreshPortList();  // ComboPort from the link setup, nothing chosen
    void refreshAddressDisplays();
    void applyExpertVisibility();

    void tabChanged(int index);
    void releasePressed(const MouseDown& down);
    void portChosen(int index);
    void portTyped();
    void saveFile(const MouseDown& down);
    void loadFile();
    void showTrafficLog();

    // Undo history: a step after each user commit and after each board job.
    // merge: typing on in the text box of the last step extends that step.
    bool recordStep(const std::string& what = {}, bool merge = false);
    void scheduleCommitCheck();
    void redrawEverything();
    void refreshHistoryControls();
    void refreshBoardState();  // "Board: …" and whether Write Changes can run
    bool handleHistoryKey(QObject* watched, QEvent* event);
    // Unsaved changes before they would be lost: true when the caller may go on.
    bool settleUnsavedChanges();
    bool saveForClose();
    void showOverview();

    // The board thread: one job at a time, in order.
    // step: the undo step's name for what the job changed in the store;
    // empty: the button the user pressed, or what changed.
    void post(JobKind kind, std::function<void()> job, std::function<void()> finished, std::string step = {});
    void changeBoard(std::function<void(BoardContext&)> change, std::function<void()> after = {});
    void beforeDispatch();
    void copyLiveToBoard();
    void commitBoardToLive();
    void refreshBoardViews();  // what was skipped while a job had the board
    void refreshOverview();
    void stopTimers();
    void jobStarted();
    void jobEnded();

    // Input held back while user work runs, replayed once it ended.
    bool holdBack(QObject* watched, QEvent* event);
    void replayHeldBackInput();
    void dropHeldBackInput();
    void showWaitingInputs();
    struct KeptTyping {
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0;
    };
    KeptTyping keepTyping(bool userJob) const;
    void restoreTyping(const KeptTyping& kept, bool reapply);
    void timer1Tick();
    void pollProgress();
    void showBusyStrip(bool on);

    MainWindowOptions m_options;
    SteadyClock m_clock;
    DialogPrompts m_dialogs;
    std::unique_ptr<WindowPrompts> m_windowPrompts;  // in front of the dialogs (or the test's)
    std::unique_ptr<WindowSettings> m_settings;      // null: nothing remembered
    std::optional<RememberedState> m_remembered;
    MainMenu* m_menu = nullptr;
    QStringList m_recent;
    QString m_currentFile;
    QString m_lastChosenConfiguration;
    bool m_moduleGiven = false;  // --module: the remembered address stays out
    bool m_portRemembered = false;  // the start port came from the settings
    Prompts* m_prompts = nullptr;  // GUI thread
    std::unique_ptr<GuiThreadPrompts> m_boardPrompts;  // what the board's jobs ask through
    BoardProgress m_progress;
    std::unique_ptr<BoardContext> m_board;
    // The live configuration, the GUI thread's alone.
    ConfigurationStore m_liveStore;
    EventControlModel m_liveEvents{m_liveStore};
    bool m_extendedAddressing = false;  // the link's flag as last drawn
    bool m_boardViewsStale = false;     // a redraw of board-side state waits for the job's end
    std::unique_ptr<SerialPortSource> m_serialPorts;
    std::unique_ptr<sim::SimulatedBoardSource> m_simulatedBoard;
    std::unique_ptr<sim::SimulatedLayoutSource> m_simulatedLayout;
    LayoutWindow* m_layout = nullptr;
    // Declared after the board: it ends (with its thread) before the board goes.
    std::unique_ptr<BoardWorker> m_worker;
    DeviceList m_deviceList;
    bool m_userBusy = false;  // the busy strip is armed or shown
    bool m_closing = false;   // nothing new is posted
    bool m_destroying = false;  // in the destructor: nothing is redrawn
    bool m_closeWhenIdle = false;
    struct HeldInput {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;  // null: action
        std::function<void()> action;
    };
    std::deque<HeldInput> m_heldBack;
    const QEvent* m_replaying = nullptr;
    bool m_inReplay = false;
    QPointer<QLineEdit> m_typedDuringJob;  // the focused box typing went into during user work
    int m_previousTab = 0;

    EditHistory m_history;
    bool m_commitCheckPending = false;
    QString m_lastButtonText;         // the button the user last released, for naming steps
    std::string m_operationStep;      // the step name of the scheduled operation
    const QObject* m_typingIn = nullptr;   // the text box the last key typed into (compared only)
    const QObject* m_typedStep = nullptr;  // the text box the last step was typed in
    bool m_shownModified = false;     // the title's mark, also read while a job runs
    bool m_closeConfirmed = false;    // the unsaved-changes question was answered for this close
    bool m_saveWhenIdle = false;      // "Save" answered during a job: save once it ended, then close
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QPushButton* m_overviewButton = nullptr;
    QPushButton* m_writeChanges = nullptr;
    QLabel* m_boardState = nullptr;
    QLabel* m_portState = nullptr;
    PortFollower* m_portFollower = nullptr;
    PinOverviewWindow* m_overview = nullptr;

    // ---- top strip
    QWidget* m_content = nullptr;  // everything that refuses input during a job
    QLabel* m_labelPort = nullptr;
    QComboBox* m_comboPort = nullptr;
    QPushButton* m_refreshComm = nullptr;
    QGroupBox* m_frameBitrate = nullptr;
    QRadioButton* m_optionBitRate[3] = {};
    QLabel* m_labelAddress = nullptr;
    NumberField* m_address = nullptr;
    QCheckBox* m_checkXaddress = nullptr;
    QLabel* m_labelXaddress = nullptr;
    NumberField* m_xaddr = nullptr;
    QCheckBox* m_checkCorvan = nullptr;
    QPushButton* m_setTM = nullptr;
    QCheckBox* m_checkBD = nullptr;
    QCheckBox* m_checkKLnumber = nullptr;
    QPushButton* m_readAll = nullptr;
    QPushButton* m_writeAll = nullptr;
    QPushButton* m_verifyAll = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    QLineEdit* m_textResponse = nullptr;
    QLabel* m_release = nullptr;

    // ---- busy strip
    QWidget* m_busyStrip = nullptr;
    QLabel* m_labelAction = nullptr;
    QLabel* m_labelWaiting = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_progressTimer = nullptr;
    QTimer* m_busyDelay = nullptr;

    // ---- pages and windows
    QTabWidget* m_tabs = nullptr;
    QWidget* m_tabPages[4] = {};
    GeneralPage* m_generalPage = nullptr;
    EventControlPage* m_eventControlPage = nullptr;
    DeviceConfigPage* m_deviceConfigPage = nullptr;
    TestPage* m_testPage = nullptr;
    TrafficLogWindow* m_trafficLog = nullptr;
    VerificationWindow* m_verification = nullptr;
    ComparisonWindow* m_comparison = nullptr;
};

}  // namespace tarvex::ui
