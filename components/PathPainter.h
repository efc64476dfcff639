#pragma once

#include "PathSpeed.h"

#include <QLineF>
#include <QPixmap>
#include <QPointF>
#include <QSet>
#include <QVector>

#include <array>
#include <vector>

class QPainter;
class WorkspaceProjection;

// The group's path: a segment into each row coloured by the speed its move asks (dashed red
// where the arm cannot follow, long dark dashes where the arm refused the row, with a cross on
// its point), a dot on every row, and the rings of the selected and the marked row.
class PathPainter final {
public:
    // screen: each row's point on screen; steps: PathSpeed::rowSteps of the path.
    void paint(QPainter &painter, const QVector<QPointF> &screen, const QVector<int> &steps,
               const QSet<int> &refused);
    // The selected row's ring and the marked row's dot, drawn over the path and its numbers.
    static void paintHighlights(QPainter &painter, const WorkspaceProjection &camera,
                                const QVector<PathPoint> &path, const QVector<QPointF> &screen,
                                int selectedRow, int markedRow);

private:
    void paintPoints(QPainter &painter, const QVector<QPointF> &screen);

    // Drawing buffers, refilled at each paint and kept so a repaint allocates nothing: one per
    // speed step, then the warnings, then the refused moves.
    static constexpr size_t kWarningBucket = PathSpeed::kSteps;
    static constexpr size_t kRefusedBucket = PathSpeed::kSteps + 1;
    std::array<std::vector<QLineF>, PathSpeed::kSteps + 2> m_segments;
    QPixmap m_pointSprite;
};
