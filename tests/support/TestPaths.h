#pragma once

#include <QString>

// Where tests find the source tree (fixtures, tools) and the folder the program runs from.
namespace TestPaths {
inline QString sourceDir() {
    return QStringLiteral(KESTRO_SOURCE_DIR);
}
inline QString runDir() {
    return QStringLiteral(KESTRO_RUN_DIR);
}
inline QString sourcePath(const QString &relative) {
    return sourceDir() + QLatin1Char('/') + relative;
}
} // namespace TestPaths
