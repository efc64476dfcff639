// The serial line on QSerialPort alone, for systems without termios (and, forced, for testing
// this path on Linux).
#include "SerialPlatform.h"

#include <QDir>
#include <QSerialPort>
#include <QStandardPaths>

namespace SerialPlatform {

const char *name() {
    return "qt";
}

QString fallbackPortsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("kestro-ports"));
}

bool PortWatch::deviceGone() const {
    if (!m_port.isOpen()) return false;
    // Where the port is a file, its vanishing is the sure sign: Qt's ResourceError also comes
    // from a write that finds the output queue full. Where it is not (a COM port), Qt's
    // ResourceError is all there is to go by.
    if (!m_file.isEmpty()) return !QFileInfo::exists(m_file);
    return m_port.error() == QSerialPort::ResourceError;
}

int PortWatch::unsentBytes(QString &) const {
    // Qt tells only what it still holds itself; once the system has the bytes they count as
    // sent.
    return 0;
}

} // namespace SerialPlatform
