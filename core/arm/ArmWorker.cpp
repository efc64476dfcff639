/*
 * Runs the arm's tasks on one worker thread in the order queued. put() feeds the queue from any
 * thread, and run() takes each task, waits while a test hold is set, marks itself busy around the
 * work and prints a task's exception with its kind rather than ending. One mutex and wait
 * condition carry the hold, waiting and busy flags that hold(), release(), waitUntilIdle() and
 * requestStop() set, read or wake. type() writes a statement at once while the prompt answers or
 * no port is open; otherwise it queues the statement behind the tasks already waiting.
 */
#include "ArmWorker.h"

#include "ArmLink.h"
#include "Console.h"
#include "SerialLink.h"
#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

namespace {
// Gives the name that run() prints when a task fails; a value outside the listed kinds gives an
// empty name.
QString kindName(ArmTask::Kind kind) {
    switch (kind) {
    case ArmTask::Kind::Wake:
        return QStringLiteral("wake");
    case ArmTask::Kind::Move:
        return QStringLiteral("move");
    case ArmTask::Kind::Home:
        return QStringLiteral("go home");
    case ArmTask::Kind::Read:
        return QStringLiteral("read position");
    case ArmTask::Kind::Download:
        return QStringLiteral("download");
    case ArmTask::Kind::Erase:
        return QStringLiteral("erase");
    case ArmTask::Kind::RunUpload:
        return QStringLiteral("online run");
    case ArmTask::Kind::FollowRun:
        return QStringLiteral("follow run");
    case ArmTask::Kind::Record:
        return QStringLiteral("record");
    case ArmTask::Kind::RunGroup:
        return QStringLiteral("run group");
    case ArmTask::Kind::List:
        return QStringLiteral("list");
    case ArmTask::Kind::UserStatement:
        return QStringLiteral("user statement");
    case ArmTask::Kind::Statement:
        return QStringLiteral("statement");
    }
    return QString();
}
} // namespace

ArmWorker::ArmWorker(ArmLink &link, StopSignal &stop)
    : m_link(link), m_stop(stop), m_prompt(link.serial()) {}

ArmWorker::~ArmWorker() {
    // A thread that has not ended at once is released from the unique_ptr rather than destroyed
    // while it runs.
    if (!shutdown(0) && m_thread) (void)m_thread.release();
}

void ArmWorker::start() {
    // A second call does nothing, so a worker never has more than one thread.
    if (m_thread) return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("arm-worker"));
    m_thread->start();
}

void ArmWorker::put(ArmTask task) {
    m_tasks.put(std::move(task));
}

void ArmWorker::type(const QString &statement) {
    // With no port open nothing is queued: the write only prints.
    if (m_prompt.answering() || !m_link.isOpen()) {
        m_link.write(statement); // printed; skipped when no port is open
        return;
    }
    put({ArmTask::Kind::Statement, [this, statement] {
             try {
                 if (serial().isOpen()) prompt().ask(statement);
             } catch (const std::exception &error) { // the port went, or stopping
                 Console::printLine(QString::fromUtf8(error.what()));
             }
         }});
}

SerialLink &ArmWorker::serial() const {
    return m_link.serial();
}

PromptExchange &ArmWorker::prompt() {
    // A port opened since the last statement has its controller at a fresh prompt.
    const int opening = m_link.openings();
    if (opening != m_promptOpening) {
        m_promptOpening = opening;
        m_prompt.reset();
    }
    return m_prompt;
}

void ArmWorker::hold() {
    QMutexLocker lock(&m_stateMutex);
    m_hold = true;
}

void ArmWorker::release() {
    QMutexLocker lock(&m_stateMutex);
    m_hold = false;
    m_stateChanged.wakeAll();
}

bool ArmWorker::held() const {
    QMutexLocker lock(&m_stateMutex);
    return m_waiting;
}

bool ArmWorker::waitWhileHeld() {
    QMutexLocker lock(&m_stateMutex);
    // A stop ends the wait even while held, and the false return makes run() leave its loop.
    while (m_hold && m_running.load()) {
        m_waiting = true;
        m_stateChanged.wait(&m_stateMutex);
    }
    m_waiting = false;
    return m_running.load();
}

void ArmWorker::setBusy(bool busy) {
    QMutexLocker lock(&m_stateMutex);
    m_busy = busy;
    m_stateChanged.wakeAll();
}

bool ArmWorker::waitUntilIdle(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_stateMutex);
    // The wait continues while a task runs or one waits; once stopping, it returns true without
    // waiting further.
    while ((m_busy || m_tasks.size() > 0) && m_running.load()) {
        if (deadline.hasExpired()) return false;
        m_stateChanged.wait(&m_stateMutex, deadline);
    }
    return true;
}

void ArmWorker::requestStop() {
    // exchange lets only the first caller go on, so the stop signal and the wake task are sent
    // once.
    if (!m_running.exchange(false)) return; // once is enough
    m_stop.requestStop();
    {
        QMutexLocker lock(&m_stateMutex);
        m_stateChanged.wakeAll();
    }
    // The empty task wakes a take() that waits without a timeout; run() then sees m_running false
    // and breaks.
    put(ArmTask{}); // wakes the worker if it waits for a task
}

bool ArmWorker::shutdown(int timeoutMs) {
    requestStop();
    return !m_thread || m_thread->wait(QDeadlineTimer(timeoutMs));
}

// Every wait is cut short when stopping, and a failing task ends alone.
void ArmWorker::run() {
    while (m_running.load()) {
        ArmTask task;
        // With an idle watch and nothing queued, take() waits at most kIdleWatchMs. On a timeout
        // the watch runs, and when it returns false the next take() waits without a limit.
        if (m_idleWatch && m_tasks.size() == 0) {
            std::optional<ArmTask> next = m_tasks.take(kIdleWatchMs);
            if (next) {
                task = std::move(*next);
            } else {
                if (!m_running.load()) break;
                if (m_idleWatch()) continue;
                task = m_tasks.take(); // nothing to watch: wait for work
            }
        } else {
            task = m_tasks.take();
        }
        if (!m_running.load()) break;
        // A task with no work, such as the wake task, is skipped without touching the hold or busy
        // flags.
        if (!task.work) continue;
        // Held, the task taken waits for the release before it runs.
        if (!waitWhileHeld()) break;
        setBusy(true);
        try {
            task.work();
        } catch (const std::exception &error) {
            Console::printLine(QStringLiteral("task %1 failed: %2")
                                   .arg(kindName(task.kind), QString::fromUtf8(error.what())));
        }
        setBusy(false);
    }
    setBusy(false);
}
