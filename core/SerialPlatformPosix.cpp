// The serial line's system calls on POSIX: termios for the device's presence and the output
// queue, the user id for a private folder.
#include "SerialPlatform.h"

#include <QSerialPort>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace SerialPlatform {

const char *name() {
    return "posix";
}

QString fallbackPortsFolder() {
    return QStringLiteral("/tmp/kestro-ports-%1").arg(getuid());
}

bool PortWatch::deviceGone() const {
    if (!m_port.isOpen()) return false;
    // Qt's ResourceError is no proof: a write that finds the output queue full (a device
    // that has stopped reading) raises it too. A hung-up terminal (an unplugged adapter, a
    // vanished virtual port) refuses every terminal request, which a living one never does.
    termios settings{};
    return tcgetattr(int(m_port.handle()), &settings) != 0 &&
           (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF);
}

int PortWatch::unsentBytes(QString &error) const {
    int queued = 0;
    if (ioctl(int(m_port.handle()), TIOCOUTQ, &queued) == 0) return queued;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return -1;
}

} // namespace SerialPlatform
