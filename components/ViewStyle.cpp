/*
 * Builds the helpers the workspace painters share: a pixel-sized font, the two dashed pens for
 * flagged moves, and the drop line from a projected point to its ground point.
 */
#include "ViewStyle.h"

#include "WorkspaceProjection.h"

#include <QLineF>
#include <QPainter>

namespace ViewStyle {

QFont smallFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPen warningPen() {
    QPen pen(kWarning, kSegmentWidth, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths: at width 2 this gives 6 pixels on and 4 off; the refused
    // pen below gives 10 on and 5 off.
    pen.setDashPattern({3, 2});
    return pen;
}

QPen refusedPen() {
    QPen pen(kRefused, kSegmentWidth, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({5, 2.5});
    return pen;
}

void dropLine(QPainter &painter, const WorkspaceProjection &camera, const QVector3D &at) {
    const QPointF from = camera.project(at);
    const QPointF ground = camera.project({at.x(), at.y(), 0});
    if (QLineF(from, ground).length() < 3) return;
    painter.setPen(QPen(kDropLine, 1, Qt::DashLine));
    painter.drawLine(from, ground);
    painter.setPen(QPen(kDropLine, 1.5));
    painter.drawLine(ground - QPointF(3, 0), ground + QPointF(3, 0));
}

} // namespace ViewStyle
