#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>

class ReceiveBuffer;
class StopSignal;
namespace SerialPlatform {
class PortWatch;
}

// Why a read or a drain failed, as SerialLink reports it.
namespace SerialFailure {
inline constexpr char kNotOpen[] = "The serial port is not open";
inline constexpr char kStopped[] = "Stopped while waiting on the serial port";
} // namespace SerialFailure

// The I/O thread's half of SerialLink: it owns the QSerialPort and runs only on that thread.
// What arrives goes into the link's receive buffer, whose open state it keeps in step with
// the port.
class SerialIo final : public QObject {
    Q_OBJECT
public:
    explicit SerialIo(ReceiveBuffer &received);
    ~SerialIo() override;
    Q_DISABLE_COPY_MOVE(SerialIo)

    // Empty text on success, otherwise the system's message.
    QString openPort(const QString &location);
    // The last failed open was refused for want of permission (a device of a group the user
    // is not in, or locked by another program).
    bool openDenied() const { return m_openDenied; }
    void closePort();
    void send(const QByteArray &bytes);
    // Empty text once everything written has left the port, otherwise why not.
    QString drainPort(const StopSignal *stop);
    // Sees every chunk received, on this thread. Set before the first open.
    void setReceivedTap(std::function<void(const QByteArray &)> tap) {
        m_receivedTap = std::move(tap);
    }

signals:
    // The device at location vanished under the open port; the port is closed by then.
    void lost(const QString &location);

private:
    void receive();
    void handleError(QSerialPort::SerialPortError error);
    bool deviceGone() const;

    ReceiveBuffer &m_received;
    QSerialPort *m_port;
    QString m_location; // what was opened
    bool m_openDenied = false;
    std::unique_ptr<SerialPlatform::PortWatch> m_watch; // while the port is open
    std::function<void(const QByteArray &)> m_receivedTap;
};
