#pragma once

#include <QString>

// Pictures are opened below this folder, relative to the working folder.
inline const QString resourcesPath = QStringLiteral("resources");

inline QString picturePath(const QString &fileName) {
    return resourcesPath + QLatin1Char('/') + fileName;
}

// Upload copies and the demo arm's files go below this folder, relative to the working folder.
inline const QString tempPath = QStringLiteral("temp");
