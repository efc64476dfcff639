#include "SerialIo.h"

#include "ReceiveBuffer.h"
#include "SerialPlatform.h"
#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
// How often a drain looks at the output queues, and when it gives up on a line that does
// not drain (115200 baud empties even a full 64 KiB kernel buffer in about 6 s).
constexpr int kDrainPollMs = 2;
constexpr int kDrainLimitMs = 8000;
} // namespace

SerialIo::SerialIo(ReceiveBuffer &received) : m_received(received), m_port(new QSerialPort(this)) {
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
    m_location = location;
    m_port->setPortName(location);
    m_port->setBaudRate(QSerialPort::Baud115200);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_openDenied = false;
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_openDenied = m_port->error() == QSerialPort::PermissionError;
        QString message = m_port->errorString();
        m_port->clearError();
        if (message.isEmpty()) message = QStringLiteral("Cannot open %1").arg(location);
        return message;
    }
    m_port->clearError();
    m_watch = std::make_unique<SerialPlatform::PortWatch>(*m_port, location);
    m_received.open();
    return {};
}

void SerialIo::closePort() {
    m_received.close(); // a waiting read-all fails at once
    if (m_port->isOpen()) m_port->close();
    m_port->clearError();
    m_watch.reset();
}

void SerialIo::send(const QByteArray &bytes) {
    // A port closed since the statement was handed over just drops it, like a closed one.
    if (m_port->isOpen()) m_port->write(bytes);
}

void SerialIo::receive() {
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty()) return;
    if (m_receivedTap) m_receivedTap(bytes);
    m_received.append(bytes);
}

bool SerialIo::deviceGone() const {
    return m_watch && m_watch->deviceGone();
}

void SerialIo::handleError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !m_port->isOpen()) return;
    if (deviceGone()) {
        closePort();
        emit lost(m_location);
        return;
    }
    // A failed write or a time-out leaves the line usable; the caller never learns of it.
    m_port->clearError();
}

// tcdrain() (or a long waitForBytesWritten) would be simpler, but it cannot be cut short: a
// device that stops reading would hold the I/O thread, and with it every close, until the
// line empties. Polling the output queues in short slices lets a close or the stop signal end
// the wait at once.
QString SerialIo::drainPort(const StopSignal *stop) {
    QDeadlineTimer limit(kDrainLimitMs);
    for (;;) {
        if (!m_port->isOpen() || !m_received.isOpen())
            return QString::fromLatin1(SerialFailure::kNotOpen);
        if (stop && stop->stopping()) return QString::fromLatin1(SerialFailure::kStopped);
        if (deviceGone()) return QStringLiteral("The serial device is gone");
        if (m_port->bytesToWrite() > 0) {
            m_port->flush();
            m_port->waitForBytesWritten(kDrainPollMs);
        } else {
            QString error;
            const int unsent = m_watch ? m_watch->unsentBytes(error) : 0;
            if (unsent < 0) return error;
            if (unsent == 0) return {};
            QThread::msleep(kDrainPollMs);
        }
        if (limit.hasExpired()) return QStringLiteral("The serial port did not finish sending");
    }
}
