#pragma once

#include <QMutex>
#include <QQueue>
#include <QString>
#include <QWaitCondition>

// Unbounded first-in first-out queue of task texts, shared by several producers and the one
// device worker.
class TaskQueue final {
public:
    TaskQueue() = default;
    Q_DISABLE_COPY_MOVE(TaskQueue)

    void put(const QString &task); // never blocks
    QString take();                // blocks until a task is there
    int size() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    QQueue<QString> m_tasks;
};
