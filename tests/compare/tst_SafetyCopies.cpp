// The safety copy kept before a whole-board write: what the board held, when
// the tool knows it in full, and never an extra read unless asked.
#include "BoardContext.h"
#include "Comparison.h"
#include "ConfigurationFile.h"
#include "FileAccess.h"
#include "AddressAllocation.h"
#include "GeneralTransactions.h"
#include "RecordingPrompts.h"
#include "SafetyCopies.h"
#include "SimulatedBoardPort.h"
#include "WholeBoard.h"
#include "WriteChanges.h"

#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace tarvex;
using namespace tarvex::sim;
namespace fs = std::filesystem;

namespace {

// One tool with its own simulated board, ready for a read or write once constructed. Two rigs
// share nothing, so their traffic can be compared. An empty folder switches the copies off.
struct Rig {
    explicit Rig(const std::string& folder) : source(clock) {
        board.setup.addPortSource(source);
        board.setup.refreshPortList();
        board.setup.choosePort(0);
        board.safetyCopies.settings.folder = folder;
    }
    // Counts the requests the tool has sent so far. Tests compare two counts to tell whether an
    // action reached the board or read more than it had to.
    std::size_t requestsSent() { return source.line().log().count(Direction::FromTool, FrameKind::Request); }

    // The order of the members matters, as they are initialised from top to bottom: source takes
    // clock, and board takes clock, prompts and progress.
    FakeClock clock;
    test::RecordingPrompts prompts;
    Progress progress;
    SimulatedBoardSource source;
    BoardContext board{clock, prompts, progress};
};

std::vector<SafetyCopyFile> copies(const QTemporaryDir& dir) { return listSafetyCopies(dir.path().toStdString()); }

ConfigurationStore loaded(const std::string& path) {
    ConfigurationStore s;
    initialiseStore(s);
    test::RecordingPrompts prompts;
    // A failed load only warns and returns the store as it stands, so the failure shows up in the
    // caller's check.
    if (!readConfigurationFile(s, path, prompts).loaded) qWarning("cannot load %s", path.c_str());
    return s;
}

// Descriptions are left out on both sides, because a board does not hold them and a difference
// there says nothing about what was written.
bool sameForTheBoard(const ConfigurationStore& a, const ConfigurationStore& b) {
    return compareConfigurations({&a, std::nullopt, false, "a"}, {&b, std::nullopt, false, "b"}, 1).same();
}

}  // namespace

class TstSafetyCopies : public QObject {
    Q_OBJECT

private slots:
    void writeAllAfterReadAllKeepsWhatTheBoardHeld() {
        QTemporaryDir dir;
        Rig rig(dir.path().toStdString());
        QCOMPARE(readAll(rig.board.session), Outcome::Done);
        // Taken before the edits, this is what the safety copy has to match. The edits go into the
        // tool's store alone until writeAll sends them.
        const ConfigurationStore boardBefore = rig.board.store;
        rig.board.store.pins[3].aspectConfig = 2;
        rig.board.store.general.idString = "Renamed";
        QCOMPARE(writeAll(rig.board.session), Outcome::Done);

        const auto kept = copies(dir);
        QCOMPARE(kept.size(), std::size_t(1));
        QCOMPARE(rig.board.safetyCopies.lastCopy(), kept[0].path);
        // The folder is named by the ID string the board had before the write, not by "Renamed",
        // so the copy is filed under the board it describes.
        QCOMPARE(kept[0].board, safetyCopyBoardFolder(rig.board.image.identity(), boardBefore.general.idString));
        const ConfigurationStore copy = loaded(kept[0].path);
        QVERIFY(sameForTheBoard(copy, boardBefore));
        // Guards the check above: a copy made from the new configuration, or a comparison that
        // sees no differences, would fail here.
        QVERIFY(!sameForTheBoard(copy, rig.board.store));
    }

