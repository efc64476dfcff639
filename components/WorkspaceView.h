#pragma once

#include "GhostPainter.h"
#include "GridPainter.h"
#include "LabelRoom.h"
#include "LegendPainter.h"
#include "PathPainter.h"
#include "PathPlayback.h"
#include "PathSpeed.h"
#include "RowLabelPainter.h"
#include "WorkspaceProjection.h"

#include <QPointF>
#include <QSet>
#include <QVector3D>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

// A live picture of the arm's space, drawn with QPainter: the base at the origin, the axes as
// the direction pad names them, a ground grid, the action group's path (numbered points,
// segments coloured by speed, moves the arm cannot follow dashed red, rows the arm refused in
// long dark dashes), the marked and the selected row, where the nozzle is now and, while the
// group is played on screen, where it is in that play (the ghost). Dragging turns the picture,
// the wheel zooms, a right or middle drag moves it; the corner buttons (keys T, F, S, D) show
// the path from above, the front, the side or in 3-D, and the fit button, key A or a
// double-click frame it. The enlarge button only asks the window for more room
// (enlargeToggled). Clicking a point reports its row.
//
// The view keeps only what it draws and its camera; each layer is drawn by a small painter of
// its own. Its texts (legend, tooltips, accessible names) come from a lookup by key, so the
// window can give them in its language.
class WorkspaceView final : public QWidget {
    Q_OBJECT
public:
    using Preset = WorkspaceProjection::Preset;
    // The text of a key (textKeys()) in the language shown; an empty text leaves it out.
    using TextLookup = std::function<QString(const char *key)>;

    static constexpr qreal kPickRadius = 8; // pixels from a point that still hit it

    explicit WorkspaceView(QWidget *parent = nullptr);

    // The rows in order. While the user has not turned, zoomed or moved the picture since it
    // was last framed, a new path is framed again.
    void setPath(const QVector<PathPoint> &path);
    // -1 (or any row outside the path) shows none.
    void setMarkedRow(int row);
    void setSelectedRow(int row);
    void setNozzle(const QVector3D &at);
    int markedRow() const { return m_markedRow; }
    int selectedRow() const { return m_selectedRow; }
    // Where the nozzle is drawn; nullopt before it was ever set.
    std::optional<QVector3D> nozzle() const { return m_nozzle; }

    // The nozzle of a play on screen, drawn apart from the arm's own; hidden until set.
    void setGhost(const PathPlayback::Frame &frame);
    void hideGhost();
    std::optional<PathPlayback::Frame> ghost() const { return m_ghost; }

    // Rows whose move the arm refused: their segment is drawn in long dark dashes with a cross
    // on the point, and hovering it says so. Rows outside the path are ignored.
    void setRefusedRows(const QSet<int> &rows);
    QSet<int> refusedRows() const { return m_refused; }

    // Shows the enlarge button enlarged (its restore look) or not, without enlargeToggled: for
    // the window, which decides how much room the view gets.
    void setEnlarged(bool enlarged);
    bool isEnlarged() const;

    // Asks the lookup at once for every text, and again at each retranslate().
    void setTextLookup(TextLookup lookup);
    void retranslate();
    // The keys the view asks its lookup for.
    static const std::vector<const char *> &textKeys();

    // Turns to a preset and frames the path.
    void showPreset(Preset preset);
    // Frames the path and the base, or the space around the base when there is no path.
    void fitPath();

    const WorkspaceProjection &projection() const { return m_camera; }
    // The row whose point lies under pos (within kPickRadius), or -1.
    int rowAt(const QPointF &pos) const;
    // What hovering at pos tells: why the arm refused the row under it, else how to use the
    // view.
    QString toolTipAt(const QPointF &pos) const;
    // Where the last paint wrote the rows' numbers.
    const QVector<RowLabelPainter::Label> &rowLabels() const { return m_labels.placed(); }

    QSize sizeHint() const override { return {330, 260}; }
    QSize minimumSizeHint() const override { return {200, 150}; }

signals:
    void rowClicked(int row);
    // The enlarge button was pressed: true asks for a larger view, false for its usual room.
    void enlargeToggled(bool enlarged);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Pending, Orbit, Pan };

    QToolButton *addButton(const char *name, const QString &text);
    void placeButtons();
    void syncButtons();
    void labelEnlargeButton();
    // The user moved the camera by hand: a new path no longer reframes it.
    void cameraMoved();
    QRectF fitArea() const;
    QString text(const char *key) const;
    QVector<QPointF> projectedPath() const;
    // The refused row whose segment (or point, for the first row) passes under pos, or -1.
    int refusedRowAt(const QPointF &pos) const;
    // How far from the base, along X or Y, the path and the nozzle reach.
    float farthestMm() const;

    WorkspaceProjection m_camera;
    bool m_followPath = true;
    QVector<PathPoint> m_path;
    QVector<int> m_steps; // speed step of each row's move (PathSpeed::rowSteps)
    int m_markedRow = -1;
    int m_selectedRow = -1;
    std::optional<QVector3D> m_nozzle;
    std::optional<PathPlayback::Frame> m_ghost;
    QSet<int> m_refused;
    TextLookup m_lookup;

    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_lastAt;

    QToolButton *m_topBtn = nullptr;
    QToolButton *m_frontBtn = nullptr;
    QToolButton *m_sideBtn = nullptr;
    QToolButton *m_threeDBtn = nullptr;
    QToolButton *m_fitBtn = nullptr;
    QToolButton *m_enlargeBtn = nullptr;

    // The layers, drawn in this order, and the room their texts share; each keeps its own
    // buffers between paints.
    QVector<QPointF> m_screen; // each row's point on screen, refilled at each paint
    LabelRoom m_room;
    GridPainter m_grid;
    PathPainter m_pathPainter;
    RowLabelPainter m_labels;
    LegendPainter m_legend;
};
