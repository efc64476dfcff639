#pragma once

// Tests find the window's controls the way tools do: by objectName, the contract that stays
// while the window's insides change.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QtGlobal>

// The one control named name under root; a missing or doubled name stops the test program,
// since every assertion after it would be about the wrong control.
template <typename T = QObject> T *control(const QObject &root, const char *name) {
    const QList<T *> found = root.findChildren<T *>(QString::fromLatin1(name));
    if (found.size() != 1)
        qFatal("control \"%s\": %d of the expected type under %s", name, int(found.size()),
               root.objectName().toLatin1().constData());
    return found.first();
}
