#pragma once

#include <QByteArray>

// Writes bytes as a Python bytes literal, the way Python's own repr() shows them.
namespace BytesLiteral {
QByteArray encode(const QByteArray &bytes);
}
