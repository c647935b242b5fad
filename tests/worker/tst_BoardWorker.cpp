// The board thread: order, threads, busy state, and questions asked from a job.
#include "BoardWorker.h"
#include "RecordingPrompts.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace tarvex::test {

namespace {
// Records the thread every prompt was shown on.
class ThreadRecordingPrompts : public RecordingPrompts {
public:
    // Notes the thread first and then lets the base class give the answer.
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon) override {
        askedOn.push_back(QThread::currentThread());
        return RecordingPrompts::ask(text, buttons, icon);
    }
    void inform(const std::string& text, PromptIcon icon) override {
        askedOn.push_back(QThread::currentThread());
        RecordingPrompts::inform(text, icon);
    }
    // One entry for each prompt of either kind, in the order shown. The pointers are only
    // compared, never followed.
    std::vector<QThread*> askedOn;
};
}  // namespace

// The thread running these tests plays the GUI thread: it owns the workers and the prompts.
// Finished callbacks and queued questions reach it through its event loop, so a test has to
// process events, as the QTRY macros do, before it can see them.
class BoardWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void jobsRunInOrderOnTheBoardThread_finishedOnTheOwnersThread() {
        BoardWorker worker;
        QSignalSpy busy(&worker, &BoardWorker::busyChanged);
        std::vector<int> ran;  // written by the jobs only, read after the last finished
        std::vector<QThread*> jobThreads;
        std::vector<int> finished;
        bool finishedOnOwner = true;
        for (int i = 0; i < 5; ++i)
            worker.post(
                [&, i] {
                    // i is captured by value because the loop has moved on by the time the job
                    // runs; the vectors are captured by reference and must outlive the jobs.
                    ran.push_back(i);
                    jobThreads.push_back(QThread::currentThread());
                },
                [&, i] {
                    finished.push_back(i);
                    // Accumulated over all callbacks, so one call on the wrong thread keeps it
                    // false.
                    finishedOnOwner = finishedOnOwner && QThread::currentThread() == QCoreApplication::instance()->thread();
                    // Finished only after its own job ran.
                    QCOMPARE(int(ran.size()) > i, true);
                });
        // However quick the jobs are, their finished callbacks need this thread's event loop,
        // which has not run since the posts, so the worker must still be busy.
        QVERIFY(worker.busy());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), std::size_t(5), 5000);
        QVERIFY(!worker.busy());
        QCOMPARE(ran, (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(finished, (std::vector<int>{0, 1, 2, 3, 4}));
        QVERIFY(finishedOnOwner);
        for (QThread* t : jobThreads) QCOMPARE(t, worker.boardThread());
        QVERIFY(worker.boardThread() != QThread::currentThread());
        // One busy period for the five jobs.
        QCOMPARE(busy.count(), 2);
        // The first change is to busy and the second back to idle; a count above two would mean
        // the state flickered between jobs.
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
    }

    void questionFromTheBoardThread_isAnsweredOnTheGuiThread() {
        BoardWorker worker;
        ThreadRecordingPrompts gui;
        gui.answers = {PromptAnswer::Yes};
        QObject guiObject;
        GuiThreadPrompts prompts(gui, &guiObject);
        // Starts as something other than the scripted Yes, so an answer that never arrived would
        // be noticed.
        PromptAnswer answer = PromptAnswer::Cancel;
        bool done = false;
        worker.post(
            [&] {
                prompts.inform("Erasing", PromptIcon::Information);
                answer = prompts.ask("Really?", PromptButtons::YesNo, PromptIcon::Question);
            },
            [&] { done = true; });
        // Has to wait by processing events: the job is blocked until this thread shows its
        // prompts, so a plain blocking wait here would lock both threads.
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(answer, PromptAnswer::Yes);
        QCOMPARE(gui.texts(), (std::vector<std::string>{"Erasing", "Really?"}));
        QCOMPARE(gui.askedOn, (std::vector<QThread*>{QThread::currentThread(), QThread::currentThread()}));
        // On the GUI thread itself the question is asked directly.
        gui.answers = {PromptAnswer::Ok};
        // A queued call that waited for this thread would wait on itself; it must go straight
        // through and become the third entry in askedOn.
        QCOMPARE(prompts.ask("Here?", PromptButtons::OkCancel), PromptAnswer::Ok);
        QCOMPARE(gui.askedOn.size(), std::size_t(3));
    }

    // A question still waiting when the window closes is either shown or,
    // after shutDown, given the answer that changes nothing.
    void destroyedWhileAJobWaitsOnAQuestion_doesNotDeadlock_data() {
        QTest::addColumn<bool>("shutDown");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("given");   // the user's answer when it is shown
        QTest::addColumn<int>("answer");
        QTest::newRow("OK/Cancel asked during the close")
            << false << int(PromptButtons::OkCancel) << int(PromptAnswer::Ok) << int(PromptAnswer::Ok);
        // Here "given" only sets the value the result starts with. It differs from the expected
        // Cancel, so the test sees that the refusal really replaced it.
        QTest::newRow("OK/Cancel refused after shutDown")
            << true << int(PromptButtons::OkCancel) << int(PromptAnswer::Ok) << int(PromptAnswer::Cancel);
        QTest::newRow("Yes/No asked during the close")
            << false << int(PromptButtons::YesNo) << int(PromptAnswer::Yes) << int(PromptAnswer::Yes);
        QTest::newRow("Yes/No refused after shutDown")
            << true << int(PromptButtons::YesNo) << int(PromptAnswer::Yes) << int(PromptAnswer::No);
    }
    void destroyedWhileAJobWaitsOnAQuestion_doesNotDeadlock() {
        QFETCH(bool, shutDown);
        QFETCH(int, buttons);
        QFETCH(int, given);
        QFETCH(int, answer);
        ThreadRecordingPrompts gui;
        // After shutDown no prompt may be shown, so no answer is prepared.
        if (!shutDown) gui.answers = {PromptAnswer(given)};
        QObject guiObject;
        GuiThreadPrompts prompts(gui, &guiObject);
        QSemaphore aboutToAsk;
        PromptAnswer got = PromptAnswer(given);
        bool secondJobRan = false;
        // Held by pointer so that the test picks the moment of destruction. It is declared after
        // everything the jobs refer to, so an early return destroys it first too.
        auto worker = std::make_unique<BoardWorker>();
        worker->post([&] {
            aboutToAsk.release();
            got = prompts.ask("Erase?", PromptButtons(buttons));
        });
        worker->post([&] { secondJobRan = true; });
        // No event is processed here: the question is still queued when the worker goes.
        aboutToAsk.acquire();
        // Has to happen before the worker goes, since its destructor deals with the question that
        // is still waiting.
        if (shutDown) prompts.shutDown();
        // The hard case: the destructor runs on the very thread the question is queued for, so
        // simply waiting for the job would never end.
        worker.reset();
        // A job that had not started when the worker was destroyed is dropped, not run.
        QVERIFY(!secondJobRan);
        QCOMPARE(int(got), answer);
        // In the rows where the question is shown, the result starts out equal to the expected
        // answer, so it is this text that proves the user was asked.
        QCOMPARE(gui.texts(), shutDown ? std::vector<std::string>{} : std::vector<std::string>{"Erase?"});
    }
};

}  // namespace tarvex::test

QTEST_GUILESS_MAIN(tarvex::test::BoardWorkerTest)
#include "tst_BoardWorker.moc"
