// The comparison window (board and file, Copy, Save As…) and the safety
// copy kept before Write All, restored from File → Restore From Safety Copy…
// and taken back with Undo.
#include "Comparison.h"
#include "ConfigurationFile.h"
#include "MainWindow.h"
#include "RecordingPrompts.h"
#include "SafetyCopies.h"
#include "windows/ComparisonWindow.h"
#include "windows/SafetyCopyDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tarvex;

namespace {

// The window on the simulated board, keeping safety copies in folder.
struct Window {
    // Builds the window and lets its start-up work finish before the test goes on; what was said
    // meanwhile is dropped, so that a later look at the prompts finds only what the test itself
    // caused.
    explicit Window(const QString& folder) {
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.port = "sim";
        o.safetyCopyFolder = folder.toStdString();
        w = std::make_unique<ui::MainWindow>(o);
        w->show();
        QVERIFY(waitIdle());
        prompts.clear();
    }
    // Looks for idle every 5 ms in a local event loop, so that calls queued for the window are
    // still delivered while the test waits. The answer is worked out again after the loop: running
    // into the 20 s limit returns false, and a window already idle returns true without entering
    // the loop.
    bool waitIdle() {
        auto idle = [this] { return !w->boardBusy() && w->board().store.pendingOperation.empty(); };
        QEventLoop loop;
        QTimer check;
        check.setInterval(5);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (idle()) loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        check.start();
        if (!idle()) loop.exec();
        return idle();
    }
    void click(const char* name) {
        auto* b = w->findChild<QPushButton*>(name);
        QVERIFY2(b, name);
        b->click();
    }
    ConfigurationStore& store() { return w->board().store; }

    // Must stay declared before w: members are destroyed in reverse order, and the window holds a
    // pointer to these prompts through its options.
    test::RecordingPrompts prompts;
    std::unique_ptr<ui::MainWindow> w;
};

}  // namespace

class TstCompareWindows : public QObject {
    Q_OBJECT

private slots:
    void compareWithBoardChangesNothingAndCopies() {
        QTemporaryDir dir;
        Window f(dir.path());
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        const QString boardAddress = QString::fromStdString(f.store().general.dccAddress);
        f.store().general.dccAddress = "333";
        // Taken after the edit to 333, so the comparison below fails if reading the board for the
        // report were to overwrite the unsaved address.
        const ConfigurationStore before = f.store();

        f.w->compareWithBoard();
        QVERIFY(f.waitIdle());
        ui::ComparisonWindow* c = f.w->comparisonWindow();
        QTRY_VERIFY(c->isVisible());
        QVERIFY(f.store() == before);
        QCOMPARE(c->text(), "Comparing the tool's configuration with the board\n\n"
                            "General settings: DCC address 333 here, " + boardAddress + " on the board\n\n"
                            "1 difference\n");

        c->findChild<QPushButton*>("CommandCopy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), c->text());

        const QString saved = dir.filePath("report.txt");
        f.prompts.paths = {saved.toStdString()};
        c->findChild<QPushButton*>("CommandSaveAs")->click();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(file.readAll()), c->text());
    }

    void compareWithFilesNamesThem() {
        QTemporaryDir dir;
        Window f(dir.path());
        ConfigurationStore other = f.store();
        // Index 2 is the pin shown as 3. The live configuration has no description there, which is
        // why the report quotes an empty text against "Goods yard".
        other.pins[2].description = "Goods yard";
        const std::string path = dir.filePath("other.dat").toStdString();
        const std::string same = dir.filePath("same.dat").toStdString();
        QVERIFY(writeConfigurationFile(other, path, SaveForm::Full, f.prompts));
        QVERIFY(writeConfigurationFile(f.store(), same, SaveForm::Full, f.prompts));
        const ConfigurationStore before = f.store();
        f.prompts.paths = {path};
        f.w->compareWithFile();
        ui::ComparisonWindow* c = f.w->comparisonWindow();
        QTRY_VERIFY(c->isVisible());
        QVERIFY2(c->text().contains("\nPin 3 (Goods yard): Description \"\" here, \"Goods yard\" in other.dat\n"),
                 qPrintable(c->text()));
        // The two file questions take these answers in order, so same.dat becomes the left side of
        // the report and other.dat the right side.
        f.prompts.paths = {same, path};
        f.w->compareTwoFiles();
        QVERIFY2(c->text().startsWith("Comparing same.dat with other.dat\n"), qPrintable(c->text()));
        QVERIFY(c->text().contains("\nPin 3 (Goods yard): Description \"\" in same.dat, \"Goods yard\" in other.dat\n"));
        QVERIFY(f.store() == before);
    }

    void writeAllKeepsACopyThatRestoresUndoably() {
        QTemporaryDir dir;
        Window f(dir.path());
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        // What the board held before the write. The safety copy has to bring back these values and
        // not the edited ones.
        const ConfigurationStore board = f.store();
        QVERIFY(listSafetyCopies(dir.path().toStdString()).empty());

        f.store().general.dccAddress = "444";
        // Picks a value that surely differs from the board's: 1 becomes 2, anything else becomes
        // 1. With the address this makes the two differences that the dialog has to count.
        f.store().pins[1].initAspect = uint8_t(board.pins[1].initAspect == 1 ? 2 : 1);
        f.click("CommandWriteAll");
        QVERIFY(f.waitIdle());
        const auto copies = listSafetyCopies(dir.path().toStdString());
        QCOMPARE(copies.size(), std::size_t(1));
        const ConfigurationStore written = f.store();

        // -1 stays if the dialog did not open, so the comparisons below fail instead of passing on
        // a default.
        int rows = -1, differing = -1;
        // Queued before the call, because restoreFromSafetyCopy() returns only when its modal
        // dialog is closed; the timer fires in the dialog's own event loop and answers it from
        // there.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ui::SafetyCopyDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            rows = int(d->copies().size());
            differing = d->differences().front();
            d->choose(0);
            d->accept();
        });
        f.w->restoreFromSafetyCopy();
        QCOMPARE(rows, 1);
        QCOMPARE(differing, 2);
        QCOMPARE(f.store().general.dccAddress, board.general.dccAddress);
        QCOMPARE(f.store().pins[1].initAspect, board.pins[1].initAspect);

        f.w->undo();
        QCOMPARE(f.store().general.dccAddress, std::string("444"));
        // The whole store is compared, not just the address, so an Undo that took back only part
        // of the restore would show.
        QVERIFY(f.store() == written);
    }

    void unknownBoardGetsNoCopy() {
        QTemporaryDir dir;
        Window f(dir.path());
        // Nothing was read from the board beforehand, so there is no known content to keep: the
        // write goes through without a message and without a copy. With reading before the write
        // switched on, the same click leaves exactly one.
        f.click("CommandWriteAll");
        QVERIFY(f.waitIdle());
        QVERIFY(f.prompts.texts().empty());
        QVERIFY(listSafetyCopies(dir.path().toStdString()).empty());
        f.w->setReadBeforeWriteAll(true);
        f.click("CommandWriteAll");
        QVERIFY(f.waitIdle());
        QCOMPARE(listSafetyCopies(dir.path().toStdString()).size(), std::size_t(1));
    }
};

QTEST_MAIN(TstCompareWindows)
#include "tst_CompareWindows.moc"
