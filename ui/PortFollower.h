#pragma once
// The port list of the top strip over the whole run: filled on the board
// thread once the window is up, then followed as adapters come and go. The
// device folders are watched, so the list is built again only when one of
// them changes (a slow poll where the system offers no watch); a cheap tick
// looks after the chosen port, tells the user when it went away and opens
// it again when it comes back. Only the port list and the port label are
// redrawn, never the rest of the strip.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace tarvex {
class LinkSetup;
class SerialPortWatcher;
}

namespace tarvex::ui {

class MainWindow;

// What ComboPort shows, taken from the link setup on the thread that owns it
// at that moment (the board thread inside a job), drawn on the GUI thread.
struct PortListView {
    struct Entry {
        std::string label, description;
    };
    std::vector<Entry> entries;
    bool open = false;
    std::string chosenLabel, chosenPath;  // the open port's entry, or its typed path
    static PortListView of(const LinkSetup& setup);
};

class PortFollower : public QObject {
    Q_OBJECT
public:
    // folders: watched for ports coming and going; empty: the system's
    // device folders. scanOnBoardThread: the first listing is the board's
    // first job (the system's ports take thousands of system calls to
    // list); false when there is nothing to scan: listed at once.
    PortFollower(MainWindow& window, const std::vector<std::string>& folders, bool scanOnBoardThread);
    ~PortFollower() override;

    // A port remembered from an earlier run: chosen (opened) as soon as the
    // list holds an entry with this path, label or stable name, unless a
    // port has been chosen by then. Once.
    void selectWhenListed(const std::string& name);

    // ComboPort as the view says, nothing chosen unless a port is open.
    void show(const PortListView& view);

    bool listed() const { return m_listed; }    // the first listing is in the list
    bool watching() const;                       // false: the slow poll
    static constexpr int kTickMs = 1000;         // the chosen port's check
    static constexpr int kPollTicks = 5;         // a full listing this often without a watch
    static constexpr int kSettleMs = 150;        // a device node and its by-id link, one listing

signals:
    void listFilled();   // the first listing is shown
    void listChanged();  // a later listing shown that differs

private:
    void fill(bool onBoardThread);
    void tick();
    void follow(bool relist);
    void selectWanted();

    MainWindow& m_window;
    std::unique_ptr<SerialPortWatcher> m_watcher;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_timer = nullptr;   // "TimerPorts"
    QTimer* m_settle = nullptr;
    bool m_listed = false;
    bool m_dirty = false;        // a folder changed: list again when idle
    bool m_lostShown = false;
    int m_ticksSincePoll = 0;
    std::string m_wanted;
};

}  // namespace tarvex::ui
