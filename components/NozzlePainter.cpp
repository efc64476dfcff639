/*
 * Draws the arm's nozzle as a sight at its projected point and gives the square around that point
 * that labels keep out of.
 */
#include "NozzlePainter.h"

#include "ViewStyle.h"
#include "WorkspaceProjection.h"

#include <QPainter>

using namespace ViewStyle;

namespace {
constexpr qreal kRadius = 7.0;
constexpr qreal kTickIn = kRadius - 2.5;
constexpr qreal kTickOut = kRadius + 3.5;
} // namespace

QRectF NozzlePainter::markArea(const QPointF &at) {
    // 10.5 + 1 = 11.5, a 23 px square that reaches just past the ticks' ends.
    const qreal half = kTickOut + 1;
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
}

void NozzlePainter::paint(QPainter &painter, const WorkspaceProjection &camera,
                          const QVector3D &nozzle) {
    dropLine(painter, camera, nozzle);
    const QPointF at = camera.project(nozzle);
    painter.setBrush(Qt::NoBrush);
    // A 4 px white ring drawn first, under the 1.8 px dark ring, leaves a white border on both
    // sides of it.
    painter.setPen(QPen(kBackground, 4));
    painter.drawEllipse(at, kRadius, kRadius);
    painter.setPen(QPen(kNozzle, 1.8));
    painter.drawEllipse(at, kRadius, kRadius);
    // The ticks run from 4.5 to 10.5 px out and cross the 7 px ring on all four sides.
    const QLineF ticks[4] = {{at + QPointF(0, -kTickIn), at + QPointF(0, -kTickOut)},
                             {at + QPointF(0, kTickIn), at + QPointF(0, kTickOut)},
                             {at + QPointF(-kTickIn, 0), at + QPointF(-kTickOut, 0)},
                             {at + QPointF(kTickIn, 0), at + QPointF(kTickOut, 0)}};
    painter.drawLines(ticks, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNozzle);
    painter.drawEllipse(at, 2.2, 2.2);
}
