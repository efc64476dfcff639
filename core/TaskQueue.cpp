/*
 * A mutex-guarded queue: put wakes one waiting taker, and take blocks while the queue is empty.
 */
#include "TaskQueue.h"

#include <QMutexLocker>

void TaskQueue::put(const QString &task) {
    QMutexLocker lock(&m_mutex);
    m_tasks.enqueue(task);
    m_ready.wakeOne();
}

QString TaskQueue::take() {
    QMutexLocker lock(&m_mutex);
    // This is a loop because wakes can be spurious.
    while (m_tasks.isEmpty())
        m_ready.wait(&m_mutex);
    return m_tasks.dequeue();
}

int TaskQueue::size() const {
    QMutexLocker lock(&m_mutex);
    return m_tasks.size();
}
