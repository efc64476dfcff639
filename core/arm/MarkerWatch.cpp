#include "MarkerWatch.h"

namespace {
const QByteArray kOpener = QByteArrayLiteral("$$>");
const QByteArray kCloser = QByteArrayLiteral("<$$");

// How many bytes at the end of data could be the start of an opener.
int openerStartAtEnd(const QByteArray &data) {
    for (int length = kOpener.size() - 1; length > 0; --length)
        if (data.endsWith(kOpener.left(length))) return length;
    return 0;
}
} // namespace

QStringList MarkerWatch::feed(const QByteArray &bytes) {
    const QByteArray data = m_tail + bytes;
    m_tail.clear();
    QStringList markers;
    int from = 0;
    for (;;) {
        const int open = data.indexOf(kOpener, from);
        if (open < 0) {
            m_tail = data.right(openerStartAtEnd(data.mid(from)));
            return markers;
        }
        const int start = open + kOpener.size();
        const int close = data.indexOf(kCloser, start);
        if (close < 0) {
            // Kept for the next read, unless it is already too long to be a marker.
            if (data.size() - start <= kLongestMarker + kCloser.size())
                m_tail = data.mid(open);
            else
                m_tail = data.right(openerStartAtEnd(data.mid(start)));
            return markers;
        }
        // Noise may hold an opener of its own: the marker is what follows the last one.
        QByteArray text = data.mid(start, close - start);
        const int inner = text.lastIndexOf(kOpener);
        if (inner >= 0) text = text.mid(inner + kOpener.size());
        markers.append(QString::fromLatin1(text));
        from = close + kCloser.size();
    }
}
