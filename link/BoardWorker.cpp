#include "BoardWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

namespace tarvex {

BoardWorker::BoardWorker(QObject* parent)
    : QObject(parent),
      m_thread(new QThread),
      m_boardSide(new detail::BoardSide),
      m_slot(std::make_shared<Slot>()),
      m_stopping(std::make_shared<std::atomic<bool>>(false)) {
    m_thread->setObjectName("board");
    // Runs on the board thread; everything it reads was set before the
    // thread started or is taken from the slot under its mutex.
    m_boardSide->run = [this, slot = m_slot, stopping = m_stopping] {
        std::function<void()> work;
        {
            const std::lock_guard lock(slot->mutex);
            work = std::move(slot->work);
            slot->work = {};
        }
        if (!stopping->load() && work) work();
        // The job's closure goes here, on its own thread.
        work = {};
        {
            const std::lock_guard lock(slot->mutex);
            slot->returned = true;
        }
        // `this` stays valid: shutDown() waits for this thread, and a call
        // queued to a deleted object is dropped.
        if (!stopping->load()) QMetaObject::invokeMethod(this, "jobReturned", Qt::QueuedConnection);
    };
    m_boardSide->moveToThread(m_thread);
    m_thread->start();
}

BoardWorker::~BoardWorker() { shutDown(); }

void BoardWorker::shutDown() {
    if (m_stopped) return;
    m_stopped = true;
    dropQueued();
    m_stopping->store(true);
    m_thread->quit();
    // A job blocked on a question waits for a queued call to this thread:
    // deliver those calls while waiting, or neither side would go on.
    while (!m_thread->wait(QDeadlineTimer(10))) QCoreApplication::sendPostedEvents(m_relay, QEvent::MetaCall);
    delete m_boardSide;
    m_boardSide = nullptr;
    delete m_thread;
    m_thread = nullptr;
    m_dispatched = false;
    m_userJobs = 0;
}

void BoardWorker::post(JobKind kind, std::function<void()> job, std::function<void()> finished) {
    if (m_stopping->load()) return;
    m_queue.push_back(Job{kind, std::move(job), std::move(finished)});
    if (kind == JobKind::User) ++m_userJobs;
    if (!m_wasBusy) {
        m_wasBusy = true;
        emit busyChanged(true);
    }
    dispatchNext();
}

void BoardWorker::dropQueued() {
    for (const Job& j : m_queue)
        if (j.kind == JobKind::User) --m_userJobs;
    m_queue.clear();
}

void BoardWorker::dispatchNext() {
    if (m_dispatched || m_inFinished || m_stopping->load()) return;
    if (m_queue.empty()) {
        if (m_wasBusy) {
            m_wasBusy = false;
            emit busyChanged(false);
        }
        return;
    }
    Job job = std::move(m_queue.front());
    m_queue.pop_front();
    m_currentKind = job.kind;
    m_currentFinished = std::move(job.finished);
    if (m_beforeDispatch) m_beforeDispatch(job.kind);
    m_dispatched = true;
    {
        const std::lock_guard lock(m_slot->mutex);
        m_slot->work = std::move(job.work);
        m_slot->returned = false;
    }
    QMetaObject::invokeMethod(m_boardSide, "runJob", Qt::QueuedConnection);
}

void BoardWorker::jobReturned() {
    if (m_stopping->load()) return;
    {
        // Pairs with the board thread's release: what the job wrote is
        // visible here from now on.
        const std::lock_guard lock(m_slot->mutex);
        if (!m_slot->returned) return;
        m_slot->returned = false;
    }
    m_dispatched = false;
    if (m_currentKind == JobKind::User) --m_userJobs;
    std::function<void()> finished = std::move(m_currentFinished);
    m_currentFinished = {};
    m_inFinished = true;
    if (finished) finished();
    emit jobDone();
    m_inFinished = false;
    dispatchNext();
}

PromptAnswer refusingAnswer(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    case PromptButtons::YesNo: return PromptAnswer::No;
    case PromptButtons::SaveDiscardCancel: return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

void detail::QuestionRelay::answer() {
    std::function<void()>* q = nullptr;
    {
        const std::lock_guard lock(mutex);
        q = question;
    }
    if (q) (*q)();
    // The answer is written: the asking thread takes it under the lock.
    const std::lock_guard lock(mutex);
    question = nullptr;
}

GuiThreadPrompts::GuiThreadPrompts(Prompts& gui, QObject* guiObject)
    : m_gui(gui), m_relay(new detail::QuestionRelay) {
    m_relay->setObjectName("questionRelay");
    m_relay->moveToThread(guiObject->thread());
}

GuiThreadPrompts::~GuiThreadPrompts() { delete m_relay; }

template <typename Result, typename Ask>
Result GuiThreadPrompts::onGuiThread(Result refused, Ask ask) {
    if (m_shutDown.load()) return refused;
    if (QThread::currentThread() == m_relay->thread()) return ask();
    Result result = refused;
    std::function<void()> question = [&] {
        if (!m_shutDown.load()) result = ask();
    };
    {
        const std::lock_guard lock(m_relay->mutex);
        m_relay->question = &question;
    }
    // By name and without data: the question goes over under the mutex.
    QMetaObject::invokeMethod(m_relay, "answer", Qt::BlockingQueuedConnection);
    const std::lock_guard lock(m_relay->mutex);
    m_relay->question = nullptr;
    return result;
}
void GuiThreadPrompts::inform(const std::string& text, PromptIcon icon) {
    onGuiThread(false, [&] {
        m_gui.inform(text, icon);
        return true;
    });
}

PromptAnswer GuiThreadPrompts::ask(const std::string& text, PromptButtons buttons, PromptIcon icon) {
    return onGuiThread(refusingAnswer(buttons), [&] { return m_gui.ask(text, buttons, icon); });
}

std::string GuiThreadPrompts::chooseOpenPath(const std::string& filter, const std::string& initialName) {
    return onGuiThread(std::string(), [&] { return m_gui.chooseOpenPath(filter, initialName); });
}

std::string GuiThreadPrompts::chooseSavePath(const std::string& filter, const std::string& initialName) {
    return onGuiThread(std::string(), [&] { return m_gui.chooseSavePath(filter, initialName); });
}

}  // namespace tarvex
