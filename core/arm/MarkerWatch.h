#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Finds the progress markers a playing group prints ("$$>" + text + "<$$") in the bytes read
// from the line, however the reads cut them: the part of a marker that one read ends in is
// kept until the next completes it. A move the controller refuses answers "False" on the line
// right after the marker of its row; that is reported as the row's refusal. Pure: no port, no
// threads.
class MarkerWatch final {
public:
    // Longest marker text kept waiting for its end; an opener without an end beyond it was
    // noise, not a marker.
    static constexpr int kLongestMarker = 32;

    struct Progress {
        enum class Kind { Marker, Refused };
        Kind kind = Kind::Marker;
        QString marker; // the marker's text; for a refusal, the marker of the refused row
        bool operator==(const Progress &other) const {
            return kind == other.kind && marker == other.marker;
        }
    };

    // Forgets what was kept: a new group starts.
    void reset();
    // The markers and refusals completed by these bytes, in order.
    QVector<Progress> feedProgress(const QByteArray &bytes);
    // The texts of the markers completed by these bytes, in order.
    QStringList feed(const QByteArray &bytes);

private:
    // Output between markers: a "False" line just after a marker is that row's refusal.
    // complete: nothing more comes before the next marker.
    void lookForRefusal(const QByteArray &output, bool complete, QVector<Progress> &found);

    QByteArray m_tail;                       // the start of a marker not yet complete
    QString m_lastMarker;                    // the marker seen last
    std::optional<QByteArray> m_sinceMarker; // output since it, while it may still be a refusal
};
