// Closing the window in every state ends cleanly: no crash, nothing
// delivered to a half-destroyed window.
#include "WindowFixture.h"

#include "BoardContext.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace tarvex;
using tarvex::test::WindowFixture;

class TestClose : public QObject {
    Q_OBJECT
private slots:
    // Typing (its commit still pending), a job on the board thread, then
    // the window closed and the question answered: the job is cancelled,
    // nothing reaches a half-destroyed window, and Save still saves. Many
    // rounds, since the old fault came from the order of queued calls.
    void close_duringAJobWithACommitPending_endsCleanly_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("destroyAtOnce");  // the program ends while the job still runs
        QTest::newRow("save") << int(PromptAnswer::Save) << false;
        QTest::newRow("discard") << int(PromptAnswer::Discard) << false;
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << false;
        QTest::newRow("discard, destroyed at once") << int(PromptAnswer::Discard) << true;
    }
    void close_duringAJobWithACommitPending_endsCleanly() {
        QFETCH(int, answer);
        QFETCH(bool, destroyAtOnce);
        const auto a = PromptAnswer(answer);
        QTemporaryDir dir;
        // The sanitizer run asks for 50 (script/test --sanitize); ten in the
        // plain run keep it short.
        const int rounds = qEnvironmentVariableIsSet("TARVEX_CLOSE_ROUNDS")
                               ? qEnvironmentVariableIntValue("TARVEX_CLOSE_ROUNDS")
                               : 10;
        QVERIFY(rounds > 0);
        for (int round = 0; round < rounds; ++round) {
            auto f = std::make_unique<WindowFixture>("sim");
            f->w().activateWindow();
            QLineEdit* id = f->get<QLineEdit>("TextGenIDString");
            id->setFocus();
            QTest::keyClicks(id, "AB");
            if (destroyAtOnce)
                // A job that runs until it is cancelled and then takes a
                // while to end, as an exchange waiting for its reply does.
                f->w().runBoardJob([](BoardContext& b) {
                    while (!b.progress().cancelRequested()) QThread::yieldCurrentThread();
                    QThread::msleep(50);
                });
            else
                f->click("cmdSetTM");
            const QString path = dir.filePath(QStringLiteral("close-%1.dat").arg(round));
            f->prompts.answers = {a};
            f->prompts.paths = {path.toStdString()};
            f->w().close();
            if (destroyAtOnce) {
                QVERIFY(f->w().anyBoardJob());
                f.reset();
                continue;
            }
            if (a == PromptAnswer::Cancel) {
                QVERIFY(f->waitIdle());
                QVERIFY(f->w().isVisible());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(!f->w().isVisible(), 5000);
            }
            // The question only: a job's message after it is refused for a
            // closing window (Cancel keeps the window, and the job's message).
            QVERIFY(!f->prompts.entries.empty());
            QVERIFY(QString::fromStdString(f->prompts.entries[0].text).contains("not saved"));
            if (a != PromptAnswer::Cancel) QCOMPARE(f->prompts.entries.size(), std::size_t(1));
            QCOMPARE(QFile::exists(path), a == PromptAnswer::Save);
            f.reset();
        }
    }

    // SIGTERM while the unsaved-changes question is open: the question goes
    // and the window still closes, the job cancelled.
    void signal_whileTheCloseQuestionIsOpen_stillCloses() {
        WindowFixture f("sim");
        f.w().activateWindow();
        f.type("TextGenDCCAddress", "400");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().windowTitle().startsWith("* "), 2000);
        f.w().runBoardJob([](BoardContext& b) {
            while (!b.progress().cancelRequested()) QThread::yieldCurrentThread();
        });
        f.prompts.answers = {PromptAnswer::Cancel};  // what the closed question answers
        f.prompts.whileAsking = [&f] { f.w().closeForSignal(); };
        f.w().close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.w().isVisible(), 5000);
        QVERIFY(!f.w().anyBoardJob());
    }
};

QTEST_MAIN(TestClose)
#include "tst_Close.moc"
