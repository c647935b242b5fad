// The port list over the run: filled on the board thread once the window is
// up, built again only when a watched folder changes, and the remembered
// port chosen when it appears.

#include "MainWindow.h"
#include "PortFollower.h"
#include "RecordingPrompts.h"
#include "ScriptedPort.h"
#include "SimulatedBoardPort.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace tarvex;

namespace {

// Every name in a folder is a port: the folder stands in for /dev.
class FolderPorts final : public PortSource {
public:
    explicit FolderPorts(QString folder) : m_folder(std::move(folder)) {}
    std::vector<PortEntry> listPorts() override {
        ++listings;
        if (QThread::currentThread() == qApp->thread()) listedOnGuiThread = true;
        std::vector<PortEntry> out;
        for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            PortEntry e;
            e.path = QDir(m_folder).filePath(name).toStdString();
            e.label = name.toStdString();
            out.push_back(e);
        }
        return out;
    }
    std::unique_ptr<BytePort> open(const std::string&, int, std::string&) override {
        return std::make_unique<test::ScriptedPort>(m_clock);
    }
    std::atomic<int> listings{0};
    std::atomic<bool> listedOnGuiThread{false};

private:
    QString m_folder;
    FakeClock m_clock;
};

bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The window on a watched folder of its own; nothing of the system's ports.
struct Rig {
    // present: ports in the folder before the window starts; watched: the
    // folder the follower watches, the ports' own when empty.
    explicit Rig(const QStringList& present = {}, const QString& watched = {}) : ports(dir.path()) {
        for (const QString& name : present) QVERIFY(touch(dir.filePath(name)));
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.portFolders = {(watched.isEmpty() ? dir.path() : watched).toStdString()};
        o.extraPorts = &ports;
        window = std::make_unique<ui::MainWindow>(o);
        combo = window->findChild<QComboBox*>("ComboPort");
    }
    ui::PortFollower& follower() { return *window->portFollower(); }
    bool idle() const { return !window->boardBusy(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FolderPorts ports;
    test::RecordingPrompts prompts;
    std::unique_ptr<ui::MainWindow> window;
    QComboBox* combo = nullptr;
};

}  // namespace

class TestPortFollower : public QObject {
    Q_OBJECT
private slots:
    void list_isFilledAfterTheWindowShows_onTheBoardThread() {
        Rig r({"ttyA"});
        // The window is built without waiting for the listing.
        QCOMPARE(r.combo->count(), 0);
        QVERIFY(!r.follower().listed());
        QSignalSpy filled(&r.follower(), &ui::PortFollower::listFilled);
        r.window->show();
        QVERIFY(filled.wait());
        QCOMPARE(r.combo->findText(sim::kSimulatedBoardPortName), 0);
        QVERIFY(r.combo->findText("ttyA") >= 0);
        QCOMPARE(r.combo->currentIndex(), -1);
        QCOMPARE(r.ports.listings.load(), 1);
        QVERIFY(!r.ports.listedOnGuiThread.load());
        QVERIFY(r.prompts.entries.empty());
    }

    void portComingAndGoing_isListedOncePerChange_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("device node") << "node";
        QTest::newRow("link") << "link";
        QTest::newRow("moved in") << "move";
    }
    void portComingAndGoing_isListedOncePerChange() {
        QFETCH(QString, how);
        QTemporaryDir elsewhere;
        Rig r;
        r.window->show();
        QTRY_VERIFY(r.follower().listed() && r.idle());
        QVERIFY(r.follower().watching());
        QCOMPARE(r.ports.listings.load(), 1);

        const QString port = r.path("ttyUSB7");
        if (how == "node") QVERIFY(touch(port));
        if (how == "link") QVERIFY(QFile::link("/dev/null", port));
        if (how == "move") {
            QVERIFY(touch(elsewhere.filePath("x")));
            QVERIFY(QFile::rename(elsewhere.filePath("x"), port));
        }
        QTRY_VERIFY(r.combo->findText("ttyUSB7") >= 0);
        QTRY_VERIFY(r.idle());
        QCOMPARE(r.ports.listings.load(), 2);
        QCOMPARE(r.combo->currentIndex(), -1);  // listed, not opened

        // Ticks of the port timer alone list nothing: no port is chosen.
        auto* timer = r.window->findChild<QTimer*>("TimerPorts");
        QVERIFY(timer && timer->isActive());
        timer->setInterval(1);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 20);
        QCOMPARE(r.ports.listings.load(), 2);

        QVERIFY(QFile::remove(port));
        QTRY_COMPARE(r.combo->findText("ttyUSB7"), -1);
        QTRY_VERIFY(r.idle());
        QCOMPARE(r.ports.listings.load(), 3);
        QVERIFY(r.prompts.entries.empty());
    }

    // Where no folder can be watched the list is still followed, by a poll
    // every few ticks.
    void noWatch_pollFollowsTheList() {
        Rig r({}, "/nonexistent/tarvex-ports");
        r.window->show();
        QTRY_VERIFY(r.follower().listed() && r.idle());
        QVERIFY(!r.follower().watching());
        auto* timer = r.window->findChild<QTimer*>("TimerPorts");
        QVERIFY(timer);
        timer->setInterval(1);
        QVERIFY(touch(r.path("ttyC")));
        QTRY_VERIFY(r.combo->findText("ttyC") >= 0);
        QVERIFY(r.prompts.entries.empty());
    }

    // The remembered port opens when it appears, unless another was chosen first.
    void rememberedPort_isChosenWhenListed_data() {
        QTest::addColumn<bool>("chooseFirst");
        QTest::addColumn<QString>("open");
        QTest::newRow("nothing chosen") << false << "ttyB";
        QTest::newRow("simulated board chosen first") << true << sim::kSimulatedBoardPortName;
    }
    void rememberedPort_isChosenWhenListed() {
        QFETCH(bool, chooseFirst);
        QFETCH(QString, open);
        Rig r;
        r.follower().selectWhenListed(r.path("ttyB").toStdString());
        r.window->show();
        QTRY_VERIFY(r.follower().listed() && r.idle());
        QVERIFY(!r.window->board().setup.chosenPort());  // not listed yet
        if (chooseFirst) {
            r.window->runBoardJob([](BoardContext& b) { b.setup.choosePort(0); });
            QTRY_VERIFY(r.idle());
        }
        QVERIFY(touch(r.path("ttyB")));
        QTRY_VERIFY(r.combo->findText("ttyB") >= 0);
        QTRY_VERIFY(r.idle());
        const auto& chosen = r.window->board().setup.chosenPort();
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(chosen->label), open);
        QVERIFY(r.window->board().setup.portOpen());
        QCOMPARE(r.combo->currentText(), open);
        QVERIFY(r.prompts.entries.empty());
    }

    // Remembered from an earlier run and listed from the start.
    void rememberedPort_listedAtStart_isChosen() {
        Rig r;
        r.follower().selectWhenListed(sim::kSimulatedBoardPortName);
        r.window->show();
        QTRY_VERIFY(r.follower().listed() && r.idle());
        QTRY_COMPARE(r.combo->currentText(), QString(sim::kSimulatedBoardPortName));
        QVERIFY(r.window->board().setup.portOpen());
    }
};

QTEST_MAIN(TestPortFollower)
#include "tst_PortFollower.moc"
