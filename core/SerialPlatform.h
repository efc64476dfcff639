#pragma once

#include <QFileInfo>
#include <QString>

class QSerialPort;

// The little the serial line needs from the operating system beyond QSerialPort. Two builds of
// it: POSIX (termios) where the system has it, and one on Qt alone everywhere else; the CMake
// option KESTRO_QT_SERIAL_ONLY forces the second on a POSIX system too.
namespace SerialPlatform {

// "posix" or "qt": which of the two this build uses.
const char *name();

// The folder of virtual ports when neither $KESTRO_VIRTUAL_PORTS nor $XDG_RUNTIME_DIR names
// one: /tmp/kestro-ports-<uid> on POSIX, <the user's temporary folder>/kestro-ports otherwise.
QString fallbackPortsFolder();

// One open port as the system sees it. Made right after the port opened.
class PortWatch final {
public:
    PortWatch(QSerialPort &port, const QString &location)
        : m_port(port), m_file(QFileInfo::exists(location) ? location : QString()) {}

    // True once the device behind the port has gone away: an adapter unplugged, a virtual
    // port whose other end ended.
    bool deviceGone() const;

    // Bytes the system has taken but not sent yet; 0 where the system does not tell. -1, with
    // the system's message in error, when it refuses to say.
    int unsentBytes(QString &error) const;

private:
    QSerialPort &m_port;
    QString m_file; // the opened location, where it is a file (a COM port on Windows is not)
};

} // namespace SerialPlatform
