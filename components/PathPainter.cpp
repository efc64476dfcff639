/*
 * Draws a path of screen points. Each segment is sorted into a bucket by its row's speed step or
 * refusal. The buckets are drawn solid, then dashed; a cached dot sprite then goes on every point
 * and a cross on each refused one. The buckets and the sprite are kept in the PathPainter between
 * calls, so paint reuses their storage. paintHighlights is static and is drawn in a separate pass.
 */
#include "PathPainter.h"

#include "ViewStyle.h"
#include "WorkspaceProjection.h"

#include <QPainter>

using namespace ViewStyle;

namespace {
constexpr qreal kPointDiameter = 5.0;
constexpr qreal kPointRing = 2.0;   // white around each point, so crossing segments stay apart
// The dot's radius 2.5 plus the 2 px ring gives 4.5, which fills the 9 px sprite exactly.
constexpr int kPointSpriteSize = 9; // pixels: the point and its ring
constexpr qreal kMarkedRadius = 5.5;
constexpr qreal kSelectedRadius = 8.5;
constexpr qreal kRefusedCross = 3.5; // half the cross on a refused row's point

// A path point: a grey dot in a white ring, at the screen's pixel ratio.
QPixmap pointSprite(qreal ratio) {
    // Sized in device pixels and then given the ratio, so at ratio 2 it holds 18×18 pixels but
    // paints as 9×9, sharp on dense screens.
    QPixmap pixmap(QSize(kPointSpriteSize, kPointSpriteSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF middle(kPointSpriteSize / 2.0, kPointSpriteSize / 2.0);
    painter.setBrush(kBackground);
    // The white disc of radius 4.5 goes first, then the grey dot of radius 2.5 over it, which
    // leaves the ring.
    painter.drawEllipse(middle, kPointDiameter / 2 + kPointRing, kPointDiameter / 2 + kPointRing);
    painter.setBrush(kPoint);
    painter.drawEllipse(middle, kPointDiameter / 2, kPointDiameter / 2);
    return pixmap;
}
} // namespace

void PathPainter::paint(QPainter &painter, const QVector<QPointF> &screen,
                        const QVector<int> &steps, const QSet<int> &refused) {
    // Only cleared, so each vector keeps its capacity from the last paint.
    for (auto &bucket : m_segments)
        bucket.clear();
    // Segment row-1 to row belongs to row, so row 0 has none and fewer than two points give no
    // segments. A refused row wins over its step, and a step value equal to PathSpeed::kSteps
    // falls into the warning bucket, since kWarningBucket is kSteps.
    for (int row = 1; row < screen.size(); ++row) {
        const size_t bucket = refused.contains(row) ? kRefusedBucket : size_t(steps[row]);
        m_segments[bucket].emplace_back(screen[row - 1], screen[row]);
    }
    for (int step = 0; step < PathSpeed::kSteps; ++step) {
        const auto &lines = m_segments[size_t(step)];
        if (lines.empty()) continue;
        // Flat ends: round ones cost ten times as much, and the points cover the joints.
        painter.setPen(QPen(kStepColours[step], kSegmentWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(lines.data(), int(lines.size()));
    }
    // Indexed by bucket - kWarningBucket: 0 for warnings, 1 for refused moves, so this array's
    // order must match the two buckets.
    const QPen dashed[] = {warningPen(), refusedPen()};
    for (size_t bucket : {kWarningBucket, kRefusedBucket}) {
        const auto &lines = m_segments[bucket];
        if (lines.empty()) continue;
        painter.setPen(dashed[bucket - kWarningBucket]);
        painter.drawLines(lines.data(), int(lines.size()));
    }
    // Points go after all segments so their rings cover the flat line ends, and crosses go after
    // the points so they stay visible.
    paintPoints(painter, screen);
    if (refused.isEmpty()) return;
    painter.setPen(QPen(kRefused, 1.8, Qt::SolidLine, Qt::RoundCap));
    for (int row : refused) {
        // Refused rows outside screen are skipped; row 0 can get a cross though it has no segment.
        if (row < 0 || row >= screen.size()) continue;
        const QPointF at = screen[row];
        // a and b give the two diagonals through the point, each reaching 3.5 px out in both
        // directions, which forms an X.
        const QPointF a(kRefusedCross, kRefusedCross), b(kRefusedCross, -kRefusedCross);
        const QLineF cross[2] = {{at - a, at + a}, {at - b, at + b}};
        painter.drawLines(cross, 2);
    }
}

void PathPainter::paintPoints(QPainter &painter, const QVector<QPointF> &screen) {
    // Every point is the same small picture: copying it is far cheaper than drawing a circle.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Rebuilt only when first needed or when the device's pixel ratio differs from the one it was
    // made at.
    if (m_pointSprite.isNull() || !qFuzzyCompare(m_pointSprite.devicePixelRatioF(), ratio))
        m_pointSprite = pointSprite(ratio);
    // Offsetting by half the sprite, 4.5 px, centres it on the point.
    const qreal half = kPointSpriteSize / 2.0;
    for (const QPointF &at : screen)
        painter.drawPixmap(QPointF(at.x() - half, at.y() - half), m_pointSprite);
}

void PathPainter::paintHighlights(QPainter &painter, const WorkspaceProjection &camera,
                                  const QVector<PathPoint> &path, const QVector<QPointF> &screen,
                                  int selectedRow, int markedRow) {
    // path is indexed with the same row as screen, so it needs an entry for every screen point.
    if (selectedRow >= 0 && selectedRow < screen.size()) {
        dropLine(painter, camera, path[selectedRow].at);
        painter.setPen(QPen(kSelected, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(screen[selectedRow], kSelectedRadius, kSelectedRadius);
    }
    // Drawn after the selected ring, so when both are the same row the filled dot of 5.5 px sits
    // inside the ring of 8.5 px.
    if (markedRow >= 0 && markedRow < screen.size()) {
        painter.setPen(QPen(kBackground, 1.5));
        painter.setBrush(kOrange);
        painter.drawEllipse(screen[markedRow], kMarkedRadius, kMarkedRadius);
    }
}
