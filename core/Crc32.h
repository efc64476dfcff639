#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-32 as zlib and Python's binascii.crc32 compute it (polynomial 0xEDB88320, reflected,
// starting and ending inverted), so the program can hold its own checksum against the one
// the controller computes over the stored file.
namespace Crc32 {
// The checksum of bytes, continued from that of the bytes before them (0 for none), as
// binascii.crc32(bytes, previous) continues it.
quint32 of(const QByteArray &bytes, quint32 previous = 0);
} // namespace Crc32
