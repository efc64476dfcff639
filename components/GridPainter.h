#pragma once

#include <QLineF>

#include <vector>

class LabelRoom;
class QPainter;
class WorkspaceProjection;

// The ground the arm stands on: a grid whose spacing follows the zoom, the arm's base (a low
// cylinder on the origin) and the three axes named as the direction pad names them.
class GridPainter final {
public:
    static constexpr float kBaseRadiusMm = 30;
    static constexpr float kAxisMm = 90;

    struct Plan {
        float spacing; // mm between lines
        int lines;     // lines on each side of the origin
    };
    // The grid at the camera's zoom, wide enough to reach farthestMm (along X or Y) from the
    // base, and at least the arm's reach.
    static Plan plan(const WorkspaceProjection &camera, float farthestMm);

    // The axes' names take their room first: nothing is written over them.
    void paint(QPainter &painter, const WorkspaceProjection &camera, const Plan &plan,
               LabelRoom &room);

private:
    void paintGrid(QPainter &painter, const WorkspaceProjection &camera, const Plan &plan);
    static void paintBase(QPainter &painter, const WorkspaceProjection &camera);
    static void paintAxes(QPainter &painter, const WorkspaceProjection &camera, LabelRoom &room);

    // Kept between paints so a repaint allocates nothing.
    std::vector<QLineF> m_minor;
    std::vector<QLineF> m_major;
};
