#include "WindowFixture.h"

#include "ProgramRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <set>

using namespace tarvex;
using tarvex::test::WindowFixture;

namespace {

// Any warning from Qt (a widget touched from the board thread, a serial
// port used across threads) fails the test; the offscreen plugin's notes
// about window features it lacks do not.
QStringList g_warnings;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support")) g_warnings << text;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

std::size_t lineCount(const QString& path) {
    return std::size_t(test::fileContents(path).count('\n'));
}

}  // namespace

class TestResponsive : public QObject {
    Q_OBJECT
private slots:
    void init() {
        g_warnings.clear();
        qInstallMessageHandler(recordWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    // During a paced Read All over a pty the window keeps turning its event
    // loop: a GUI timer ticks, a repaint is served, the progress bar moves;
    // Cancel then ends the job.
    void readAll_keepsTheWindowResponsiveAndCancels() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        test::SimBoardProcess sim(TARVEX_SIM_PROGRAM, link, {"--pace"});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        WindowFixture f(link.toStdString());
        QVERIFY(f.board().setup.portOpen());

        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start();
        auto* bar = f.get<QProgressBar>("ProgressAction");
        std::set<int> values;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (bar->isVisible()) values.insert(bar->value());
        });
        watch.start();

        f.click("CommandReadAll");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().boardBusy(), 2000);
        // The busy strip with its Cancel while the board answers.
        QTRY_VERIFY_WITH_TIMEOUT(f.get<QWidget>("CommandCancel")->isVisible(), 2000);
        QVERIFY(f.get<QWidget>("LabelAction")->isVisible());
        const int ticksBefore = ticks;
        PaintCounter counter;
        auto* version = f.get<QLabel>("LabelGenVersionString");
        version->installEventFilter(&counter);
        version->update();
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(values.size() >= 3, 5000);
        QVERIFY(f.w().boardBusy());
        QVERIFY2(ticks - ticksBefore >= 5, qPrintable(QString::number(ticks - ticksBefore)));

        f.click("CommandCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!f.w().boardBusy(), 3000);
        QVERIFY(f.w().progress().cancelRequested());
        const auto p = f.w().progress().snapshot();
        QVERIFY2(p.done < p.total, qPrintable(QStringLiteral("%1 of %2").arg(p.done).arg(p.total)));
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{kOperationCancelled});
        QVERIFY(!f.get<QWidget>("LabelAction")->isVisible());
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n")));
    }

    // Cancel stops a Write All: the job ends as cancelled and the board
    // hears nothing after it.
    void writeAll_stopsOnCancel() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        test::SimBoardProcess sim(TARVEX_SIM_PROGRAM, link, {"--pace"});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        // A typed device path opens through the serial adapter.
        WindowFixture f("", true);
        auto* ports = f.get<QComboBox>("ComboPort");
        ports->lineEdit()->setText(link);
        QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
        QVERIFY(f.waitIdle());
        QVERIFY(f.board().setup.portOpen());

        f.click("CommandWriteAll");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().progress().snapshot().done >= 5, 5000);
        f.click("CommandCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!f.w().boardBusy(), 3000);
        const auto p = f.w().progress().snapshot();
        QVERIFY2(p.done < p.total, qPrintable(QStringLiteral("%1 of %2").arg(p.done).arg(p.total)));
        // The window says that the board now holds a half-written configuration.
        const auto texts = f.prompts.texts();
        QCOMPARE(texts.size(), std::size_t(2));
        QCOMPARE(texts[0], std::string(kOperationCancelled));
        QVERIFY2(texts[1].starts_with("The board now holds a partly written configuration ("), texts[1].c_str());

        // Nothing of the Write All comes after its end: two version requests
        // sent after it add to the board's log exactly the same number of
        // lines each (a late write would land before the first one's).
        const QString log = link + ".log";
        std::size_t counts[3] = {};
        counts[0] = lineCount(log);
        for (int i = 1; i < 3; ++i) {
            f.click("CommandGenVersion");
            QVERIFY(f.waitIdle());
            QTRY_VERIFY_WITH_TIMEOUT(lineCount(log) > counts[i - 1], 5000);
            counts[i] = lineCount(log);
        }
        QCOMPARE(counts[1] - counts[0], counts[2] - counts[1]);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n")));
    }

    // Closing while a job runs cancels it; the window closes once it ended.
    void close_duringAJobCancelsAndClosesAfterIt() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        test::SimBoardProcess sim(TARVEX_SIM_PROGRAM, link, {"--pace"});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        WindowFixture f(link.toStdString());
        f.click("CommandReadAll");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().progress().snapshot().done >= 2, 5000);
        QVERIFY(!f.w().close());
        QVERIFY(f.w().isVisible());
        QVERIFY(f.w().progress().cancelRequested());
        QTRY_VERIFY_WITH_TIMEOUT(!f.w().isVisible(), 3000);
        QVERIFY(!f.w().boardBusy());
        QVERIFY(f.prompts.entries.empty());  // no "Operation cancelled" for a closing window
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n")));
    }

    // While a slow board answers a read (1.5 s late), a pin configuration
    // box and an event box are typed into and left with Enter and an enable
    // box is ticked: after the read every one is committed.
    // A Read All that breaks off leaves what the window holds exactly as it
    // was: no value of the board, no undo step, no new mark in the title.
    void readAll_thatBreaksOff_changesNothingInTheWindow_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("port gone") << "disconnect:150";
        QTest::newRow("silent") << "silent:40";
    }
    void readAll_thatBreaksOff_changesNothingInTheWindow() {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        test::SimBoardProcess sim(TARVEX_SIM_PROGRAM, link, {"--fault", fault});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        WindowFixture f(link.toStdString());
        QVERIFY(f.board().setup.portOpen());
        f.type("TextGenDCCAddress", "400");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().windowTitle().startsWith("* "), 2000);
        QVERIFY(f.waitIdle());
        const ConfigurationStore before = f.store();
        const std::string undo = f.w().history().undoText();
        const QString title = f.w().windowTitle();
        f.prompts.clear();

        f.click("CommandReadAll");
        QVERIFY(f.waitIdle(30000));
        QVERIFY2(f.store() == before, "the window took values of a read that broke off");
        QCOMPARE(f.w().history().undoText(), undo);
        QCOMPARE(f.w().windowTitle(), title);
        QCOMPARE(f.text("TextGenDCCAddress"), QString("400"));
        const std::string said = f.prompts.joined();
        QVERIFY2(said.find("Read All stopped at ") != std::string::npos, said.c_str());
        QVERIFY2(said.find("Nothing was changed.") != std::string::npos, said.c_str());
    }

    void input_whileASlowBoardAnswers_isCommittedAfterTheRead() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        test::SimBoardProcess sim(TARVEX_SIM_PROGRAM, link, {"--fault", "slow:1500"});
        QVERIFY2(sim.ready, qPrintable(sim.readyLine));
        WindowFixture f(link.toStdString());
        QVERIFY(f.board().setup.portOpen());
        f.w().activateWindow();
        f.store().pins[0].pinConfig[0] = 3;  // the PWM page
        f.store().pins[0].pinConfig[3] = 20;
        f.w().applyRefreshes({Refresh::PinConfigPage});
        auto* accel = f.get<QLineEdit>("TextPWMAccel");
        auto* on = f.get<QLineEdit>("TextECon(0)");
        auto* enable = f.get<QCheckBox>("CheckInitEE(0)");
        QCOMPARE(accel->text(), QString("20"));
        QVERIFY(!enable->isChecked());

        f.click("CommandGenVersion");  // one exchange, answered late
        QVERIFY(f.w().boardBusy());
        for (QLineEdit* box : {accel, on}) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, box == accel ? "9" : "5");
            QTest::keyClick(box, Qt::Key_Return);
        }
        QTest::keyClick(enable, Qt::Key_Space);
        QVERIFY(f.waitIdle(10000));
        QCOMPARE(accel->text(), QString("9"));
        QCOMPARE(int(f.store().pins[0].pinConfig[3]), 9);
        QCOMPARE(on->text(), QString("5"));
        QCOMPARE(int(f.store().eventControl[0].eventOn[0]), 5);
        QVERIFY(enable->isChecked());
        QVERIFY(f.events().initEnable(0));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n")));
    }
};

QTEST_MAIN(TestResponsive)
#include "tst_Responsive.moc"
