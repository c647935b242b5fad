#pragma once
// The board thread. Every call that can touch the port (transactions,
// scheduled operations, erase, opening and closing ports, tunnelling, live
// control, broadcasts, the feedback monitor's polls) runs as a job on one
// long-lived thread, one at a time, in the order posted, so the window keeps
// drawing while the board answers. A port opened by a job belongs to the
// board thread, as a serial port must.
//
// Everything a job touches (store, link, session) is used by the job alone
// while it runs: the window reads it only while no job is queued or running,
// or in the `finished` callback.

#include "Prompts.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace tarvex {

class BoardWorker : public QObject {
    Q_OBJECT
public:
    explicit BoardWorker(QObject* parent = nullptr);
    // Jobs not yet started are dropped; the running job ends (request its
    // cancel first), then the thread stops. Questions the job asks meanwhile
    // are still delivered on this thread (see GuiThreadPrompts::shutDown), so
    // a job waiting for an answer cannot hold the destructor forever.
    ~BoardWorker() override;

    // Call on the owner's thread. Queued; jobs run one at a time in order on
    // the board thread. `finished` runs on the owner's thread after the job
    // ended (and before busyChanged(false)).
    void post(std::function<void()> job, std::function<void()> finished = {});
    // A job queued or running (owner's thread).
    bool busy() const { return m_queued > 0; }
    QThread* boardThread() const { return m_thread; }

signals:
    // On the owner's thread: true when the first job is posted, false after
    // the `finished` of the last one.
    void busyChanged(bool busy);

private:
    void jobEnded(const std::function<void()>& finished);

    QThread* m_thread;
    QObject* m_boardSide;  // lives on the board thread; jobs are queued calls to it
    int m_queued = 0;
    std::shared_ptr<std::atomic<bool>> m_stopping;
};

// Prompts for jobs: a question asked on the board thread is shown on the GUI
// thread (the thread of guiObject) and the job waits for the answer, as it
// would for a modal message box; called on the GUI thread it asks directly.
class GuiThreadPrompts final : public Prompts {
public:
    // gui shows the real dialogs; both must outlive this object.
    GuiThreadPrompts(Prompts& gui, QObject* guiObject);

    void inform(const std::string& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon = PromptIcon::None) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& initialName) override;
    std::string chooseSavePath(const std::string& filter, const std::string& initialName) override;

    // The program is closing: nothing more is shown; questions get the
    // refusing answer (OK, Cancel or No), file dialogs the empty path.
    void shutDown() { m_shutDown.store(true); }
    void resume() { m_shutDown.store(false); }  // the window stays after all
    bool isShutDown() const { return m_shutDown.load(); }

private:
    template <typename Result, typename Ask>
    Result onGuiThread(Result refused, Ask ask);

    Prompts& m_gui;
    QObject* m_guiObject;
    std::atomic<bool> m_shutDown{false};
};

// The answer that leaves everything as it was.
PromptAnswer refusingAnswer(PromptButtons buttons);

}  // namespace tarvex
