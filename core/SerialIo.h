#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QWaitCondition>

class SerialLink;
class StopSignal;

// The I/O thread's half of SerialLink: it owns the QSerialPort and runs only on that thread,
// except for the receive buffer, which the worker reads under m_rxMutex.
class SerialIo final : public QObject {
    Q_OBJECT
public:
    explicit SerialIo(SerialLink *link);
    ~SerialIo() override;
    Q_DISABLE_COPY_MOVE(SerialIo)

    // I/O thread only.
    QString openPort(const QString &location);
    void closePort();
    void send(const QByteArray &bytes);
    QString drainPort(const StopSignal *stop);

    // Any thread: what arrived and has not been read yet.
    QMutex m_rxMutex;
    QWaitCondition m_rxArrived;
    QByteArray m_rx;

    // Held while a statement is printed and handed over, so the line carries statements
    // whole and in the order they were printed.
    QMutex m_sendMutex;

signals:
    void lost();

private:
    void receive();
    void handleError(QSerialPort::SerialPortError error);
    bool deviceGone() const;
    void markClosed();

    SerialLink *m_link;
    QSerialPort *m_port;
};
