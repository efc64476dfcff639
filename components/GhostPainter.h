#pragma once

#include "PathPlayback.h"

#include <QPointF>
#include <QRectF>

class QPainter;
class WorkspaceProjection;

// Where the nozzle is in a play of the group on screen (not the arm's nozzle): an orange disc
// on a drop line, filled while the suction is on and hollow while it is off, with a pointer on
// its rim showing the nozzle's angle as a dial does: straight up at 0 degrees, turned
// clockwise for a positive angle, flat at -90 and 90.
class GhostPainter final {
public:
    static QRectF markArea(const QPointF &at);
    static void paint(QPainter &painter, const WorkspaceProjection &camera,
                      const PathPlayback::Frame &frame);
};
