#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QWaitCondition>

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
        while (m_tasks.isEmpty())
            m_ready.wait(&m_mutex);
        return m_tasks.dequeue();
    }

    int size() const {
        QMutexLocker lock(&m_mutex);
        return m_tasks.size();
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    QQueue<Task> m_tasks;
};
