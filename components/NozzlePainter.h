#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;
class QVector3D;
class WorkspaceProjection;

// Where the arm's nozzle is: a dark sight (ring, four ticks, a dot) in a white halo, readable
// over any segment, on a drop line to the ground.
class NozzlePainter final {
public:
    // The room the sight takes on screen around its middle: numbers keep out of it.
    static QRectF markArea(const QPointF &at);
    static void paint(QPainter &painter, const WorkspaceProjection &camera, const QVector3D &at);
};
