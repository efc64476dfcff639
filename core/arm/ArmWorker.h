#pragma once

#include "PromptExchange.h"
#include "TaskQueue.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

class ArmLink;
class QThread;
class SerialLink;
class StopSignal;

// One piece of work for the arm's worker, in the order queued: its kind, for the printed
// diagnostics and the test seam, and the work itself, which runs on the worker thread and
// reports back to the part that queued it through queued calls.
struct ArmTask {
    enum class Kind {
        Wake,          // nothing: wakes the worker when it is told to end
        Move,          // a position statement; its answer confirms or refuses the position
        Home,          // the origin read, then the move there
        Read,          // where the arm is
        Download,      // a group stored under a number
        Erase,         // one stored group, or all
        RunUpload,     // the table typed for an online run, then started
        FollowRun,     // the online run's markers, until it ends
        Record,        // the position read until the recording ends
        RunGroup,      // a stored group's answer read, then its end awaited
        List,          // what the controller holds
        UserStatement, // a statement the user typed, sent unchanged
        Statement,     // one that waits for no answer, typed once the controller answers
    };
    Kind kind = Kind::Wake;
    std::function<void()> work;
};

// The arm's worker: one thread running tasks one at a time, in the order they were queued,
// and the exchange with the controller's prompt that every task types through. Every wait of
// the worker ends at once when the stop signal stops.
class ArmWorker final {
public:
    // While a stored group plays and no task waits, the worker looks at the line this often.
    static constexpr int kIdleWatchMs = 20;

    ArmWorker(ArmLink &link, StopSignal &stop);
    // Ends the thread (see shutdown); one still running is left to the process rather than
    // destroyed while it runs.
    ~ArmWorker();
    Q_DISABLE_COPY_MOVE(ArmWorker)

    void start();
    // Any thread; never blocks.
    void put(ArmTask task);
    int queued() const { return m_tasks.size(); }

    // Called on the worker thread whenever no task waits, every kIdleWatchMs, while it returns
    // true; a task put meanwhile wakes the worker at once. Set before start().
    void setIdleWatch(std::function<bool()> watch) { m_idleWatch = std::move(watch); }

    // Worker thread only: the port and the exchange with its prompt, set for the port open
    // now.
    SerialLink &serial() const;
    PromptExchange &prompt();
    StopSignal &stopSignal() const { return m_stop; }
    // How long the controller's file system may take to answer a removal, a rename or a
    // listing (PromptExchange::kFileMs unless set, as a test does for a slow one). Any thread.
    int fileAnswerMs() const { return m_fileAnswerMs.load(); }
    void setFileAnswerMs(int ms) { m_fileAnswerMs = ms; }
    bool running() const { return m_running.load(); }

    // Any thread. Types a statement that waits for no answer (the nozzle, teach mode, a group
    // started): at once while the controller answers, so it goes out as the user meant it;
    // while it answers nothing, not even an interrupt, it waits its turn in the queue and is
    // typed only once an interrupt is answered, so it cannot run whenever the controller wakes.
    void type(const QString &statement);

    // A test seam: once held, the worker finishes the task it runs, and the next task it takes
    // waits until the release before it runs. held() tells that a task waits so.
    void hold();
    void release();
    bool held() const;

    // Waits until the worker has no task running or waiting, at most timeoutMs: a cancelled
    // transfer cleans up before the program ends. True when it is idle.
    bool waitUntilIdle(int timeoutMs);

    // Every wait of the worker returns at once; the worker then ends.
    void requestStop();
    // Ends the worker; true when it ended within timeoutMs.
    bool shutdown(int timeoutMs);

private:
    void run();
    // Waits while held; false when stopping.
    bool waitWhileHeld();
    void setBusy(bool busy);

    ArmLink &m_link;
    StopSignal &m_stop;
    PromptExchange m_prompt;
    int m_promptOpening = 0; // the opening the exchange was set for; worker thread only
    TaskQueue<ArmTask> m_tasks;
    std::function<bool()> m_idleWatch;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_fileAnswerMs{PromptExchange::kFileMs};

    mutable QMutex m_stateMutex;
    QWaitCondition m_stateChanged;
    bool m_hold = false;    // guarded by m_stateMutex
    bool m_waiting = false; // held and waiting; guarded
    bool m_busy = false;    // a task runs; guarded
};
