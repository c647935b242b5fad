#pragma once
// The board thread. Every call that can touch the port (transactions,
// scheduled operations, erase, opening and closing ports, tunnelling, live
// control, broadcasts, the feedback monitor's polls) runs as a job on one
// long-lived thread, so the window keeps drawing while the board answers. A
// port opened by a job belongs to the board thread, as a serial port must.
//
// The queue stays on the owner's side: one job at a time is handed to the
// board thread, and the next one only after the previous job's `finished`
// has run on the owner's thread. So a `finished` callback may read whatever
// its job wrote: nothing runs on the board thread meanwhile. Each job goes
// over and comes back through a mutex-guarded slot, which also orders the
// two threads' memory for ThreadSanitizer (Qt's event queue is not
// instrumented).
//
// What a job touches (the board context: link, setup, the board's copy of
// the store) belongs to the board thread from its dispatch until its
// `finished`; the owner reaches it only while dispatched() is false.

#include "Prompts.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace tarvex {

namespace detail {
// The board thread's end of the hand-over. The queued call that wakes it
// carries no data (a call by name): the job itself is taken from the
// mutex-guarded slot, so ThreadSanitizer sees the order.
class BoardSide : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void()> run;  // set before the thread starts
    Q_INVOKABLE void runJob() { run(); }
};

// The GUI thread's end of a question asked from the board thread; the
// question is handed over under `mutex`, the blocking call carries none.
class QuestionRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::mutex mutex;
    std::function<void()>* question = nullptr;  // under mutex
    Q_INVOKABLE void answer();
};
}  // namespace detail

// User work is what the user asked for: the window shows it as busy and
// holds input back until it ended. Background work (port list, polls) is
// never shown and never holds input back.
enum class JobKind { User, Background };

class BoardWorker : public QObject {
    Q_OBJECT
public:
    explicit BoardWorker(QObject* parent = nullptr);
    // shutDown() if it was not called.
    ~BoardWorker() override;

    // Call on the owner's thread. Jobs run one at a time in posting order on
    // the board thread. `finished` runs on the owner's thread after the job
    // ended and before the next job is handed over.
    void post(std::function<void()> job, std::function<void()> finished = {}) {
        post(JobKind::User, std::move(job), std::move(finished));
    }
    void post(JobKind kind, std::function<void()> job, std::function<void()> finished = {});

    // Runs on the owner's thread just before a job is handed over (the board
    // is idle then): the place to copy what the job works on.
    void setBeforeDispatch(std::function<void(JobKind)> hook) { m_beforeDispatch = std::move(hook); }
    // Queued calls to this object are delivered while shutDown() waits (the
    // questions a job asks); null: every queued call of the owner's thread.
    void setQuestionRelay(QObject* relay) { m_relay = relay; }

    // A job queued or on the board thread (owner's thread).
    bool busy() const { return !m_queue.empty() || m_dispatched || m_inFinished; }
    // A user job queued or on the board thread, not counting the one whose
    // `finished` is running (owner's thread).
    bool userWorkPending() const { return m_userJobs > 0; }
    // A job is on the board thread: the board context is not the owner's now.
    bool dispatched() const { return m_dispatched; }

    // Jobs not yet handed over are dropped, their `finished` never runs.
    void dropQueued();
    // Drops the queue, lets the running job end (request its cancel first),
    // then stops the thread. Questions the job asks meanwhile are still
    // delivered (see setQuestionRelay, GuiThreadPrompts::shutDown), so a job
    // waiting for an answer cannot hold this forever. Nothing is delivered
    // to the owner afterwards; post() does nothing.
    void shutDown();

    QThread* boardThread() const { return m_thread; }

signals:
    // On the owner's thread: true when the first job is posted, false after
    // the `finished` of the last one.
    void busyChanged(bool busy);
    // On the owner's thread after each job's `finished`, before the next
    // job is handed over (the board context is the owner's then).
    void jobDone();

private:
    struct Job {
        JobKind kind = JobKind::User;
        std::function<void()> work;
        std::function<void()> finished;
    };
    // The hand-over between the threads; every access under `mutex`.
    struct Slot {
        std::mutex mutex;
        std::function<void()> work;
        bool returned = false;
    };

    void dispatchNext();
    Q_INVOKABLE void jobReturned();

    QThread* m_thread;
    detail::BoardSide* m_boardSide;  // lives on the board thread
    QObject* m_relay = nullptr;
    std::shared_ptr<Slot> m_slot;
    std::deque<Job> m_queue;  // owner's thread
    std::function<void()> m_currentFinished;
    std::function<void(JobKind)> m_beforeDispatch;
    JobKind m_currentKind = JobKind::User;
    int m_userJobs = 0;
    bool m_dispatched = false;
    bool m_inFinished = false;
    bool m_wasBusy = false;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    bool m_stopped = false;
};

// Prompts for jobs: a question asked on the board thread is shown on the GUI
// thread (the thread of guiObject) and the job waits for the answer, as it
// would for a modal message box; called on the GUI thread it asks directly.
class GuiThreadPrompts final : public Prompts {
public:
    // gui shows the real dialogs; both must outlive this object.
    GuiThreadPrompts(Prompts& gui, QObject* guiObject);
    ~GuiThreadPrompts() override;

    void inform(const std::string& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon = PromptIcon::None) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override;
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override;

    // The program is closing: nothing more is shown; questions get the
    // refusing answer (OK, Cancel or No), file dialogs the empty path.
    void shutDown() { m_shutDown.store(true); }
    void resume() { m_shutDown.store(false); }  // the window stays after all
    bool isShutDown() const { return m_shutDown.load(); }
    // The object the questions are delivered to (BoardWorker::setQuestionRelay).
    QObject* relay() const { return m_relay; }

private:
    template <typename Result, typename Ask>
    Result onGuiThread(Result refused, Ask ask);

    Prompts& m_gui;
    detail::QuestionRelay* m_relay;  // on guiObject's thread
    std::atomic<bool> m_shutDown{false};
};

// The answer that leaves everything as it was.
PromptAnswer refusingAnswer(PromptButtons buttons);

}  // namespace tarvex
