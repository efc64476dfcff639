#include "SettingsController.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace {
// The window's place is kept as a rectangle of its own, so a start can tell whether it fits
// the screen before the window goes there.
constexpr quint32 kGeometryTag = 0x4b524731; // "KRG1"
} // namespace

SettingsController::SettingsController(const QString &file)
    : m_settings(file.isEmpty() ? std::make_unique<Settings>() : std::make_unique<Settings>(file)) {
}

SettingsController::~SettingsController() = default;

void SettingsController::fileUsed(const QString &path) {
    const QFileInfo info(path);
    m_settings->setLastFolder(info.absolutePath());
    m_settings->addRecentFile(info.absoluteFilePath());
}

QString SettingsController::startFolder() const {
    const QString folder = m_settings->lastFolder();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString SettingsController::savePathFor(const QString &currentFile) const {
    const QString name = QFileInfo(currentFile).fileName();
    return name.isEmpty() ? startFolder() : QDir(startFolder()).filePath(name);
}

QRect SettingsController::geometryWithin(const QRect &area) const {
    QByteArray bytes = m_settings->windowGeometry();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    quint32 tag = 0;
    QRect geometry;
    in >> tag >> geometry;
    if (in.status() != QDataStream::Ok || tag != kGeometryTag || !geometry.isValid() ||
        !area.contains(geometry))
        return {};
    return geometry;
}

void SettingsController::setGeometry(const QRect &geometry) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kGeometryTag << geometry;
    m_settings->setWindowGeometry(bytes);
}
