#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector3D>
#include <QVector>

#include <optional>

// The camera of the workspace view: an orthographic view of the arm's space in millimetres,
// turned around its centre by yaw and pitch, scaled by a zoom in pixels per millimetre and laid
// on a viewport whose middle shows the centre.
//
// The axes lie as the direction pad shows them: seen from above (Top), X+ points left and Y+
// up; seen from the front (Front, the user's seat, looking towards Y+), X+ points left and Z+
// up. Side looks from the user's right-hand side, Y+ pointing right. Pitch 90 looks straight
// down, 0 level; yaw turns the camera around the Z axis, positive towards the user's right.
class WorkspaceProjection final {
public:
    enum class Preset { Top, Front, Side, ThreeD };

    static constexpr float kMinZoom = 0.05f; // pixels per mm
    static constexpr float kMaxZoom = 40.0f;

    WorkspaceProjection();

    void setViewport(const QSizeF &size);
    QSizeF viewport() const { return m_viewport; }

    // Turns the camera to a preset's angles; centre and zoom stay.
    void setPreset(Preset preset);
    // The preset whose angles the camera has, if any.
    std::optional<Preset> preset() const;

    // Degrees. Yaw is kept within (-180, 180], pitch within [-90, 90].
    void setAngles(float yaw, float pitch);
    void orbit(float yawBy, float pitchBy) { setAngles(m_yaw + yawBy, m_pitch + pitchBy); }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }

    // Kept within kMinZoom to kMaxZoom.
    void setZoom(float pixelsPerMm);
    float zoom() const { return m_zoom; }
    // Zooms by factor while the point of space under the screen point stays under it.
    void zoomAt(float factor, const QPointF &screen);

    void setCentre(const QVector3D &centre) { m_centre = centre; }
    QVector3D centre() const { return m_centre; }
    // Moves the picture by a screen distance in pixels.
    void pan(const QPointF &by);

    QPointF project(const QVector3D &point) const;
    // Distance in mm from the centre's plane towards the viewer: larger is nearer.
    float depth(const QVector3D &point) const;

    // The world directions of the screen's right and up.
    QVector3D right() const { return m_right; }
    QVector3D up() const { return m_up; }

    // Centres and zooms so that all points lie inside area (screen pixels), as large as the
    // zoom limits allow. A spread below minSpanMm counts as minSpanMm, so one point or a
    // straight line seen end on does not zoom in as far as it can. No points: no change.
    void fit(const QVector<QVector3D> &points, const QRectF &area, float minSpanMm = 40.0f);

    // The row whose projected point lies nearest to at, no farther than radius pixels; -1 when
    // none does. Of rows at the same distance the later one wins: it is drawn on top.
    static int pickRow(const QPointF &at, const QVector<QPointF> &projected, qreal radius);
    // Of rows, the one whose move passes nearest to at, no farther than radius pixels: the
    // segment from the row before to the row, or the point alone for the first row. -1 when
    // none does; rows outside projected are left out. Of moves as near, the later row wins.
    static int pickMove(const QPointF &at, const QVector<QPointF> &projected,
                        const QVector<int> &rows, qreal radius);

private:
    void updateAxes();

    QSizeF m_viewport;
    QVector3D m_centre;
    float m_yaw = 0;
    float m_pitch = 0;
    float m_zoom = 1;
    QVector3D m_right; // world direction of screen right
    QVector3D m_up;    // world direction of screen up
    QVector3D m_back;  // world direction towards the viewer
};
