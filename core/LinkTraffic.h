#pragma once

#include <QByteArray>
#include <QMetaType>

// One crossing of the serial line as a console shows it: a statement sent (with its line end)
// or a chunk received, and when, in milliseconds since the epoch.
struct LinkTraffic {
    enum class Kind { Sent, Received };
    Kind kind = Kind::Sent;
    QByteArray bytes;
    qint64 atMs = 0;
};

Q_DECLARE_METATYPE(LinkTraffic)
