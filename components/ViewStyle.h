#pragma once

#include "PathSpeed.h"

#include <QColor>
#include <QFont>
#include <QPen>

class QPainter;
class QPointF;
class WorkspaceProjection;
class QVector3D;

// What the workspace view's painters share: the window's palette (white boxes, greys, and its
// orange for what matters now), the small fonts and the drop line under a point in the air.
namespace ViewStyle {

inline const QColor kBackground(255, 255, 255);
inline const QColor kFrame(224, 224, 224);
inline const QColor kGridMinor(240, 240, 240);
inline const QColor kGridMajor(222, 222, 222);
inline const QColor kBaseBody(216, 216, 216);
inline const QColor kBaseTop(238, 238, 238);
inline const QColor kBaseEdge(165, 165, 165);
inline const QColor kAxis(120, 120, 120);
inline const QColor kAxisText(80, 80, 80);
inline const QColor kPoint(102, 102, 102);
inline const QColor kRowNumber(110, 110, 110);
inline const QColor kOrange(249, 144, 0);
inline const QColor kSelected(51, 51, 51);
inline const QColor kNozzle(51, 51, 51);
inline const QColor kDropLine(170, 170, 170);
inline const QColor kWarning(218, 30, 45);
// A move the arm refused: the window's darkest grey, in long dashes, apart from the warning's
// short red ones.
inline const QColor kRefused(51, 51, 51);
inline const QColor kLegendText(96, 96, 96);
// Slow to fast: grey, then ever deeper orange.
inline const QColor kStepColours[PathSpeed::kSteps] = {QColor(190, 190, 190), QColor(248, 196, 118),
                                                       QColor(249, 144, 0), QColor(231, 97, 32)};

inline constexpr qreal kSegmentWidth = 2.0;

QFont smallFont(int pixels, bool bold = false);
// The pens of the two dashed kinds of move, in the path and in the legend alike.
QPen warningPen();
QPen refusedPen();

// A dashed line from a point in the air down to the ground and a short tick where it lands, so
// its height reads in any view; nothing when the point is (nearly) on the ground as seen.
void dropLine(QPainter &painter, const WorkspaceProjection &camera, const QVector3D &at);

} // namespace ViewStyle
