// The layout window on the built-in simulated layout of three boards: Scan,
// Back Up All into a folder through the file dialog, the table after one
// board changed, and Restore Selected.

#include "windows/LayoutWindow.h"
#include "SimulatedLayout.h"
#include "WindowFixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvex;
using tarvex::test::WindowFixture;
using tarvex::ui::LayoutWindow;

namespace {

// A row or column without an item gives the text "<no cell>", so a comparison fails with a
// readable value where a null pointer would be dereferenced.
QString cell(QTableWidget* t, int row, int column) {
    auto* item = t->item(row, column);
    return item ? item->text() : QString("<no cell>");
}

}  // namespace

// Both simulated boards and table start fresh with the fixture of each test. Work on the layout
// runs as a job that running() reports, and file dialogs and questions take their answers from
// f.prompts, which has to be filled before the click that asks.
class TestLayoutWindow : public QObject {
    Q_OBJECT
private slots:
    void scan_backUp_changedBoard_restore() {
        QTemporaryDir dir;
        WindowFixture f("sim-layout");
        f.w().showLayoutWindow();
        LayoutWindow* w = f.w().layoutWindow();
        QVERIFY(w && w->isVisible());
        auto* table = w->findChild<QTableWidget*>("TableLayoutBoards");
        QVERIFY(table);
        // Clicks a button and turns the event loop until the job has ended, for at most 20
        // seconds, so that the checks after a press read finished results. The button must be
        // enabled, since click() does nothing on a disabled one.
        auto press = [&](const char* name) {
            auto* b = w->findChild<QPushButton*>(name);
            QVERIFY2(b && b->isEnabled(), name);
            b->click();
            QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 20000);
        };
        // One column from top to bottom. Comparing whole lists checks the number of rows and their
        // order along with the texts.
        auto column = [&](int c) {
            QStringList out;
            for (int r = 0; r < table->rowCount(); ++r) out << cell(table, r, c);
            return out;
        };

        press("CommandLayoutScan");
        QCOMPARE(column(LayoutWindow::ColumnAddress), (QStringList{"1", "4", "9"}));
        QCOMPARE(column(LayoutWindow::ColumnId), (QStringList{"Main station", "Yard east", "Junction"}));
        QCOMPARE(column(LayoutWindow::ColumnFirmware), (QStringList{"3.2.0.14", "3.2.0.14", "3.2.0.14"}));
        QCOMPARE(column(LayoutWindow::ColumnBackedUp), (QStringList{"", "", ""}));

        const QString index = dir.path() + "/layout.json";
        f.prompts.paths.push_back(index.toStdString());
        press("CommandLayoutBackUp");
        QCOMPARE(f.prompts.dialogs.size(), std::size_t(1));
        QVERIFY(f.prompts.dialogs[0].starts_with("save "));
        QVERIFY(QFile::exists(index));
        // The boards' files lie beside the index, named by address in two digits and the ID with
        // its space as a hyphen: "Yard east" at 4 becomes 04-Yard-east.dat.
        QVERIFY(QFile::exists(dir.path() + "/04-Yard-east.dat"));
        for (const QString& t : column(LayoutWindow::ColumnBackedUp)) QVERIFY2(t.endsWith("Z"), qPrintable(t));
        QCOMPARE(column(LayoutWindow::ColumnMatches), (QStringList{"Yes", "Yes", "Yes"}));

        // A step of the board at module 4 changes behind the tool's back.
        f.w().simulatedLayout().line().boardAt(3)->memory().pins[0].steps[0][1] = {9, 0, 5, 0, 0};
        // The changed step pins[0].steps[0][1] is reported as pin 1, aspect 0, step 1: the pin
        // counts from 1, aspect and step from 0. Of its five bytes the 9 reads as instruction On
        // and the 5 as Par1; the three zeros bring no entry.
        press("CommandLayoutVerify");
        const QStringList matches = column(LayoutWindow::ColumnMatches);
        QCOMPARE(matches[0], QString("Yes"));
        // Every difference, the backup's value against the board's.
        QCOMPARE(matches[1], QString("No: Pin 1, aspect 0, step 1: Instruction - in the backup, On on the board; "
                                     "Pin 1, aspect 0, step 1: Par1 0 in the backup, 5 on the board"));
        QCOMPARE(matches[2], QString("Yes"));
        // The configuration being edited is not the layout's.
        QCOMPARE(f.board().store.general.idString, std::string());

