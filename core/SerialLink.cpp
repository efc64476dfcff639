#include "SerialLink.h"

#include "Console.h"
#include "SerialIo.h"
#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/ioctl.h>
#include <termios.h>
#include <utility>

namespace {
// How often a drain looks at the output queues, and when it gives up on a line that does
// not drain (115200 baud empties even a full 64 KiB kernel buffer in about 6 s).
constexpr int kDrainPollMs = 2;
constexpr int kDrainLimitMs = 8000;
// Longest wait for the I/O thread to end when the link is destroyed.
constexpr unsigned long kJoinMs = 3000;
// Received bytes nobody reads are capped here; the oldest go first.
constexpr int kReceiveLimit = 4 * 1024 * 1024;

const char *const kNotOpen = "The serial port is not open";
const char *const kStopped = "Stopped while waiting on the serial port";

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
} // namespace

// ---- I/O thread ----

SerialIo::SerialIo(SerialLink *link) : m_link(link), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &SerialIo::receive);
    // Queued: an error raised inside a wait of the port must not close it under that wait.
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialIo::handleError,
            Qt::QueuedConnection);
}

SerialIo::~SerialIo() {
    closePort();
}

QString SerialIo::openPort(const QString &location) {
    closePort();
    {
        QMutexLocker lock(&m_rxMutex);
        m_rx.clear();
    }
    m_port->setPortName(location);
    m_port->setBaudRate(QSerialPort::Baud115200);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        QString message = m_port->errorString();
        m_port->clearError();
        if (message.isEmpty()) message = QStringLiteral("Cannot open %1").arg(location);
        return message;
    }
    m_port->clearError();
    m_link->m_open.store(true);
    return {};
}

void SerialIo::closePort() {
    markClosed();
    if (m_port->isOpen()) m_port->close();
    m_port->clearError();
}

void SerialIo::markClosed() {
    QMutexLocker lock(&m_rxMutex);
    m_link->m_open.store(false);
    m_rxArrived.wakeAll(); // a waiting read-all fails at once
}

void SerialIo::send(const QByteArray &bytes) {
    // A port closed since the statement was handed over just drops it, like a closed one.
    if (m_port->isOpen()) m_port->write(bytes);
}

void SerialIo::receive() {
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty()) return;
    QMutexLocker lock(&m_rxMutex);
    m_rx += bytes;
    if (m_rx.size() > kReceiveLimit) m_rx.remove(0, m_rx.size() - kReceiveLimit);
    m_rxArrived.wakeAll();
}

bool SerialIo::deviceGone() const {
    if (!m_port->isOpen()) return false;
    if (m_port->error() == QSerialPort::ResourceError) return true;
    // A hung-up terminal (a vanished virtual port) reads as end of file, not as an error;
    // it refuses every terminal request, which a living one never does.
    termios settings{};
    return tcgetattr(int(m_port->handle()), &settings) != 0 &&
           (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF);
}

void SerialIo::handleError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !m_port->isOpen()) return;
    if (deviceGone()) {
        closePort();
        emit lost();
        return;
    }
    // A failed write or a time-out leaves the line usable; the caller never learns of it.
    m_port->clearError();
}

QString SerialIo::drainPort(const StopSignal *stop) {
    QDeadlineTimer limit(kDrainLimitMs);
    for (;;) {
        if (!m_port->isOpen() || !m_link->m_open.load()) return QString::fromLatin1(kNotOpen);
        if (stopping(stop)) return QString::fromLatin1(kStopped);
        if (deviceGone()) return QStringLiteral("The serial device is gone");
        if (m_port->bytesToWrite() > 0) {
            m_port->flush();
            m_port->waitForBytesWritten(kDrainPollMs);
        } else {
            int queued = 0;
            if (ioctl(int(m_port->handle()), TIOCOUTQ, &queued) != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            if (queued <= 0) return {};
            QThread::msleep(kDrainPollMs);
        }
        if (limit.hasExpired()) return QStringLiteral("The serial port did not finish sending");
    }
}

// ---- front ----

SerialLink::SerialLink(QObject *parent) : QObject(parent), m_thread(new QThread) {
    m_thread->setObjectName(QStringLiteral("serial-io"));
    // The I/O object and its port are born on the I/O thread, so they belong to it.
    QSemaphore ready;
    auto born = connect(
        m_thread, &QThread::started, m_thread,
        [this, &ready] {
            m_io = new SerialIo(this);
            ready.release();
        },
        Qt::DirectConnection);
    m_thread->start();
    ready.acquire();
    disconnect(born);
    connect(m_io, &SerialIo::lost, this, &SerialLink::portLost, Qt::QueuedConnection);
}

SerialLink::~SerialLink() {
    {
        QMutexLocker lock(&m_io->m_rxMutex);
        m_open.store(false); // cuts a running drain short
        m_io->m_rxArrived.wakeAll();
    }
    SerialIo *io = m_io;
    // Deleted on its own thread: the port goes with it, closed there.
    QMetaObject::invokeMethod(
        io, [io] { delete io; }, Qt::BlockingQueuedConnection);
    m_io = nullptr;
    m_thread->quit();
    if (m_thread->wait(kJoinMs)) delete m_thread;
    // Otherwise the thread is left to the process: destroying a running QThread aborts.
}

QString SerialLink::open(const QString &location) {
    QString message;
    runOn(m_io, [&] { message = m_io->openPort(location); });
    return message;
}

void SerialLink::close() {
    runOn(m_io, [this] { m_io->closePort(); });
}

void SerialLink::write(const QString &statement) {
    QMutexLocker lock(&m_io->m_sendMutex);
    Console::printLine(QStringLiteral("command:") + statement);
    if (!m_open.load()) return;
    const QByteArray bytes = (statement + QStringLiteral("\r\n")).toUtf8();
    SerialIo *io = m_io;
    QMetaObject::invokeMethod(
        io, [io, bytes] { io->send(bytes); }, Qt::QueuedConnection);
}

QByteArray SerialLink::readAll() {
    QByteArray out;
    QMutexLocker lock(&m_io->m_rxMutex);
    for (;;) {
        if (!m_open.load()) throw LinkError(kNotOpen);
        if (stopping(m_stop)) throw LinkError(kStopped);
        out += std::exchange(m_io->m_rx, QByteArray());
        QDeadlineTimer quiet(SerialLink::kQuietMs, Qt::PreciseTimer);
        while (m_io->m_rx.isEmpty() && m_open.load() && !quiet.hasExpired())
            m_io->m_rxArrived.wait(&m_io->m_rxMutex, quiet);
        if (m_io->m_rx.isEmpty()) {
            if (!m_open.load()) throw LinkError(kNotOpen);
            return out;
        }
    }
}

void SerialLink::drain() {
    if (!m_open.load()) throw LinkError(kNotOpen);
    if (stopping(m_stop)) throw LinkError(kStopped);
    QString failure;
    const StopSignal *stop = m_stop;
    runOn(m_io, [&] { failure = m_io->drainPort(stop); });
    if (!failure.isEmpty()) throw LinkError(failure.toStdString());
}
