/*
 * Draws the ground under the view: a grid on z = 0, the three axes with their names, and a low
 * cylinder for the base. plan runs first and picks the spacing and line count from the zoom and
 * the path's reach. paint then draws the grid, axes and base in that order. The axes force their
 * label boxes into the LabelRoom, so later labels keep out of them.
 */
#include "GridPainter.h"

#include "LabelRoom.h"
#include "ViewStyle.h"
#include "WorkspaceProjection.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace ViewStyle;

namespace {
constexpr float kBaseHeightMm = 20;
constexpr int kBaseRim = 48; // corners of the base's circles
constexpr float kTau = 6.2831853f;
constexpr qreal kAxisMinPx = 30;

// The grid covers at least the arm's reach around the base, and the path where it goes beyond.
constexpr float kGridHalfMm = 350;
const float kGridSpacings[] = {10, 20, 50, 100, 200};
constexpr qreal kGridMinPx = 14;    // the finest spacing at least this far apart on screen
constexpr float kGridMajorMm = 100; // lines on multiples of this are drawn darker
constexpr int kGridMaxLines = 100;  // per direction and side: a far point coarsens the grid
} // namespace

// Picks the first spacing whose lines lie at least 14 px apart on screen, or 200 if none does. For
// example, at zoom 0.5, 10 gives 5 px and 20 gives 10 px, so 50 (25 px) is chosen.
GridPainter::Plan GridPainter::plan(const WorkspaceProjection &camera, float farthestMm) {
    float spacing = kGridSpacings[std::size(kGridSpacings) - 1];
    for (float candidate : kGridSpacings) {
        if (candidate * camera.zoom() >= kGridMinPx) {
            spacing = candidate;
            break;
        }
    }
    // A non-finite reach, such as infinity or NaN, falls back to the arm's 350 mm.
    const float half = std::isfinite(farthestMm) ? std::max(kGridHalfMm, farthestMm) : kGridHalfMm;
    // For example, a reach of 5000 mm at spacing 20 needs 250 lines, so the spacing becomes 200
    // and 25 lines are drawn.
    while (half / spacing > kGridMaxLines)
        spacing *= 10;
    // Rounded up so the outermost line lies at or beyond half: 350 / 50 gives 7 lines, reaching
    // 350 mm.
    return {spacing, int(std::ceil(half / spacing))};
}

void GridPainter::paint(QPainter &painter, const WorkspaceProjection &camera, const Plan &plan,
                        LabelRoom &room) {
    paintGrid(painter, camera, plan);
    paintAxes(painter, camera, room); // before the base, which hides where they start
    paintBase(painter, camera);
}

void GridPainter::paintGrid(QPainter &painter, const WorkspaceProjection &camera,
                            const Plan &plan) {
    // Taken from the plan, so every line ends exactly on the outermost lines.
    const float half = float(plan.lines) * plan.spacing;
    m_minor.clear();
    m_major.clear();
    for (int k = -plan.lines; k <= plan.lines; ++k) {
        const float at = float(k) * plan.spacing;
        // At 50 mm spacing, the lines at ±100 and ±200 go to the major set and those at ±50 and
        // ±150 to the minor set.
        auto &bucket = std::fmod(at, kGridMajorMm) == 0 ? m_major : m_minor;
        // Each step adds a line parallel to Y at x = at and one parallel to X at y = at.
        bucket.emplace_back(camera.project({at, -half, 0}), camera.project({at, half, 0}));
        bucket.emplace_back(camera.project({-half, at, 0}), camera.project({half, at, 0}));
    }
    painter.setPen(QPen(kGridMinor, 1));
    // Minor lines are drawn first, so the darker major lines lie on top where they cross.
    painter.drawLines(m_minor.data(), int(m_minor.size()));
    painter.setPen(QPen(kGridMajor, 1));
    painter.drawLines(m_major.data(), int(m_major.size()));
}

void GridPainter::paintBase(QPainter &painter, const WorkspaceProjection &camera) {
    // A low cylinder standing on the origin: its foot, the band between the two outermost
    // lines seen from here, and its top.
    QPointF foot[kBaseRim], top[kBaseRim];
    const QVector3D lift(0, 0, kBaseHeightMm);
    for (int i = 0; i < kBaseRim; ++i) {
        const float angle = float(i) * kTau / kBaseRim;
        const QVector3D rim(kBaseRadiusMm * std::cos(angle), kBaseRadiusMm * std::sin(angle), 0);
        foot[i] = camera.project(rim);
        top[i] = camera.project(rim + lift);
    }
    const QVector3D across = camera.right() * kBaseRadiusMm; // level: right() has no height
    // The side band joins the two rim points straight left and right of the axis, on the foot and
    // on the top, and so fills the cylinder's visible side.
    const QPointF band[4] = {camera.project(-across), camera.project(across),
                             camera.project(across + lift), camera.project(-across + lift)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBaseBody);
    painter.drawPolygon(foot, kBaseRim);
    painter.drawPolygon(band, 4);
    painter.setPen(QPen(kBaseEdge, 1));
    painter.drawLine(band[0], band[3]);
    painter.drawLine(band[1], band[2]);
    const float middle = camera.depth({0, 0, 0});
    for (int i = 0; i < kBaseRim; ++i) { // the near half of the foot's edge
        // Each edge segment is judged by the direction of its midpoint, taken at unit length.
        const float angle = (float(i) + 0.5f) * kTau / kBaseRim;
        if (camera.depth({std::cos(angle), std::sin(angle), 0}) > middle)
            painter.drawLine(foot[i], foot[(i + 1) % kBaseRim]);
    }
    // The top is drawn last, so it covers the band's upper end and the far half of the foot.
    painter.setBrush(kBaseTop);
    painter.drawPolygon(top, kBaseRim);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOrange);
    painter.drawEllipse(camera.project(lift), 2.5, 2.5);
}

void GridPainter::paintAxes(QPainter &painter, const WorkspaceProjection &camera, LabelRoom &room) {
    const QPointF origin = camera.project({0, 0, 0});
    // The axes are 90 mm long but never shorter than 30 px on screen: at zoom 0.2 they grow to 150
    // mm.
    const float length = std::max(kAxisMm, float(kAxisMinPx / camera.zoom()));
    struct Axis {
        QVector3D direction;
        const char *label;
    };
    const Axis axes[] = {{{1, 0, 0}, "X+"}, {{0, 1, 0}, "Y+"}, {{0, 0, 1}, "Z+"}};
    painter.setFont(smallFont(11, true));
    for (const Axis &axis : axes) {
        const QPointF tip = camera.project(axis.direction * length);
        const QLineF line(origin, tip);
        if (line.length() < 8) continue; // seen end on
        const QPointF along = (tip - origin) / line.length();
        const QPointF aside(-along.y(), along.x());
        painter.setPen(QPen(kAxis, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
        // The arrowhead's tip lies 2 px past the line's end; its base is 6 px back and 7 px wide.
        const QPointF head[3] = {tip + along * 2, tip - along * 6 + aside * 3.5,
                                 tip - along * 6 - aside * 3.5};
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAxis);
        painter.drawPolygon(head, 3);
        // The name's 20 x 14 box is centred 13 px beyond the tip.
        const QPointF labelAt = tip + along * 13;
        const QRectF label(labelAt.x() - 10, labelAt.y() - 7, 20, 14);
        // force rather than take: the name is always drawn, and the cells it covers refuse every
        // later take.
        room.force(label);
        painter.setPen(kAxisText);
        painter.drawText(label, Qt::AlignCenter, QString::fromLatin1(axis.label));
    }
}