        // Row 1 is the board at address 4, the one changed above. Both the path of the index and
        // the consent have to be queued before the press.
        table->selectRow(1);
        f.prompts.paths.push_back(index.toStdString());
        f.prompts.answers.push_back(PromptAnswer::Ok);
        press("CommandLayoutRestore");
        // The row says Yes as soon as the restore has ended; the second Verify then compares
        // afresh.
        QCOMPARE(cell(table, 1, LayoutWindow::ColumnMatches), QString("Yes"));
        press("CommandLayoutVerify");
        QCOMPARE(column(LayoutWindow::ColumnMatches), (QStringList{"Yes", "Yes", "Yes"}));
        // Looks past the table into the simulated board: the instruction byte, set to 9 above, is
        // 0 again.
        QCOMPARE(f.w().simulatedLayout().line().boardAt(3)->memory().pins[0].steps[0][1][0], uint8_t(0));
    }

    // Cancel is live while the job runs and stops the scan.
    void cancel_stopsTheScan() {
        WindowFixture f("sim-layout");
        // View → Layout.
        auto* action = f.w().findChild<QAction*>("actionLayout");
        QVERIFY(action);
        action->trigger();
        LayoutWindow* w = f.w().layoutWindow();
        QVERIFY(w && w->isVisible());
        auto* cancel = w->findChild<QPushButton*>("CommandLayoutCancel");
        QVERIFY(!cancel->isEnabled());
        // The job counts as running as soon as click() returns, with no wait in between. While it
        // runs, Cancel and Scan swap their enabled states.
        w->findChild<QPushButton*>("CommandLayoutScan")->click();
        QVERIFY(w->running());
        QVERIFY(cancel->isEnabled());
        QVERIFY(!w->findChild<QPushButton*>("CommandLayoutScan")->isEnabled());
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 20000);
        QVERIFY2(w->findChild<QLabel*>("LabelLayoutStatus")->text().contains("before the scan was cancelled"),
                 qPrintable(w->findChild<QLabel*>("LabelLayoutStatus")->text()));
        // A scan that ran to its end would list three boards. Boards found before the cancel may
        // stay, so the count need not be 0.
        QVERIFY(w->findChild<QTableWidget*>("TableLayoutBoards")->rowCount() < 3);
        QVERIFY(!cancel->isEnabled());
    }

    // Refusing the question writes nothing.
    void restore_refused_writesNothing() {
        QTemporaryDir dir;
        WindowFixture f("sim-layout");
        f.w().showLayoutWindow();
        LayoutWindow* w = f.w().layoutWindow();
        w->findChild<QPushButton*>("CommandLayoutScan")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 20000);
        w->findChild<QTableWidget*>("TableLayoutBoards")->selectRow(0);
        f.prompts.paths.push_back((dir.path() + "/layout.json").toStdString());
        f.prompts.answers.push_back(PromptAnswer::Cancel);
        w->findChild<QPushButton*>("CommandLayoutRestore")->click();
        // No wait here: after a refusal no job may have started by the time click() returns.
        QVERIFY(!w->running());
        // The question is the one entry, although layout.json was never written in this test:
        // nothing is said about the absent file.
        QCOMPARE(f.prompts.entries.size(), std::size_t(1));
        QVERIFY(f.prompts.entries[0].question);
    }
};

QTEST_MAIN(TestLayoutWindow)
#include "tst_LayoutWindow.moc"
