#include "MotionRecorder.h"

#include <algorithm>
#include <limits>

std::optional<MotionRecorder::Row> MotionRecorder::take(const Replies::Position &position,
                                                        qint64 atMs) {
    if (!m_lastRow) {
        m_lastRow = position;
        m_lastRowMs = atMs;
        return Row{position, m_firstDurationMs};
    }
    // In doubles: a difference of two whole numbers may not fit an int, its square no qint64.
    const double dx = double(position.x) - m_lastRow->x;
    const double dy = double(position.y) - m_lastRow->y;
    const double dz = double(position.z) - m_lastRow->z;
    if (dx * dx + dy * dy + dz * dz < double(kMinDistanceMm) * kMinDistanceMm) return std::nullopt;
    const qint64 since =
        std::clamp<qint64>(atMs - m_lastRowMs, kMinDurationMs, std::numeric_limits<int>::max());
    m_lastRow = position;
    m_lastRowMs = atMs;
    return Row{position, int(since)};
}
