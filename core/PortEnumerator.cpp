/*
 * Collects the ports offered to the user: first the system's serial ports, then the symbolic links
 * in the virtual-ports folder, which is chosen from environment variables. isPresent checks one
 * port by its file when it has a location, else by listing every port.
 */
#include "PortEnumerator.h"

#include "SerialPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

QString PortEnumerator::virtualPortsFolder() {
    // An empty variable counts as unset and falls through to the next choice.
    const QString chosen = qEnvironmentVariable("KESTRO_VIRTUAL_PORTS");
    if (!chosen.isEmpty()) return chosen;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return runtime + QStringLiteral("/kestro-ports");
    return SerialPlatform::fallbackPortsFolder();
}

bool PortEnumerator::isPresent(const PortRecord &port) {
    // A non-empty location alone decides; for a link, QFileInfo::exists follows it, so a dangling
    // link counts as gone.
    if (!port.location.isEmpty()) return QFileInfo::exists(port.location);
    const QVector<PortRecord> present = ports();
    // Without a location, only the device name is matched against the fresh listing.
    return std::any_of(present.begin(), present.end(),
                       [&](const PortRecord &p) { return p.deviceName == port.deviceName; });
}

QVector<PortRecord> PortEnumerator::ports() {
    QVector<PortRecord> result;
    const auto system = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : system)
        result.append({info.portName(), info.systemLocation()});

    // A virtual device announces itself with a link here and takes it away when it stops;
    // a link left behind by a crashed one points nowhere and is not offered.
    const QDir folder(virtualPortsFolder());
    QFileInfoList links = folder.entryInfoList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(links.begin(), links.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &link : qAsConst(links)) {
        // exists() follows the link, so a link to a removed target is skipped.
        if (link.isSymLink() && link.exists())
            result.append({link.fileName(), link.absoluteFilePath()});
    }
    return result;
}
