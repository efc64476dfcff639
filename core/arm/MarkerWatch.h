#pragma once

#include <QByteArray>
#include <QStringList>

// Finds the progress markers a playing group prints ("$$>" + text + "<$$") in the bytes read
// from the line, however the reads cut them: the part of a marker that one read ends in is
// kept until the next completes it. Pure: no port, no threads.
class MarkerWatch final {
public:
    // Longest marker text kept waiting for its end; an opener without an end beyond it was
    // noise, not a marker.
    static constexpr int kLongestMarker = 32;

    // Forgets what was kept: a new group starts.
    void reset() { m_tail.clear(); }
    // The texts of the markers completed by these bytes, in order.
    QStringList feed(const QByteArray &bytes);

private:
    QByteArray m_tail; // the start of a marker not yet complete
};
