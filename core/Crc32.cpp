/*
 * Builds a 256-entry lookup table at compile time, one entry per byte value; of() folds each byte
 * through it, inverting before and after, so a previous checksum can be continued.
 */
#include "Crc32.h"

#include <array>

namespace {
constexpr quint32 kPolynomial = 0xEDB88320u;

constexpr std::array<quint32, 256> makeTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? kPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kTable = makeTable();
} // namespace

quint32 Crc32::of(const QByteArray &bytes, quint32 previous) {
    quint32 c = ~previous;
    for (const char byte : bytes)
        c = kTable[(c ^ quint8(byte)) & 0xFFu] ^ (c >> 8);
    return ~c;
}