    // What the image holds after Read All, turned back into a store, is
    // what Read All left in the tool.
    void imageContentIsWhatReadAllLeaves() {
        Rig rig("");
        ConfigurationStore& store = rig.board.store;
        store.pins[7].description = "Kept";
        store.pins[7].aspects[11].steps[8].par1 = 9;  // outside every shape: Read All leaves it
        // Taken before the read, this is the base for what the image can't supply: the description
        // and the step outside the shapes must come from here into the result.
        const ConfigurationStore tool = store;
        // Before the first read the image is not complete, and the answer is an empty optional,
        // not a store with gaps.
        QVERIFY(!boardContentFromImage(rig.board.image, tool));
        QCOMPARE(readAll(rig.board.session), Outcome::Done);
        std::optional<ConfigurationStore> content = boardContentFromImage(rig.board.image, tool);
        QVERIFY(content);
        // The version is no written item, the indexes are the store's own.
        content->general.firmwareVersion = store.general.firmwareVersion;
        recomputeAddressIndexes(*content);
        // Pins are compared one by one first, so that a failure names the pin; the final check of
        // the whole store could only say that something differs.
        for (int p = 0; p < tarvex::kPinCount; ++p)
            QVERIFY2(content->pins[std::size_t(p)] == store.pins[std::size_t(p)], qPrintable(QString::number(p)));
        QVERIFY(content->general == store.general);
        QVERIFY(*content == store);
    }

