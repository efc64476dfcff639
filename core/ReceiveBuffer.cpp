/*
 * Passes bytes from the I/O thread's append to a worker's takes under one mutex. A wait condition
 * is woken on arrival, on close and by wakeReaders. Every take checks closed first, then stopping,
 * then data, so a close or stop wins over bytes still held.
 */
#include "ReceiveBuffer.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <utility>

void ReceiveBuffer::open() {
    QMutexLocker lock(&m_mutex);
    // Bytes left from an earlier opening are dropped.
    m_bytes.clear();
    m_open.store(true);
}

void ReceiveBuffer::close() {
    QMutexLocker lock(&m_mutex);
    m_open.store(false);
    m_arrived.wakeAll();
}

void ReceiveBuffer::append(const QByteArray &bytes) {
    if (bytes.isEmpty()) return;
    QMutexLocker lock(&m_mutex);
    m_bytes += bytes;
    // Only the newest kLimit bytes are kept: 4 MiB plus 10 bytes loses its first 10.
    if (m_bytes.size() > kLimit) m_bytes.remove(0, m_bytes.size() - kLimit);
    m_arrived.wakeAll();
}

ReceiveBuffer::Take ReceiveBuffer::takeSome(QDeadlineTimer deadline,
                                            const std::function<bool()> &stopping,
                                            QByteArray &out) {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        // Checked before the bytes, so what was held at close is never handed out.
        if (!m_open.load()) return Take::Closed;
        if (stopping()) return Take::Stopped;
        if (!m_bytes.isEmpty()) {
            out += std::exchange(m_bytes, QByteArray());
            return Take::Quiet;
        }
        if (deadline.hasExpired()) return Take::Quiet;
        ++m_waiting;
        // The wait releases the mutex; append, close, wakeReaders or the deadline end it, and the
        // loop checks every condition again.
        m_arrived.wait(&m_mutex, deadline);
        --m_waiting;
    }
}

void ReceiveBuffer::wakeReaders() {
    QMutexLocker lock(&m_mutex);
    m_arrived.wakeAll();
}

ReceiveBuffer::Take ReceiveBuffer::takeOnceQuiet(int quietMs, const std::function<bool()> &stopping,
                                                 QByteArray &out) {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (!m_open.load()) return Take::Closed;
        if (stopping()) return Take::Stopped;
        out += std::exchange(m_bytes, QByteArray());
        // The quiet timer restarts after each batch, so a steady stream keeps this reading until
        // quietMs pass with nothing.
        QDeadlineTimer quiet(quietMs, Qt::PreciseTimer);
        while (m_bytes.isEmpty() && m_open.load() && !quiet.hasExpired())
            m_arrived.wait(&m_mutex, quiet);
        // A close during the wait reports Closed, even though out may already hold bytes taken in
        // this call.
        if (m_bytes.isEmpty()) return m_open.load() ? Take::Quiet : Take::Closed;
    }
}
