#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QWaitCondition>
#include <optional>

// Unbounded first-in first-out queue of tasks, shared by several producers and the one
// device worker.
template <typename Task> class TaskQueue final {
public:
    TaskQueue() = default;
    Q_DISABLE_COPY_MOVE(TaskQueue)

    // Never blocks.
    void put(Task task) {
        QMutexLocker lock(&m_mutex);
        m_tasks.enqueue(std::move(task));
        m_ready.wakeOne();
    }

    // Blocks until a task is there.
    Task take() {
        QMutexLocker lock(&m_mutex);
        ++m_waiting;
        while (m_tasks.isEmpty())
            m_ready.wait(&m_mutex);
        --m_waiting;
        return m_tasks.dequeue();
    }

    // Waits at most waitMs for a task; nullopt when none came.
    std::optional<Task> take(int waitMs) {
        QMutexLocker lock(&m_mutex);
        ++m_waiting;
        if (m_tasks.isEmpty()) m_ready.wait(&m_mutex, QDeadlineTimer(waitMs, Qt::PreciseTimer));
        --m_waiting;
        if (m_tasks.isEmpty()) return std::nullopt;
        return m_tasks.dequeue();
    }

    int size() const {
        QMutexLocker lock(&m_mutex);
        return m_tasks.size();
    }

    // Takers waiting for a task now; a test waits on it instead of on the clock.
    int waiting() const {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    QQueue<Task> m_tasks;
    int m_waiting = 0;
};
