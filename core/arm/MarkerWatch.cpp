#include "MarkerWatch.h"

namespace {
const QByteArray kOpener = QByteArrayLiteral("$$>");
const QByteArray kCloser = QByteArrayLiteral("<$$");
// The marker's own line end, then the move's answer on a line of its own.
const QByteArray kRefusedLine = QByteArrayLiteral("\r\nFalse\r\n");

// How many bytes at the end of data could be the start of an opener.
int openerStartAtEnd(const QByteArray &data) {
    for (int length = kOpener.size() - 1; length > 0; --length)
        if (data.endsWith(kOpener.left(length))) return length;
    return 0;
}
} // namespace

void MarkerWatch::reset() {
    m_tail.clear();
    m_lastMarker.clear();
    m_sinceMarker.reset();
}

QStringList MarkerWatch::feed(const QByteArray &bytes) {
    QStringList markers;
    for (const Progress &progress : feedProgress(bytes))
        if (progress.kind == Progress::Kind::Marker) markers.append(progress.marker);
    return markers;
}

QVector<MarkerWatch::Progress> MarkerWatch::feedProgress(const QByteArray &bytes) {
    const QByteArray data = m_tail + bytes;
    m_tail.clear();
    QVector<Progress> found;
    int from = 0;
    for (;;) {
        const int open = data.indexOf(kOpener, from);
        if (open < 0) {
            m_tail = data.right(openerStartAtEnd(data.mid(from)));
            lookForRefusal(data.mid(from, data.size() - from - m_tail.size()), false, found);
            return found;
        }
        lookForRefusal(data.mid(from, open - from), true, found);
        const int start = open + kOpener.size();
        const int close = data.indexOf(kCloser, start);
        if (close < 0) {
            // Kept for the next read, unless it is already too long to be a marker.
            if (data.size() - start <= kLongestMarker + kCloser.size())
                m_tail = data.mid(open);
            else
                m_tail = data.right(openerStartAtEnd(data.mid(start)));
            return found;
        }
        // Noise may hold an opener of its own: the marker is what follows the last one.
        QByteArray text = data.mid(start, close - start);
        const int inner = text.lastIndexOf(kOpener);
        if (inner >= 0) text = text.mid(inner + kOpener.size());
        m_lastMarker = QString::fromLatin1(text);
        m_sinceMarker = QByteArray();
        found.append({Progress::Kind::Marker, m_lastMarker});
        from = close + kCloser.size();
    }
}

void MarkerWatch::lookForRefusal(const QByteArray &output, bool complete,
                                 QVector<Progress> &found) {
    if (!m_sinceMarker) return;
    m_sinceMarker->append(output);
    if (m_sinceMarker->startsWith(kRefusedLine)) {
        found.append({Progress::Kind::Refused, m_lastMarker});
        m_sinceMarker.reset();
    } else if (complete || !kRefusedLine.startsWith(*m_sinceMarker)) {
        m_sinceMarker.reset(); // something else came after the marker
    }
}
