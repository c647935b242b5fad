// Several boards on one line: the simulator's side (each board its own
// memory and faults, the others silent) and the tool's scan, backup,
// verification and restore over them, in process on a fake clock.
#include "ConfigurationStore.h"
#include "BoardMemoryFile.h"
#include "DemoBoard.h"
#include "EventControlModel.h"
#include "GeneralTransactions.h"
#include "LayoutBackup.h"
#include "LayoutIndex.h"
#include "LayoutScan.h"
#include "Link.h"
#include "RecordingPrompts.h"
#include "SimArguments.h"
#include "SimTests.h"
#include "SimulatedBoardPort.h"
#include "SimulatedLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::sim;

namespace {

// Three demo boards at 0, 3 and 8 (direct) or 0, 3 and 20 (tunnelled), and
// the tool's one link to them, set to a module address of its own.
struct Layout {
    // Addresses are as stored, counted from 0, and so are the keys of faults: {3, silent} strikes
    // the board shown as module 4.
    explicit Layout(bool tunnelled, std::map<int, FaultPlan> faults = {}) {
        LineConfig config;
        config.modules = tunnelled ? std::vector<int>{0, 3, 20} : std::vector<int>{0, 3, 8};
        config.boardFaults = std::move(faults);
        // Paced, so that the interface's answers take time on the fake clock
        // and a search for a tunnelled reply that never comes ends.
        config.pace = true;
        if (tunnelled) config.busInterface = InterfaceConfig{};
        std::vector<BoardMemory> memories;
        // Memories are matched to addresses by position: index 0 goes to address 0, index 1 to
        // address 3 and index 2 to address 8 or 20.
        for (int i = 0; i < 3; ++i) memories.push_back(demoLayoutMemory(i));
        port = std::make_unique<SimulatedBoardPort>(clock, std::make_shared<SharedLine>(config, memories));
        initialiseStore(store);
        // No board is served at 5 in either layout. A test that still finds 5 after a scan, backup
        // or restore knows that the address was put back.
        store.moduleAddress = 5;
        link.setPort(port.get());
        if (tunnelled) {
            link.state().setTunnelling(true);
            link.state().interfaceToggle = 1;
        }
    }
    // Gives the live board, so a test can read or change its memory without an exchange on the
    // link. Pass only an address the layout serves, as the result is dereferenced directly.
    SimulatedBoard& board(int module) { return *port->line().boardAt(module); }

