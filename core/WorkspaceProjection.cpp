#include "WorkspaceProjection.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Angles {
    float yaw;
    float pitch;
};

constexpr Angles kTop{0, 90};
constexpr Angles kFront{0, 0};
constexpr Angles kSide{90, 0};
constexpr Angles kThreeD{35, 30};

Angles anglesOf(WorkspaceProjection::Preset preset) {
    switch (preset) {
    case WorkspaceProjection::Preset::Top:
        return kTop;
    case WorkspaceProjection::Preset::Front:
        return kFront;
    case WorkspaceProjection::Preset::Side:
        return kSide;
    case WorkspaceProjection::Preset::ThreeD:
        break;
    }
    return kThreeD;
}

// Angles come back from sums of small drags; a preset matches within this.
constexpr float kSameAngle = 0.01f;

} // namespace

WorkspaceProjection::WorkspaceProjection() {
    setPreset(Preset::ThreeD);
}

void WorkspaceProjection::setViewport(const QSizeF &size) {
    m_viewport = size;
}

void WorkspaceProjection::setPreset(Preset preset) {
    const Angles angles = anglesOf(preset);
    setAngles(angles.yaw, angles.pitch);
}

std::optional<WorkspaceProjection::Preset> WorkspaceProjection::preset() const {
    for (Preset preset : {Preset::Top, Preset::Front, Preset::Side, Preset::ThreeD}) {
        const Angles angles = anglesOf(preset);
        // Straight down, yaw still decides which way is up on the screen.
        if (std::abs(m_pitch - angles.pitch) < kSameAngle &&
            std::abs(m_yaw - angles.yaw) < kSameAngle)
            return preset;
    }
    return std::nullopt;
}

void WorkspaceProjection::setAngles(float yaw, float pitch) {
    if (!std::isfinite(yaw) || !std::isfinite(pitch)) return;
    yaw = std::fmod(yaw, 360.0f);
    if (yaw > 180) yaw -= 360;
    if (yaw <= -180) yaw += 360;
    m_yaw = yaw;
    m_pitch = std::clamp(pitch, -90.0f, 90.0f);
    updateAxes();
}

void WorkspaceProjection::updateAxes() {
    // Worked out in a right-handed frame (u, y, z) with u = -x, which puts X+ on the left of a
    // camera that looks from the front as the pad does; x is turned back at the end.
    const float yaw = qDegreesToRadians(m_yaw);
    const float pitch = qDegreesToRadians(m_pitch);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const QVector3D right(cy, sy, 0);
    const QVector3D back(sy * cp, -cy * cp, sp);
    const QVector3D up = QVector3D::crossProduct(back, right);
    const auto toWorld = [](const QVector3D &v) { return QVector3D(-v.x(), v.y(), v.z()); };
    m_right = toWorld(right);
    m_up = toWorld(up);
    m_back = toWorld(back);
}

void WorkspaceProjection::setZoom(float pixelsPerMm) {
    if (!std::isfinite(pixelsPerMm)) return;
    m_zoom = std::clamp(pixelsPerMm, kMinZoom, kMaxZoom);
}

void WorkspaceProjection::zoomAt(float factor, const QPointF &screen) {
    if (!(factor > 0)) return;
    const QPointF fromMiddle = screen - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
    const float before = m_zoom;
    setZoom(m_zoom * factor);
    // The point under the cursor lies fromMiddle / zoom away from the centre in the screen's
    // plane; moving the centre by the change of that distance keeps it under the cursor.
    const float change = 1.0f / before - 1.0f / m_zoom;
    m_centre += m_right * float(fromMiddle.x()) * change - m_up * float(fromMiddle.y()) * change;
}

void WorkspaceProjection::pan(const QPointF &by) {
    m_centre -= (m_right * float(by.x()) - m_up * float(by.y())) / m_zoom;
}

QPointF WorkspaceProjection::project(const QVector3D &point) const {
    const QVector3D d = point - m_centre;
    return QPointF(m_viewport.width() / 2 + double(QVector3D::dotProduct(d, m_right) * m_zoom),
                   m_viewport.height() / 2 - double(QVector3D::dotProduct(d, m_up) * m_zoom));
}

float WorkspaceProjection::depth(const QVector3D &point) const {
    return QVector3D::dotProduct(point - m_centre, m_back);
}

void WorkspaceProjection::fit(const QVector<QVector3D> &points, const QRectF &area,
                              float minSpanMm) {
    if (points.isEmpty() || !area.isValid()) return;
    float left = std::numeric_limits<float>::max(), right = -left;
    float bottom = left, top = -left;
    for (const QVector3D &point : points) {
        const QVector3D d = point - m_centre;
        const float across = QVector3D::dotProduct(d, m_right);
        const float upward = QVector3D::dotProduct(d, m_up);
        left = std::min(left, across);
        right = std::max(right, across);
        bottom = std::min(bottom, upward);
        top = std::max(top, upward);
    }
    const float width = std::max(right - left, minSpanMm);
    const float height = std::max(top - bottom, minSpanMm);
    setZoom(std::min(float(area.width()) / width, float(area.height()) / height));
    // The middle of the points goes to the middle of the area, which may lie off the
    // viewport's middle.
    const QPointF offset = area.center() - QPointF(m_viewport.width() / 2, m_viewport.height() / 2);
    m_centre += m_right * ((left + right) / 2 - float(offset.x()) / m_zoom) +
                m_up * ((bottom + top) / 2 + float(offset.y()) / m_zoom);
}

int WorkspaceProjection::pickRow(const QPointF &at, const QVector<QPointF> &projected,
                                 qreal radius) {
    int best = -1;
    qreal bestSquared = radius * radius;
    for (int row = 0; row < projected.size(); ++row) {
        const QPointF d = projected[row] - at;
        const qreal squared = d.x() * d.x() + d.y() * d.y();
        if (squared <= bestSquared) {
            best = row;
            bestSquared = squared;
        }
    }
    return best;
}

namespace {
qreal distanceToSegment(const QPointF &at, const QPointF &from, const QPointF &to) {
    const QPointF along = to - from;
    const qreal squared = QPointF::dotProduct(along, along);
    const qreal share =
        squared > 0 ? std::clamp(QPointF::dotProduct(at - from, along) / squared, 0.0, 1.0) : 0.0;
    const QPointF nearest = from + along * share;
    return std::hypot(at.x() - nearest.x(), at.y() - nearest.y());
}
} // namespace

int WorkspaceProjection::pickMove(const QPointF &at, const QVector<QPointF> &projected,
                                  const QVector<int> &rows, qreal radius) {
    int best = -1;
    qreal bestDistance = radius;
    for (int row : rows) {
        if (row < 0 || row >= projected.size()) continue;
        const qreal distance =
            distanceToSegment(at, projected[row > 0 ? row - 1 : row], projected[row]);
        if (distance > radius) continue;
        // Of moves as near, the later one wins, as it is drawn on top: whatever order rows
        // come in.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && row > best)) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}
