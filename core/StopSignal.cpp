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
}
