#include "SerialLink.h"

#include "Console.h"
#include "SerialIo.h"
#include "StopSignal.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <functional>

namespace {
// Longest wait for the I/O thread to end when the link is destroyed.
constexpr unsigned long kJoinMs = 3000;

bool stopping(const StopSignal *stop) {
    return stop && stop->stopping();
}

// Runs f on the thread of context and waits for it; directly when already there, where a
// blocking queued call would deadlock.
void runOn(QObject *context, const std::function<void()> &f) {
    if (QThread::currentThread() == context->thread())
        f();
    else
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
}

// A take from the receive buffer that did not end quietly ends the read with the reason.
void throwUnlessQuiet(ReceiveBuffer::Take take) {
    switch (take) {
    case ReceiveBuffer::Take::Quiet:
        return;
    case ReceiveBuffer::Take::Closed:
        throw LinkError(SerialFailure::kNotOpen);
    case ReceiveBuffer::Take::Stopped:
        throw LinkError(SerialFailure::kStopped);
    }
}
} // namespace

SerialLink::SerialLink(QObject *parent) : QObject(parent) {}

// Started by the first open: until the user picks a port no thread is needed, and building the
// window does not wait for one to start.
void SerialLink::startIoThread() {
    if (m_thread) return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("serial-io"));
    // The I/O object and its port are born on the I/O thread, so they belong to it.
    QSemaphore ready;
    auto born = connect(
        m_thread, &QThread::started, m_thread,
        [this, &ready] {
            m_io = new SerialIo(m_received);
            ready.release();
        },
        Qt::DirectConnection);
    m_thread->start();
    ready.acquire();
    disconnect(born);
    m_io->setReceivedTap(
        [this](const QByteArray &bytes) { tap(LinkTraffic::Kind::Received, bytes); });
    connect(m_io, &SerialIo::lost, this, &SerialLink::portLost, Qt::QueuedConnection);
}

SerialLink::~SerialLink() {
    markClosing();
    if (!m_thread) return; // never opened
    SerialIo *io = m_io;
    // Deleted on its own thread: the port goes with it, closed there.
    QMetaObject::invokeMethod(
        io, [io] { delete io; }, Qt::BlockingQueuedConnection);
    m_io = nullptr;
    m_thread->quit();
    if (m_thread->wait(kJoinMs)) delete m_thread;
    // Otherwise the thread is left to the process: destroying a running QThread aborts.
}

void SerialLink::markClosing() {
    m_received.close(); // wakes a waiting read-all; a running drain sees it at its next look
}

QString SerialLink::open(const QString &location) {
    startIoThread();
    QString message;
    bool denied = false;
    runOn(m_io, [&] {
        message = m_io->openPort(location);
        denied = m_io->openDenied();
    });
    m_openDenied = !message.isEmpty() && denied;
    if (message.isEmpty()) m_location = location;
    return message;
}

void SerialLink::close() {
    // Before the hand-over: the I/O thread may be inside a drain on a device that has stopped
    // reading, and takes the close only once that drain has given up.
    markClosing();
    if (m_io) runOn(m_io, [this] { m_io->closePort(); });
}

void SerialLink::write(const QString &statement) {
    QMutexLocker lock(&m_sendMutex);
    Console::printLine(QStringLiteral("command:") + statement);
    if (!isOpen()) return;
    const QByteArray bytes = (statement + QStringLiteral("\r\n")).toUtf8();
    tap(LinkTraffic::Kind::Sent, bytes); // before the I/O thread can receive its echo
    SerialIo *io = m_io;
    QMetaObject::invokeMethod(
        io, [io, bytes] { io->send(bytes); }, Qt::QueuedConnection);
}

void SerialLink::setTrafficTap(TrafficTap tap) {
    QMutexLocker lock(&m_tapMutex);
    m_tap = std::move(tap);
}

void SerialLink::tap(LinkTraffic::Kind kind, const QByteArray &bytes) {
    QMutexLocker lock(&m_tapMutex);
    if (m_tap) m_tap({kind, bytes, QDateTime::currentMSecsSinceEpoch()});
}

QByteArray SerialLink::readAll() {
    QByteArray out;
    const ReceiveBuffer::Take take = m_received.takeOnceQuiet(
        kQuietMs, [this] { return stopping(m_stop); }, out);
    if (m_readWatch && !out.isEmpty()) m_readWatch(out);
    throwUnlessQuiet(take);
    return out;
}

QByteArray SerialLink::readSome(int waitMs) {
    // The wait may be long: a stop must end it at once, not at its deadline.
    struct WakeOnStop {
        StopSignal *stop;
        int id;
        ~WakeOnStop() {
            if (stop) stop->unsubscribe(id);
        }
    } wakeOnStop{m_stop, m_stop ? m_stop->subscribe([this] { m_received.wakeReaders(); }) : 0};
    QByteArray out;
    const ReceiveBuffer::Take take = m_received.takeSome(
        QDeadlineTimer(qMax(waitMs, 0), Qt::PreciseTimer), [this] { return stopping(m_stop); },
        out);
    if (m_readWatch && !out.isEmpty()) m_readWatch(out);
    throwUnlessQuiet(take);
    return out;
}

void SerialLink::drain() {
    if (!isOpen()) throw LinkError(SerialFailure::kNotOpen);
    if (stopping(m_stop)) throw LinkError(SerialFailure::kStopped);
    QString failure;
    const StopSignal *stop = m_stop;
    m_draining = true;
    runOn(m_io, [&] { failure = m_io->drainPort(stop); });
    m_draining = false;
    if (!failure.isEmpty()) throw LinkError(failure.toStdString());
}
