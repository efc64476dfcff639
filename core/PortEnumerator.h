#pragma once

#include <QString>
#include <QVector>

// A serial port as offered to the user: the device name shown in the selector and the
// location that is opened.
struct PortRecord {
    QString deviceName; // ttyUSB0, COM3, or a virtual port's link name
    QString location;   // /dev/ttyUSB0, COM3, or the link's path
    bool operator==(const PortRecord &o) const {
        return deviceName == o.deviceName && location == o.location;
    }
};

namespace PortEnumerator {
// The system's serial ports in the platform's order, then the live links of the
// virtual-ports folder in name order. A link whose target is gone is not listed.
QVector<PortRecord> ports();

// Whether the port is still there. Its location is given where it was a file when the port
// opened (a device node, a virtual port's link), else empty (a COM port on Windows). A file
// is looked for, which is cheap; listing every port takes tens of milliseconds where the
// system has many terminals, too long for a check that runs several times a second on the
// interface thread. Without a file the list is asked for the device name.
bool isPresent(const PortRecord &port);

// $KESTRO_VIRTUAL_PORTS, else $XDG_RUNTIME_DIR/kestro-ports, else the system's fallback
// (/tmp/kestro-ports-<uid> on POSIX; see SerialPlatform).
QString virtualPortsFolder();
} // namespace PortEnumerator