    // Members are built in this order and destroyed in reverse, so each stands after what it is
    // built from: the session after link and page, the link after the store. The port, given to
    // the link as a plain pointer, has to outlive it.
    FakeClock clock;
    std::unique_ptr<SimulatedBoardPort> port;
    ConfigurationStore store;
    tarvex::test::RecordingPrompts prompts;
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BoardSession session{link, page, nullptr, nullptr, {}};
};

// Cancels once the scan reports the address named.
class CancelAt final : public Progress {
public:
    explicit CancelAt(std::string what) : m_what(std::move(what)) {}
    // The text has to match in full. Reports show modules counted from 1, so "Module 6" is address
    // 5.
    void report(int, int, const std::string& what) override {
        if (what == m_what) requestCancel();
    }

private:
    std::string m_what;
};

std::vector<int> modulesOf(const std::vector<ScannedBoard>& boards) {
    std::vector<int> out;
    for (const auto& b : boards) out.push_back(b.module);
    return out;
}

std::string folderOf(const QTemporaryDir& dir, const char* name) { return (dir.path() + "/" + name).toStdString(); }

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot
// without that ending. The class has no fields, so no board memory or link state passes from one
// test to the next.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // The error column holds a part of the message, not the whole text. The expected addresses are
    // one less than those given, except with --base 0, where 0,15 stays 0,15.
    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<int>>("modules");  // as stored; empty with an error
        QTest::addColumn<QString>("error");
        QTest::newRow("comma list") << QStringList{"--module", "1,4,9"} << QList<int>{0, 3, 8} << "";
        QTest::newRow("repeated") << QStringList{"--module", "1", "--module=4"} << QList<int>{0, 3} << "";
        QTest::newRow("from 0") << QStringList{"--base", "0", "--module", "0,15"} << QList<int>{0, 15} << "";
        QTest::newRow("tunnelled 32") << QStringList{"--interface", "kv1", "--module", "1,32"} << QList<int>{0, 31}
                                      << "";
        QTest::newRow("twice") << QStringList{"--module", "2,2"} << QList<int>{} << "--module 2 is given twice";
        QTest::newRow("17 direct") << QStringList{"--module", "1,17"} << QList<int>{}
                                   << "--module must be from 1 to 16";
        // A trailing comma leaves an empty last part, which is refused and not skipped.
        QTest::newRow("empty part") << QStringList{"--module", "1,"} << QList<int>{} << "is not a number";
        QTest::newRow("fault of a board") << QStringList{"--module", "1,4", "--fault", "silent:3@4"}
                                          << QList<int>{0, 3} << "";
        QTest::newRow("fault of no board") << QStringList{"--module", "1,4", "--fault", "silent@5"} << QList<int>{}
                                           << "no board is served at module 5";
        // Refused although a board is served at 4, as only silent and drop can be aimed at one
        // board.
        QTest::newRow("line fault for a board") << QStringList{"--module", "1,4", "--fault", "corrupt:2@4"}
                                                << QList<int>{} << "only silent and drop";
        QTest::newRow("fault of a word") << QStringList{"--module", "1,4", "--fault", "drop:1@x"} << QList<int>{}
                                         << "after @ comes a module address";
    }
    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(QList<int>, modules);
        QFETCH(QString, error);
        std::vector<std::string> a{"--link", "/tmp/x"};
        for (const QString& s : args) a.push_back(s.toStdString());
        std::string why;
        const auto parsed = parseSimArguments(a, why);
        if (!error.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
            return;
        }
        QVERIFY2(parsed, why.c_str());
        const std::vector<int> served = lineModules(parsed->line);
        QCOMPARE(QList<int>(served.begin(), served.end()), modules);
        QCOMPARE(parsed->line.moduleAddress, modules.front());
        if (QTest::currentDataTag() == QLatin1String("fault of a board")) {
            QCOMPARE(parsed->line.boardFaults.size(), std::size_t(1));
            // Traced for silent:3@4: the board is 4 - 1 = 3, it still answers at count 2 and is
            // silent from count 3. The list for the whole line stays empty, or the other board
            // would fall silent too.
            QVERIFY(parsed->line.boardFaults.at(3).silentFrom(3));
            QVERIFY(!parsed->line.boardFaults.at(3).silentFrom(2));
            QVERIFY(parsed->line.faults.faults.empty());
        }
    }

    // Every demo board is one a board could hold: its kept state reads back.
    void demoLayoutBoards_survive_theirStateFile() {
        for (int i = 0; i < 4; ++i) {
            std::string why;
            const auto back = parseBoardMemoryText(boardMemoryText(demoLayoutMemory(i)), why);
            QVERIFY2(back, why.c_str());
            QVERIFY(back->general[kItemIdString] == demoLayoutMemory(i).general[kItemIdString]);
        }
    }

    void stateFiles_onePerBoard_namedAsShown() {
        std::string why;
        std::vector<std::string> one{"--link", "x", "--state", "/tmp/s.state", "--module", "4"};
        QCOMPARE(boardStatePath(*parseSimArguments(one, why), 0), std::string("/tmp/s.state"));
        // With one board the --state path is the file itself; with several it is a folder with a
        // file for each. The second argument of boardStatePath is the place in the module list,
        // not the address: place 1 is module 3.
        std::vector<std::string> several{"--link", "x", "--state", "/tmp/dir", "--base", "0", "--module", "0,3"};
        const auto parsed = parseSimArguments(several, why);
        QCOMPARE(boardStatePath(*parsed, 0), std::string("/tmp/dir/module-0.state"));
        QCOMPARE(boardStatePath(*parsed, 1), std::string("/tmp/dir/module-3.state"));
    }

    // Each board answers its own address from its own memory; an address
    // without a board gets no answer at all.
    void line_eachBoardAnswersItsOwnAddress_data() {
        QTest::addColumn<bool>("tunnelled");
        QTest::newRow("direct") << false;
        QTest::newRow("bus interface") << true;
    }
    void line_eachBoardAnswersItsOwnAddress() {
        QFETCH(bool, tunnelled);
        Layout t(tunnelled);
        const int third = tunnelled ? 20 : 8;
        t.store.moduleAddress = 3;
        t.store.general.idString = "Changed";
        QCOMPARE(writeIdString(t.session), Outcome::Done);
        const std::pair<int, const char*> expected[] = {{0, "Main station"}, {3, "Changed"}, {third, "Junction"}};
        // The order matters, as each read puts its answer in the store. Reading address 0 first
        // replaces "Changed" there with "Main station", so "Changed" at address 3 can only have
        // come from the board.
        for (const auto& [module, id] : expected) {
            t.store.moduleAddress = uint8_t(module);
            // The sequence state belongs to the exchange with the board spoken to last. Marking
            // the link unsynchronised makes the next exchange start afresh.
            t.link.state().linkSequence = kLinkUnsynchronised;
            QCOMPARE(readIdString(t.session), Outcome::Done);
            QCOMPARE(t.store.general.idString, std::string(id));
        }
        t.store.moduleAddress = 5;
        t.link.state().linkSequence = kLinkUnsynchronised;
        QVERIFY(readVersion(t.session) != Outcome::Done);
        QCOMPARE(t.port->line().replies() > 0, true);
        QCOMPARE(std::string(t.board(0).memory().general[kItemIdString].begin(),
                             t.board(0).memory().general[kItemIdString].end()),
                 std::string("Main station"));
    }

    void boardFault_silencesThatBoardAlone() {
        FaultPlan silent;
        // The 2 counts the requests to this board: it answers its first, in round 0, and not its
        // second, in round 1. Counted over the whole line, its first request would already be
        // number 2, after that of board 0, and round 0 would fail.
        silent.faults.push_back({FaultKind::Silent, 2, {}});
        Layout t(false, {{3, silent}});
        for (int round = 0; round < 2; ++round) {
            for (int module : {0, 3, 8}) {
                t.store.moduleAddress = uint8_t(module);
                t.link.state().linkSequence = kLinkUnsynchronised;
                const bool answers = module != 3 || round == 0;
                QCOMPARE(readVersion(t.session) == Outcome::Done, answers);
            }
        }
    }

    // The scan finds exactly the boards there, with their firmware and ID
    // strings, and leaves the tool's address, store and link flags as they were.
    void scan_findsExactlyTheBoards_andRestoresTheLink_data() {
        QTest::addColumn<bool>("tunnelled");
        QTest::newRow("direct") << false;
        QTest::newRow("bus interface") << true;
    }
    void scan_findsExactlyTheBoards_andRestoresTheLink() {
        QFETCH(bool, tunnelled);
        Layout t(tunnelled);
        // A marker: the scan reads ID strings from three boards, and none of them may be left in
        // the store.
        t.store.general.idString = "Mine";
        const ScanResult r = scanLayout(t.link, 19200, nullptr);
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(modulesOf(r.boards), (tunnelled ? std::vector<int>{0, 3, 20} : std::vector<int>{0, 3, 8}));
        QCOMPARE(r.boards[1].idString, std::string("Yard east"));
        QCOMPARE(r.boards[2].firmware, std::string("3.2.0.14"));
        QCOMPARE(int(t.store.moduleAddress), 5);
        QCOMPARE(t.store.general.idString, std::string("Mine"));
        QVERIFY(t.link.state().bidirectional());
        QCOMPARE(t.link.state().tunnelling(), tunnelled);
        // The scan waits a shorter time at each address than the link does otherwise. A window
        // left short would make later, slower replies count as missing.
        QCOMPARE(t.link.replyWindow(), Link::kReplyWindow);
        // Silence at an empty address is normal during a scan and must not raise a prompt.
        QVERIFY(t.prompts.entries.empty());
        // The tool's own link still reaches a board afterwards.
        t.store.moduleAddress = 3;
        QCOMPARE(readIdString(t.session), Outcome::Done);
        QCOMPARE(t.store.general.idString, std::string("Yard east"));
    }

    void scan_ofAnEmptyAddress_waitsOnlyTheShortWindow() {
        Layout t(false);
        const TimePoint start = t.clock.now();
        scanLayout(t.link, 19200, nullptr);
        // 13 empty addresses; the three boards answer within their windows.
        const Duration spent = t.clock.now() - start;
        // 16 addresses less 3 boards leaves 13 that wait the full short window. At 13 windows or
        // more none of them was cut short, and below 16 there was no room for a second try at
        // each, which would take 26.
        const Duration window = scanReplyWindow(19200, false);
        QVERIFY(spent >= 13 * window);
        QVERIFY(spent < 16 * window);
        // At the link's normal window, 13 empty addresses would take more than 130 of the short
        // ones.
        QVERIFY(window < Link::kReplyWindow / 10);
        QVERIFY(scanReplyWindow(9600, false) > window);
    }

    void scan_cancelled_keepsWhatItFound() {
        Layout t(false);
        // This is address 5, between the boards at 3 and 8: the first two are found by then and
        // the third is not reached.
        CancelAt cancel("Module 6");
        const ScanResult r = scanLayout(t.link, 19200, &cancel);
        QCOMPARE(r.outcome, Outcome::Cancelled);
        QCOMPARE(modulesOf(r.boards), (std::vector<int>{0, 3}));
        // Cancelled means no further exchange, also for the ID strings.
        QCOMPARE(r.boards[1].idString, std::string());
        QCOMPARE(int(t.store.moduleAddress), 5);
    }

    // Backup, a change on one board, verification naming it, restore.
    void backup_verify_restore_roundTrip() {
        QTemporaryDir dir;
        Layout t(false);
        const std::string folder = folderOf(dir, "layout");
        const ScanResult scan = scanLayout(t.link, 19200, nullptr);
        const LayoutBackupResult backup = backupLayout(t.link, scan.boards, folder, nullptr);
        QCOMPARE(backup.outcome, Outcome::Done);
        // A file name is the address as shown in two digits, then the ID string with its space
        // turned into a dash: address 3 and "Yard east" give 04-Yard-east.dat. QDir lists by name,
        // so the order is fixed.
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                 (QStringList{"01-Main-station.dat", "04-Yard-east.dat", "09-Junction.dat", "layout.json"}));
        std::string error;
        const auto index = readLayoutIndex(folder, error);
        QVERIFY2(index, error.c_str());
        QCOMPARE(index->boards.size(), std::size_t(3));
        QCOMPARE(index->board(3)->idString, std::string("Yard east"));
        QCOMPARE(int(t.store.moduleAddress), 5);

        // An empty address list means every board in the index. The same check runs three times:
        // after the backup, after the change and after the restore.
        auto verify = [&] { return verifyLayoutBackup(t.link, folder, {}, nullptr); };
        for (const auto& v : verify().boards) QCOMPARE(v.check, BoardCheck::Matches);

        // Pin 1 (as shown), aspect 0, step 1 of the board at module 3.
        t.board(3).memory().pins[0].steps[0][1] = {9, 0, 5, 0, 0};
        const LayoutVerifyResult changed = verify();
        QCOMPARE(changed.boards.size(), std::size_t(3));
        QCOMPARE(changed.boards[0].check, BoardCheck::Matches);
        QCOMPARE(changed.boards[1].check, BoardCheck::Differs);
        QVERIFY2(changed.boards[1].detail.find("Pin 1") != std::string::npos, changed.boards[1].detail.c_str());
        // Of the new bytes 9, 0, 5, 0, 0 only the first and third differ from the backup: 9 reads
        // as On and 5 is Par1. Bytes that agree give no line.
        QCOMPARE(changed.boards[1].differences,
                 (std::vector<std::string>{"Pin 1, aspect 0, step 1: Instruction - in the backup, On on the board",
                                           "Pin 1, aspect 0, step 1: Par1 0 in the backup, 5 on the board"}));
        QVERIFY(changed.boards[0].differences.empty() && changed.boards[2].differences.empty());
        QCOMPARE(changed.boards[2].check, BoardCheck::Matches);

        // The restore compares the board with the backup on its own and returns that result. The
        // full check after it shows that the other two boards still match.
        const LayoutRestoreResult restored = restoreFromBackup(t.link, folder, 3, nullptr);
        QCOMPARE(restored.outcome, Outcome::Done);
        QCOMPARE(restored.verification.check, BoardCheck::Matches);
        for (const auto& v : verify().boards) QCOMPARE(v.check, BoardCheck::Matches);
        QCOMPARE(int(t.store.moduleAddress), 5);
        QVERIFY(t.prompts.entries.empty());
    }

    // The enable map is kept in the index, not in the data file: a change
    // of it on the board is still found, with both values.
    void verify_enableMapChangedOnTheBoard_isNamed() {
        QTemporaryDir dir;
        Layout t(false);
        const std::string folder = folderOf(dir, "layout");
        const LayoutBackupResult backup = backupLayout(t.link, scanLayout(t.link, 19200, nullptr).boards, folder, nullptr);
        QCOMPARE(backup.outcome, Outcome::Done);
        // 14 is 15 with bit 0 cleared, in the byte for Event-On. A cleared bit means ticked, so
        // the change is reported as input 0 going from not ticked to ticked.
        t.board(3).memory().general[kItemEnableMap] = {14, 15};
        const LayoutVerifyResult r = verifyLayoutBackup(t.link, folder, {3}, nullptr);
        QCOMPARE(r.boards.size(), std::size_t(1));
        QCOMPARE(r.boards[0].check, BoardCheck::Differs);
        QStringList differences;
        for (const std::string& d : r.boards[0].differences) differences << QString::fromStdString(d);
        QCOMPARE(differences, (QStringList{"Event control: Event-On enable of input 0 not ticked in the backup, "
                                           "ticked on the board"}));
    }

    void backup_boardSilentMidway_othersSaved_indexListsItMissing() {
        QTemporaryDir dir;
        FaultPlan silent;
        // The board answers nine requests and is silent from the tenth, which falls inside its
        // backup.
        silent.faults.push_back({FaultKind::Silent, 10, {}});
        Layout t(false, {{3, silent}});
        const std::string folder = folderOf(dir, "layout");
        // Written by hand and not scanned, because the requests of a scan would count towards the
        // ten. The ID strings are empty, so the names in the file names come from what the backup
        // reads.
        const std::vector<ScannedBoard> boards{{0, {}, {}, {}}, {3, {}, {}, {}}, {8, {}, {}, {}}};
        const LayoutBackupResult r = backupLayout(t.link, boards, folder, nullptr);
        // One lost board makes the whole outcome Failed, though the run goes on to board 8.
        // fileTrouble stays false, as it was the link that failed and not the disk.
        QCOMPARE(r.outcome, Outcome::Failed);
        QVERIFY(!r.fileTrouble);
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                 (QStringList{"01-Main-station.dat", "09-Junction.dat", "layout.json"}));
        std::string error;
        const auto index = readLayoutIndex(folder, error);
        QVERIFY2(index, error.c_str());
        QVERIFY(index->board(3)->missing);
        QVERIFY(!index->board(3)->problem.empty());
        QVERIFY(!index->board(0)->missing && !index->board(8)->missing);
        const LayoutVerifyResult v = verifyLayoutBackup(t.link, folder, {0, 3}, nullptr);
        QCOMPARE(v.boards.size(), std::size_t(2));
        QCOMPARE(v.boards[1].check, BoardCheck::NotBackedUp);
    }

    // A cancel stops before the next exchange; the index still says which
    // boards are in the folder.
    void backup_cancelled_indexListsTheBoardsNotReached() {
        QTemporaryDir dir;
        Layout t(false);
        const std::string folder = folderOf(dir, "layout");
        // The text has the address as shown and the ID string, so the list below names its boards.
        CancelAt cancel("Module 4 (Yard east)");
        const std::vector<ScannedBoard> boards{{0, {}, "Main station", {}}, {3, {}, "Yard east", {}},
                                               {8, {}, "Junction", {}}};
        const LayoutBackupResult r = backupLayout(t.link, boards, folder, &cancel);
        QCOMPARE(r.outcome, Outcome::Cancelled);
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                 (QStringList{"01-Main-station.dat", "layout.json"}));
        std::string error;
        const auto index = readLayoutIndex(folder, error);
        QVERIFY2(index, error.c_str());
        QVERIFY(!index->board(0)->missing);
        QVERIFY(index->board(3)->missing && index->board(8)->missing);
        QCOMPARE(index->board(8)->problem, std::string(kOperationCancelled));
    }

    // A file changed after the backup is not taken for the backup.
    void verify_fileChangedAfterBackup_isFileTrouble() {
        QTemporaryDir dir;
        Layout t(false);
        const std::string folder = folderOf(dir, "layout");
        QCOMPARE(backupLayout(t.link, {{8, {}, {}, {}}}, folder, nullptr).outcome, Outcome::Done);
        QFile f(QString::fromStdString(folder) + "/09-Junction.dat");
        // Just a line end is added, so no setting in the file changes. The file must be refused
        // all the same.
        QVERIFY(f.open(QIODevice::Append));
        f.write("\r\n");
        // QFile buffers writes; closing hands the bytes over before the file is read again.
        f.close();
        const LayoutVerifyResult v = verifyLayoutBackup(t.link, folder, {}, nullptr);
        QCOMPARE(v.boards.size(), std::size_t(1));
        QCOMPARE(v.boards[0].check, BoardCheck::FileTrouble);
        QCOMPARE(restoreFromBackup(t.link, folder, 8, nullptr).fileTrouble, true);
    }

    void layoutSource_offersTheThreeDemoBoards() {
        FakeClock clock;
        SimulatedLayoutSource source(clock);
        const auto entries = source.listPorts();
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].label, std::string("Simulated layout (3 boards)"));
        std::string error;
        auto port = source.open(entries[0].path, 19200, error);
        QVERIFY(port && port->isOpen());
        ConfigurationStore store;
        initialiseStore(store);
        tarvex::test::RecordingPrompts prompts;
        // Declared after the port, store, clock and prompts it refers to, so it is destroyed
        // before them.
        Link link(store, clock, prompts);
        link.setPort(port.get());
        const ScanResult r = scanLayout(link, 19200, nullptr);
        QCOMPARE(modulesOf(r.boards), (std::vector<int>{0, 3, 8}));
        QCOMPARE(r.boards[0].idString, std::string("Main station"));
        QCOMPARE(r.boards[2].idString, std::string("Junction"));
    }
};

// qExec returns the number of failed tests, so 0 means that all passed.
int runLayoutTests(int argc, char** argv) {
    TestLayout t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Layout.moc"
