#include "BoardWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

namespace tarvex {

BoardWorker::BoardWorker(QObject* parent)
    : QObject(parent),
      m_thread(new QThread),
      m_boardSide(new QObject),
      m_stopping(std::make_shared<std::atomic<bool>>(false)) {
    m_thread->setObjectName("board");
    m_boardSide->moveToThread(m_thread);
    m_thread->start();
}

BoardWorker::~BoardWorker() {
    m_stopping->store(true);
    m_thread->quit();
    // A job blocked on a question waits for a queued call to this thread:
    // deliver those calls while waiting, or neither side would go on.
    while (!m_thread->wait(QDeadlineTimer(10))) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    delete m_boardSide;
    delete m_thread;
}

void BoardWorker::post(std::function<void()> job, std::function<void()> finished) {
    if (m_stopping->load()) return;
    if (m_queued++ == 0) emit busyChanged(true);
    auto stopping = m_stopping;
    QMetaObject::invokeMethod(
        m_boardSide,
        [this, stopping, job = std::move(job), finished = std::move(finished)]() mutable {
            if (stopping->load()) return;
            job();
            // `this` stays valid: the destructor waits for this thread.
            QMetaObject::invokeMethod(
                this, [this, stopping, finished = std::move(finished)] {
                    if (!stopping->load()) jobEnded(finished);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BoardWorker::jobEnded(const std::function<void()>& finished) {
    if (finished) finished();
    if (--m_queued == 0) emit busyChanged(false);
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

GuiThreadPrompts::GuiThreadPrompts(Prompts& gui, QObject* guiObject) : m_gui(gui), m_guiObject(guiObject) {}

template <typename Result, typename Ask>
Result GuiThreadPrompts::onGuiThread(Result refused, Ask ask) {
    if (m_shutDown.load()) return refused;
    if (QThread::currentThread() == m_guiObject->thread()) return ask();
    Result result = refused;
    QMetaObject::invokeMethod(
        m_guiObject,
        [&] {
            if (!m_shutDown.load()) result = ask();
        },
        Qt::BlockingQueuedConnection);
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
