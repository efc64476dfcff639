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

SettingsController::WindowPlace SettingsController::placeWithin(const QRect &area) const {
    QByteArray bytes = m_settings->windowGeometry();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    quint32 tag = 0;
    QRect normal;
    in >> tag >> normal;
    if (in.status() != QDataStream::Ok || tag != kGeometryTag) return {};
    WindowPlace place;
    if (normal.isValid() && area.contains(normal)) place.normal = normal;
    // Kept after the rectangle, so a place written before it was kept reads as not maximised.
    bool maximized = false;
    in >> maximized;
    place.maximized = in.status() == QDataStream::Ok && maximized;
    return place;
}

void SettingsController::setPlace(const QRect &normal, bool maximized) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kGeometryTag << normal << maximized;
    m_settings->setWindowGeometry(bytes);
}