    // Also Write Changes (Write All with the board's items held back) and the erase.
    void writeChangesAndEraseKeepACopy() {
        QTemporaryDir dir;
        Rig rig(dir.path().toStdString());
        QCOMPARE(readAll(rig.board.session), Outcome::Done);
        rig.board.store.general.dccAddress = "77";
        QCOMPARE(writeChanges(rig.board.session), Outcome::Done);
        QCOMPARE(copies(dir).size(), std::size_t(1));
        // The erase takes its answers from this list, and with Ok followed by Cancel it still has
        // to end as Done.
        rig.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel};
        QCOMPARE(eraseConfiguration(rig.board.session), Outcome::Done);
        const auto kept = copies(dir);
        QCOMPARE(kept.size(), std::size_t(2));
        // The newest first: the erase saved the board Write Changes left.
        QCOMPARE(loaded(kept[0].path).general.dccAddress, std::string("77"));
    }

    // Nothing is read before writeAll, so the tool does not know what the board holds. The second
    // rig, with copies switched off, gives the number of requests a plain write takes; an equal
    // count shows that no read was added.
    void unknownBoardGetsNoCopyAndNoExtraRead() {
        QTemporaryDir dir;
        Rig rig(dir.path().toStdString());
        Rig reference("");  // keeps no copies at all
        QCOMPARE(writeAll(rig.board.session), Outcome::Done);
        QCOMPARE(writeAll(reference.board.session), Outcome::Done);
        QVERIFY(copies(dir).empty());
        QVERIFY(rig.board.safetyCopies.lastCopy().empty());
        QCOMPARE(rig.requestsSent(), reference.requestsSent());
    }

    void readBeforeWriteAllWhenAsked() {
        QTemporaryDir dir;
        Rig rig(dir.path().toStdString());
        rig.board.safetyCopies.settings.readBeforeWriteAll = true;
        rig.board.store.general.idString = "Mine";
        const ConfigurationStore tool = rig.board.store;
        QCOMPARE(writeAll(rig.board.session), Outcome::Done);
        const auto kept = copies(dir);
        QCOMPARE(kept.size(), std::size_t(1));
        // Any ID string but the tool's own shows that the copy came from the board and not from
        // the store about to be written.
        QVERIFY(loaded(kept[0].path).general.idString != "Mine");
        // The read went into a copy: what was written is the tool's.
        QCOMPARE(rig.board.store.general.idString, std::string("Mine"));
        QVERIFY(sameForTheBoard(rig.board.store, tool));
    }

    // A copy that cannot be saved is said, and the write waits for the user.
    void copyThatCannotBeSavedAsksFirst_data() {
        // The enums travel as int columns and are cast back in the test, so they need no meta type
        // declaration.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("no") << int(PromptAnswer::No) << int(Outcome::Failed);
        QTest::newRow("yes") << int(PromptAnswer::Yes) << int(Outcome::Done);
    }
    void copyThatCannotBeSavedAsksFirst() {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        const std::string blocked = dir.filePath("not-a-folder").toStdString();
        // A plain file stands where the folder should be, so no copy can be created below it. The
        // temporary stream closes at the end of the statement, before the rig uses the path.
        std::ofstream(blocked) << "x";
        Rig rig(blocked);
        QCOMPARE(readAll(rig.board.session), Outcome::Done);
        // Counted after the read, so the last check sees the write alone: No must send nothing
        // more to the board, Yes must.
        const std::size_t before = rig.requestsSent();
        rig.prompts.answers = {PromptAnswer(answer)};
        QCOMPARE(int(writeAll(rig.board.session)), outcome);
        QCOMPARE(rig.prompts.texts().size(), std::size_t(1));
        QVERIFY(rig.prompts.texts()[0].starts_with("The safety copy of the board's configuration could not be saved: "));
        QCOMPARE(rig.requestsSent() > before, outcome == int(Outcome::Done));
    }

    void keepsTheNewestTwentyPerBoard() {
        QTemporaryDir dir;
        BoardIdentity id;
        id.moduleAddress = 2;
        ConfigurationStore store;
        initialiseStore(store);
        store.general.idString = "Yard";
        const fs::path board = fs::path(dir.path().toStdString()) / safetyCopyBoardFolder(id, "Yard");
        fs::create_directories(board);
        // The seconds run from 00 to 20, which makes 21 old files. With the new copy there are 22,
        // and a limit of 20 removes 00 and 01, so the oldest one left is 02.
        for (int i = 0; i < 21; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "2000-01-01_00-00-%02d.000.dat", i);
            std::ofstream(board / name) << "old";
        }
        // Another board's copies are not touched.
        const fs::path other = fs::path(dir.path().toStdString()) / "05-Other";
        fs::create_directories(other);
        // Older than all the others, this file would be the first to go if the limit were counted
        // across boards.
        std::ofstream(other / "1999-01-01_00-00-00.000.dat") << "old";

        std::string error;
        const std::string path = writeSafetyCopy(dir.path().toStdString(), id, store, 20, error);
        QVERIFY2(!path.empty(), error.c_str());
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(board)) left.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order. The names begin with date and time, so sorting
        // them as text puts the oldest first and the copy just written last.
        std::sort(left.begin(), left.end());
        QCOMPARE(left.size(), std::size_t(20));
        QCOMPARE(left.front(), std::string("2000-01-01_00-00-02.000.dat"));
        QCOMPARE((board / left.back()).string(), path);
        QVERIFY(fs::exists(other / "1999-01-01_00-00-00.000.dat"));
    }

    void boardFolderNames_data() {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("extended");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        // Addresses are stored from 0 and shown from 1 with two digits: 0 gives 01 and 14 gives
        // 15. With extended addressing, 1 and 4 give 02x5. A slash or space becomes an underscore,
        // and ".." counts as no ID, just as an empty one does.
        QTest::newRow("plain") << 0 << -1 << "Station" << "01-Station";
        QTest::newRow("separators") << 14 << -1 << "North/1 a" << "15-North_1_a";
        QTest::newRow("no ID") << 3 << -1 << "" << "04-no-ID";
        QTest::newRow("parent") << 3 << -1 << ".." << "04-no-ID";
        QTest::newRow("extended") << 1 << 4 << "Hill" << "02x5-Hill";
    }
    void boardFolderNames() {
        QFETCH(int, module);
        QFETCH(int, extended);
        QFETCH(QString, id);
        QFETCH(QString, folder);
        BoardIdentity who;
        who.moduleAddress = module;
        // In the table -1 means no extended addressing; it turns the flag off and is raised to 0,
        // so that no negative address gets into the identity.
        who.extendedAddressing = extended >= 0;
        who.extendedAddress = std::max(extended, 0);
        QCOMPARE(QString::fromStdString(safetyCopyBoardFolder(who, id.toStdString())), folder);
    }
};

// Gets the same arguments as the comparison tests, so options on the command line apply to both
// classes.
int runSafetyCopyTests(int argc, char** argv) {
    TstSafetyCopies t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SafetyCopies.moc"
