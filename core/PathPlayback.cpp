/*
 * Works out a group's timeline without the arm. The constructor sums each row's time into running
 * end times. startOf, endOf and rowAt read those ends, and frameIn interpolates the nozzle between
 * the previous row's point (or the start point) and the row's own point.
 */
#include "PathPlayback.h"

#include <algorithm>

namespace {
// A negative duration counts as zero, so the summed ends never fall.
qint64 timeOf(const ActionInfo &row) {
    return std::max(row.duration, 0);
}
} // namespace

PathPlayback::PathPlayback(const QVector<ActionInfo> &rows, std::optional<QVector3D> start)
    : m_rows(rows), m_start(start) {
    m_ends.reserve(rows.size());
    // For example, durations 100, -5 and 200 give ends 100, 100 and 300.
    qint64 end = 0;
    for (const ActionInfo &row : rows) {
        end += timeOf(row);
        m_ends.append(end);
    }
}

qint64 PathPlayback::startOf(int row) const {
    if (m_rows.isEmpty()) return 0;
    row = std::clamp(row, 0, m_rows.size() - 1);
    // A row's start is its end minus its own time, so with the ends above row 2 starts at 100.
    return m_ends[row] - timeOf(m_rows[row]);
}

qint64 PathPlayback::endOf(int row) const {
    if (m_rows.isEmpty()) return 0;
    return m_ends[std::clamp(row, 0, m_rows.size() - 1)];
}

int PathPlayback::rowAt(qint64 ms) const {
    if (m_rows.isEmpty()) return -1;
    // Below the duration, lower_bound finds the first end at or after ms. With ends 100, 100, 300,
    // ms 100 gives row 0 and ms 150 gives row 2, so the zero-time row 1 is never returned.
    if (ms >= duration()) return m_rows.size() - 1; // the end shows the last row reached
    // The first row whose point is reached at ms or later: that row is on its way.
    return int(std::lower_bound(m_ends.cbegin(), m_ends.cend(), ms) - m_ends.cbegin());
}

PathPlayback::Frame PathPlayback::frameAt(qint64 ms) const {
    return frameIn(rowAt(ms), ms);
}

PathPlayback::Frame PathPlayback::frameIn(int row, qint64 ms) const {
    Frame frame;
    // An empty group keeps row -1 and stands at the given start, else at the origin.
    if (m_rows.isEmpty()) {
        frame.at = startPoint();
        return frame;
    }
    row = std::clamp(row, 0, m_rows.size() - 1);
    const ActionInfo &action = m_rows[row];
    frame.row = row;
    frame.angle = action.nozzleValue;
    frame.suction = action.suck != 0;
    const QVector3D from = row == 0 ? startPoint() : pointOf(row - 1);
    const QVector3D to = pointOf(row);
    const qint64 time = timeOf(action);
    if (time == 0) {
        frame.at = to;
        return frame;
    }
    // ms is clamped into the row's time, so before its start the share is 0 (at from) and after
    // its end it is 1 (at to). With start 100, time 200 and ms 150, the share is 0.25.
    const double share = double(std::clamp(ms - startOf(row), qint64(0), time)) / double(time);
    // In double: a far point of a hand-made file keeps its precision while the share is small.
    const auto between = [share](float a, float b) {
        return float(double(a) + (double(b) - double(a)) * share);
    };
    frame.at =
        QVector3D(between(from.x(), to.x()), between(from.y(), to.y()), between(from.z(), to.z()));
    return frame;
}

QVector3D PathPlayback::pointOf(int row) const {
    const ActionInfo &a = m_rows[row];
    return QVector3D(float(a.xValue), float(a.yValue), float(a.zValue));
}

QVector3D PathPlayback::startPoint() const {
    // A known nozzle position wins; otherwise row 0 starts at its own point and its move stands
    // still.
    if (m_start) return *m_start;
    return m_rows.isEmpty() ? QVector3D() : pointOf(0);
}
