/*
 * Draws where a play of the group puts the nozzle, as an orange disc with an angle pointer, and
 * gives the square that mark covers so labels can keep out of it.
 */
#include "GhostPainter.h"

#include "ViewStyle.h"
#include "WorkspaceProjection.h"

#include <QPainter>

#include <cmath>

using namespace ViewStyle;

namespace {
constexpr qreal kRadius = 6.5;
constexpr qreal kPointer = kRadius + 6; // the angle's pointer reaches this far out
constexpr qreal kPointerHalfWidth = 4;
constexpr qreal kDegrees = 3.14159265358979 / 180;
} // namespace

QRectF GhostPainter::markArea(const QPointF &at) {
    // 12.5 + 2 = 14.5, so the square is 29 pixels wide and holds the pointer at any angle.
    const qreal half = kPointer + 2;
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
}

void GhostPainter::paint(QPainter &painter, const WorkspaceProjection &camera,
                         const PathPlayback::Frame &frame) {
    dropLine(painter, camera, frame.at);
    const QPointF at = camera.project(frame.at);
    const qreal turn = frame.angle * kDegrees;
    // Screen y grows downward, so 0 degrees gives (0, -1), pointing up, and 90 gives (1, 0),
    // pointing right.
    const QPointF out(std::sin(turn), -std::cos(turn)); // screen up at 0, clockwise
    const QPointF aside(-out.y(), out.x());
    // The triangle's base sits 1 px inside the rim, at 5.5 px, and is 8 px wide; its tip is 12.5
    // px out.
    const QPointF pointer[3] = {at + out * (kRadius - 1) + aside * kPointerHalfWidth,
                                at + out * kPointer,
                                at + out * (kRadius - 1) - aside * kPointerHalfWidth};
    // A white halo around both keeps them apart from the orange path they run on.
    painter.setPen(QPen(kBackground, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kBackground);
    painter.drawPolygon(pointer, 3);
    painter.drawEllipse(at, kRadius, kRadius);
    painter.setPen(QPen(kOrange, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kOrange);
    painter.drawPolygon(pointer, 3);
    painter.setPen(QPen(kOrange, 2));
    // The disc is filled while the suction is on and hollow while it is off.
    painter.setBrush(frame.suction ? kOrange : kBackground);
    painter.drawEllipse(at, kRadius, kRadius);
}
