#pragma once

#include "PathSpeed.h"
#include "WorkspaceProjection.h"

#include <QLineF>
#include <QPixmap>
#include <QPointF>
#include <QVector3D>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QToolButton;

// A live picture of the arm's space, drawn with QPainter: the base at the origin, the axes as
// the direction pad names them, a ground grid, the action group's path (numbered points,
// segments coloured by speed, moves the arm cannot follow dashed red), the marked and the
// selected row, and where the nozzle is now. Dragging turns the picture, the wheel zooms, a
// right or middle drag moves it; the corner buttons (keys T, F, S, D) show the path from above,
// the front, the side or in 3-D, and the fit button, key A or a double-click frames it.
// Clicking a point reports its row.
//
// The view keeps only what it draws and its camera. Its texts (legend, tooltips) come from a
// lookup by key, so the window can give them in its language.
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
    std::optional<QVector3D> nozzle() const {
        return m_hasNozzle ? std::optional<QVector3D>(m_nozzle) : std::nullopt;
    }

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

    QSize sizeHint() const override { return {330, 260}; }
    QSize minimumSizeHint() const override { return {200, 150}; }

signals:
    void rowClicked(int row);

protected:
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

    QToolButton *addButton(const char *name, const QString &text, Preset preset);
    void placeButtons();
    void syncButtons();
    // The user moved the camera by hand: a new path no longer reframes it.
    void cameraMoved();
    QRectF fitArea() const;
    QString text(const char *key) const;
    struct Grid {
        float spacing; // mm between lines
        int lines;     // lines on each side of the origin
    };
    // The ground grid at the present zoom, wide enough for the path and the nozzle.
    Grid grid() const;

    void drawGrid(QPainter &painter);
    void drawBase(QPainter &painter);
    void drawAxes(QPainter &painter);
    void drawPath(QPainter &painter);
    void drawRowLabels(QPainter &painter);
    // Takes the label cells under area for a text: false when one is taken already, unless
    // always.
    bool claim(const QRectF &area, bool always);
    void drawHighlights(QPainter &painter);
    void drawNozzle(QPainter &painter);
    void drawLegend(QPainter &painter);

    WorkspaceProjection m_camera;
    bool m_followPath = true;
    QVector<PathPoint> m_path;
    QVector<int> m_steps; // speed step of each row's move (PathSpeed::rowSteps)
    int m_markedRow = -1;
    int m_selectedRow = -1;
    QVector3D m_nozzle;
    bool m_hasNozzle = false;
    TextLookup m_lookup;

    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_lastAt;

    QToolButton *m_topBtn = nullptr;
    QToolButton *m_frontBtn = nullptr;
    QToolButton *m_sideBtn = nullptr;
    QToolButton *m_threeDBtn = nullptr;
    QToolButton *m_fitBtn = nullptr;

    // Drawing buffers, refilled at each paint and kept so a repaint allocates nothing.
    QVector<QPointF> m_screen;
    std::array<std::vector<QLineF>, PathSpeed::kSteps + 1> m_segments;
    QPixmap m_pointSprite;
    std::vector<QLineF> m_gridMinor;
    std::vector<QLineF> m_gridMajor;
    std::vector<bool> m_labelCells; // cells taken by texts, row by row
    int m_labelColumns = 0;
};
