#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

bool StopSignal::waitFor(int ms) {
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(qMax(ms, 0), Qt::PreciseTimer);
    // Wake-ups can be spurious, so wait on the flag against one deadline.
    while (!m_stopping.load() && !deadline.hasExpired())
        m_changed.wait(&m_mutex, deadline);
    return !m_stopping.load();
}

void StopSignal::requestStop() {
    QMutexLocker lock(&m_mutex);
    m_stopping.store(true);
    m_changed.wakeAll();
    // Under the lock, so that no wake runs after its owner unsubscribed and went away.
    for (const std::function<void()> &wake : qAsConst(m_wakes))
        wake();
}

int StopSignal::subscribe(std::function<void()> wake) {
    QMutexLocker lock(&m_mutex);
    const int id = m_nextWake++;
    m_wakes.insert(id, std::move(wake));
    return id;
}

void StopSignal::unsubscribe(int id) {
    QMutexLocker lock(&m_mutex);
    m_wakes.remove(id);
}
