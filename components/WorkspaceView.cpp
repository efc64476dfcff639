/*
 * Builds the workspace view: six tool buttons in the top right corner, and mouse, wheel and keys
 * that drive a WorkspaceProjection camera. The setters store what to draw and ask for a repaint.
 * fitPath fits the camera to the base and the path, then sets m_followPath. cameraMoved clears
 * that flag after any move by hand, so setPath and resizes stop reframing. Each paint projects the
 * rows once, reserves room for buttons, legend and nozzle marks, then draws the layers in a fixed
 * order. Every text goes through m_lookup by key.
 */
#include "WorkspaceView.h"

#include "LanguageTool.h"
#include "NozzlePainter.h"
#include "ViewStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Where the view frames nothing: the space in front of the base the nozzle works in.
const QVector3D kWorkspaceCorners[] = {{-200, -300, 0}, {200, 100, 250}};

// Margin from the view's top and right edges to the buttons; placeButtons lays them out from the
// right edge leftward.
constexpr int kInset = 8;
constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 3;
// Kept free when framing: above for the buttons and the legend, below for the grid's size.
constexpr int kTopRoom = 50;
constexpr int kSideRoom = 32;
constexpr int kBottomRoom = 24;
// A refused move tells why when the pointer is this near its segment.
constexpr qreal kRefusedHoverRadius = 5;

// A drag of 100 pixels turns the picture by 50 degrees.
constexpr float kDegreesPerPixel = 0.5f;
constexpr float kZoomPerWheelUnit = 1.0015f; // a notch (120 units) zooms by about a fifth

// The icons are drawn at twice their size, for sharpness, in the view's grey.
QPixmap iconCanvas() {
    // 28 by 28 pixels at a device pixel ratio of 2 makes a 14 by 14 icon, the icon size the
    // buttons are given.
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon iconOf(QPixmap pixmap) {
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

QPen iconPen() {
    return QPen(QColor(102, 102, 102), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A small path of three points in a dashed frame, as a selection: frame the whole path.
QIcon fitIcon() {
    QPixmap pixmap = iconCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen frame(QColor(102, 102, 102), 1.8, Qt::CustomDashLine, Qt::FlatCap);
    frame.setDashPattern({2.2, 1.6});
    painter.setPen(frame);
    painter.drawRect(QRectF(2.5, 2.5, 23, 23));
    const QPointF path[3] = {{8.5, 19}, {13.5, 9}, {19.5, 16.5}};
    painter.setPen(iconPen());
    painter.drawPolyline(path, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(102, 102, 102));
    for (const QPointF &at : path)
        painter.drawEllipse(at, 2.6, 2.6);
    painter.end();
    return iconOf(pixmap);
}

// Four corner marks pointing out (enlarge) or, once enlarged, in (back to the usual size).
QIcon cornersIcon(bool inwards) {
    QPixmap pixmap = iconCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(iconPen());
    // a and b are the frame's near and far corner coordinates; l is the length of each arm of an
    // L.
    const qreal a = 5, b = 23, l = 6;
    // Each corner: the point of the L and its two arms, drawn at the frame's corner pointing
    // out, or moved in by the arm's length and pointing in.
    const QPointF corners[4] = {{a, a}, {b, a}, {b, b}, {a, b}};
    const QPointF middle(14, 14);
    for (const QPointF &corner : corners) {
        // The sign toward the middle on each axis; for corner (5, 5) this is (1, 1), and for (23,
        // 5) it is (-1, 1).
        const QPointF in((middle.x() - corner.x()) > 0 ? 1 : -1,
                         (middle.y() - corner.y()) > 0 ? 1 : -1);
        // Corner (5, 5) outward gives the marks (5, 11), (5, 5), (11, 5). Inward, the tip moves to
        // (11, 11) and the arms flip to (11, 5) and (5, 11), so the L's point faces the middle.
        const QPointF tip = inwards ? corner + in * l : corner;
        const qreal arm = inwards ? -l : l;
        const QPointF mark[3] = {tip + QPointF(0, in.y() * arm), tip,
                                 tip + QPointF(in.x() * arm, 0)};
        painter.drawPolyline(mark, 3);
    }
    painter.end();
    return iconOf(pixmap);
}

} // namespace

WorkspaceView::WorkspaceView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspaceView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral(
        "QToolButton{background:white;border:1px solid rgb(208,208,208);border-radius:4px;"
        "color:#666666;font-family:\"Microsoft YaHei\";font-size:11px;font-weight:bold;}"
        "QToolButton:hover{background:rgb(236,236,236);}"
        "QToolButton:checked{background:rgb(249,144,0);border-color:rgb(249,144,0);"
        "color:white;}"));

    m_topBtn = addButton("viewTopBtn", QStringLiteral("T"));
    m_frontBtn = addButton("viewFrontBtn", QStringLiteral("F"));
    m_sideBtn = addButton("viewSideBtn", QStringLiteral("S"));
    m_threeDBtn = addButton("view3dBtn", QStringLiteral("3D"));
    const std::pair<QToolButton *, Preset> presets[] = {{m_topBtn, Preset::Top},
                                                        {m_frontBtn, Preset::Front},
                                                        {m_sideBtn, Preset::Side},
                                                        {m_threeDBtn, Preset::ThreeD}};
    for (const auto &[button, preset] : presets) {
        button->setCheckable(true);
        // Connected to clicked, not toggled, so the setChecked calls in syncButtons never start a
        // preset. A click on a checked button unchecks it, but showPreset ends in syncButtons,
        // which sets every check again from the camera's preset.
        connect(button, &QToolButton::clicked, this, [this, p = preset] { showPreset(p); });
    }
    m_fitBtn = addButton("viewFitBtn", QString());
    m_fitBtn->setIcon(fitIcon());
    m_fitBtn->setIconSize(QSize(14, 14));
    connect(m_fitBtn, &QToolButton::clicked, this, &WorkspaceView::fitPath);
    // Its checked look is the window's orange, as a preset's: the view is enlarged now.
    m_enlargeBtn = addButton("viewEnlargeBtn", QString());
    m_enlargeBtn->setCheckable(true);
    m_enlargeBtn->setIconSize(QSize(14, 14));
    // toggled fires for setEnlarged as well as for presses, so the icon and tooltip follow both.
    // clicked fires only for presses and passes the new checked state on as enlargeToggled.
    connect(m_enlargeBtn, &QToolButton::toggled, this, &WorkspaceView::labelEnlargeButton);
    connect(m_enlargeBtn, &QToolButton::clicked, this, &WorkspaceView::enlargeToggled);

    // Until the window calls setTextLookup, the texts come from LanguageTool in English.
    m_lookup = [](const char *key) {
        return LanguageTool::getTranslateStr(QStringLiteral("en"), QString::fromLatin1(key));
    };
    // retranslate needs the buttons made above. The viewport gets the size-hint size before
    // fitPath, so the first framing uses 330 by 260 and not an empty size.
    retranslate();
    resize(sizeHint());
    m_camera.setViewport(size());
    fitPath();
}

QToolButton *WorkspaceView::addButton(const char *name, const QString &text) {
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    // Keys stay with the view (and the jog keys with the window), not with a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

// With a width of 330, enlarge goes at x 296 and fit at 267. 3-D, S, F and T go at 235, 206, 177
// and 148. That leaves 3 pixels between buttons and 6 between 3-D and fit.
void WorkspaceView::placeButtons() {
    // The enlarge button in the corner, the fit button beside it, the four views a little
    // apart.
    int x = width() - kInset - kButtonWidth;
    m_enlargeBtn->move(x, kInset);
    x -= kButtonWidth + kButtonGap;
    m_fitBtn->move(x, kInset);
    x -= 2 * kButtonGap;
    for (QToolButton *button : {m_threeDBtn, m_sideBtn, m_frontBtn, m_topBtn}) {
        x -= kButtonWidth + kButtonGap;
        button->move(x + kButtonGap, kInset);
    }
}

void WorkspaceView::syncButtons() {
    // After a move by hand the camera has no preset; an empty optional compares unequal to each
    // value, so all four buttons show unchecked.
    const std::optional<Preset> preset = m_camera.preset();
    m_topBtn->setChecked(preset == Preset::Top);
    m_frontBtn->setChecked(preset == Preset::Front);
    m_sideBtn->setChecked(preset == Preset::Side);
    m_threeDBtn->setChecked(preset == Preset::ThreeD);
}

void WorkspaceView::setEnlarged(bool enlarged) {
    m_enlargeBtn->setChecked(enlarged); // toggled, not clicked: enlargeToggled stays quiet
}

bool WorkspaceView::isEnlarged() const {
    return m_enlargeBtn->isChecked();
}

void WorkspaceView::labelEnlargeButton() {
    // Runs on every toggle and from retranslate; the enlarged state shows the inward corners and
    // the restore text.
    const bool enlarged = m_enlargeBtn->isChecked();
    m_enlargeBtn->setIcon(cornersIcon(enlarged));
    const QString what = text(enlarged ? "view_restore" : "view_enlarge");
    m_enlargeBtn->setToolTip(what);
    m_enlargeBtn->setAccessibleName(what);
}

const std::vector<const char *> &WorkspaceView::textKeys() {
    // Holds each key the code below passes to text(), including the "_name" keys that retranslate
    // builds from a button's key.
    static const std::vector<const char *> keys = {
        "view_top",       "view_front",       "view_side",    "view_3d",       "view_fit",
        "view_hint",      "view_too_fast",    "view_grid",    "view_enlarge",  "view_restore",
        "view_refused",   "view_refused_row", "view_name",    "view_top_name", "view_front_name",
        "view_side_name", "view_3d_name",     "view_fit_name"};
    return keys;
}

void WorkspaceView::setTextLookup(TextLookup lookup) {
    m_lookup = std::move(lookup);
    retranslate();
}

void WorkspaceView::retranslate() {
    const std::pair<QToolButton *, const char *> buttons[] = {{m_topBtn, "view_top"},
                                                              {m_frontBtn, "view_front"},
                                                              {m_sideBtn, "view_side"},
                                                              {m_threeDBtn, "view_3d"},
                                                              {m_fitBtn, "view_fit"}};
    for (const auto &[button, key] : buttons) {
        button->setToolTip(text(key));
        // The accessible name's key is the tooltip's key with "_name" appended, so "view_top"
        // becomes "view_top_name".
        button->setAccessibleName(text((QByteArray(key) + "_name").constData()));
    }
    labelEnlargeButton();
    setToolTip(text("view_hint"));
    setAccessibleName(text("view_name"));
    // The legend's texts are fetched at paint time, so a repaint shows them in the new language.
    update();
}

QString WorkspaceView::text(const char *key) const {
    // With no lookup set, for example after setTextLookup with an empty function, every text is
    // empty and tooltips are left out.
    return m_lookup ? m_lookup(key) : QString();
}

void WorkspaceView::setPath(const QVector<PathPoint> &path) {
    m_path = path;
    // Speed steps are recomputed with each path, so m_steps always has one entry per row of
    // m_path; fitPath repaints by itself.
    m_steps = PathSpeed::rowSteps(m_path);
    if (m_followPath)
        fitPath();
    else
        update();
}

void WorkspaceView::setMarkedRow(int row) {
    if (row == m_markedRow) return;
    m_markedRow = row;
    update();
}

void WorkspaceView::setSelectedRow(int row) {
    if (row == m_selectedRow) return;
    m_selectedRow = row;
    update();
}

void WorkspaceView::setNozzle(const QVector3D &at) {
    // An unset nozzle never equals a point, so the first call always stores it and repaints.
    if (m_nozzle == at) return;
    m_nozzle = at;
    update();
}

void WorkspaceView::setGhost(const PathPlayback::Frame &frame) {
    // No equality check here: each frame given repaints.
    m_ghost = frame;
    update();
}

void WorkspaceView::hideGhost() {
    if (!m_ghost) return;
    m_ghost.reset();
    update();
}

void WorkspaceView::setRefusedRows(const QSet<int> &rows) {
    if (rows == m_refused) return;
    m_refused = rows;
    update();
}

void WorkspaceView::showPreset(Preset preset) {
    m_camera.setPreset(preset);
    fitPath();
}

void WorkspaceView::fitPath() {
    // The base and its axes come into the frame too: a path makes sense only beside the arm it
    // is for.
    const float base = GridPainter::kBaseRadiusMm, axis = GridPainter::kAxisMm;
    // The points at the base's radius on -X and -Y and the three axis ends keep the base and the
    // axes in frame with any path.
    QVector<QVector3D> points = {
        {-base, 0, 0}, {0, -base, 0}, {axis, 0, 0}, {0, axis, 0}, {0, 0, axis}};
    points.reserve(points.size() + m_path.size());
    for (const PathPoint &point : qAsConst(m_path))
        points << point.at;
    if (m_path.isEmpty()) {
        const QVector3D &low = kWorkspaceCorners[0], &high = kWorkspaceCorners[1];
        // The three bits of corner choose high or low on X, Y and Z; corner 5 (binary 101) gives
        // (200, -300, 250).
        for (int corner = 0; corner < 8; ++corner)
            points << QVector3D(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                                corner & 4 ? high.z() : low.z());
    }
    m_camera.fit(points, fitArea());
    // From now on setPath and resizes reframe, until the next move by hand.
    m_followPath = true;
    syncButtons();
    update();
}

QRectF WorkspaceView::fitArea() const {
    // At the size hint, 330 by 260, the area runs from (32, 50) to (298, 236), 266 by 186 pixels.
    // A 100 by 80 view leaves only 36 pixels of width, so it falls back to the whole rect inset by
    // 2.
    const QRectF area = QRectF(rect()).adjusted(kSideRoom, kTopRoom, -kSideRoom, -kBottomRoom);
    if (area.width() >= 40 && area.height() >= 40) return area;
    return QRectF(rect()).adjusted(2, 2, -2, -2); // too small for margins: use it all
}

void WorkspaceView::cameraMoved() {
    m_followPath = false;
    syncButtons();
    update();
}

QVector<QPointF> WorkspaceView::projectedPath() const {
    // Projected afresh on each call, for hovering between paints, not taken from m_screen, which
    // only a paint fills.
    QVector<QPointF> projected;
    projected.reserve(m_path.size());
    for (const PathPoint &point : m_path)
        projected << m_camera.project(point.at);
    return projected;
}

int WorkspaceView::rowAt(const QPointF &pos) const {
    return WorkspaceProjection::pickRow(pos, projectedPath(), kPickRadius);
}

int WorkspaceView::refusedRowAt(const QPointF &pos) const {
    // With nothing refused, no projection is done for each hover.
    if (m_refused.isEmpty()) return -1;
    return WorkspaceProjection::pickMove(pos, projectedPath(), m_refused.values().toVector(),
                                         kRefusedHoverRadius);
}

QString WorkspaceView::toolTipAt(const QPointF &pos) const {
    const int refused = refusedRowAt(pos);
    if (refused >= 0)
        return LanguageTool::fill(text("view_refused_row"), QString::number(refused + 1));
    return toolTip();
}

bool WorkspaceView::event(QEvent *event) {
    // The tooltip depends on where the pointer is, so it is built here. Returning true keeps the
    // base class from showing the fixed view_hint tooltip instead.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

// ---- input

void WorkspaceView::resizeEvent(QResizeEvent *event) {
    // The buttons hang from the right edge, so they move on each resize. The viewport is set
    // before a reframe, so the fit uses the new size.
    QWidget::resizeEvent(event);
    m_camera.setViewport(size());
    placeButtons();
    if (m_followPath) fitPath();
}

void WorkspaceView::mousePressEvent(QMouseEvent *event) {
    // Kept here: a press that travelled on would drag the frameless window instead.
    event->accept();
    // A left press may still turn out a click or an orbit, so it waits as Pending. Other buttons
    // return and leave the drag state and positions as they were.
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Pending;
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_drag = Drag::Pan;
        setCursor(Qt::SizeAllCursor);
    } else {
        return;
    }
    m_pressAt = m_lastAt = event->localPos();
}

void WorkspaceView::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    const QPointF at = event->localPos();
    switch (m_drag) {
    // Hovering only changes the cursor over a point; the camera stays where it is.
    case Drag::None:
        setCursor(rowAt(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    case Drag::Pending:
        // The distance is Manhattan: with a drag distance of 10, a move of (6, 5) adds up to 11
        // and starts an orbit.
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
        m_drag = Drag::Orbit;
        setCursor(Qt::ClosedHandCursor);
        // m_lastAt still holds the press point here, so the move that starts the orbit turns by
        // all the motion since the press.
        Q_FALLTHROUGH();
    case Drag::Orbit:
        // The picture turns with the pointer, as if the user turned the table it stands on.
        m_camera.orbit(-float(at.x() - m_lastAt.x()) * kDegreesPerPixel,
                       float(at.y() - m_lastAt.y()) * kDegreesPerPixel);
        break;
    case Drag::Pan:
        m_camera.pan(at - m_lastAt);
        break;
    }
    m_lastAt = at;
    cameraMoved();
}

void WorkspaceView::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // The state is cleared before the test, so each release ends a drag. Only a left press that
    // never became an orbit, released over a point, reports a row.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const int row = rowAt(event->localPos());
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (drag == Drag::Pending && event->button() == Qt::LeftButton && row >= 0)
        emit rowClicked(row);
}

void WorkspaceView::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    // Besides reframing, fitPath sets m_followPath again, so the view follows new paths once more.
    if (event->button() == Qt::LeftButton) fitPath();
}

void WorkspaceView::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical delta; it is ignored so the parent may use it.
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    // 120 units zoom by 1.0015^120, about 1.197; -120 gives its inverse, about 0.835. The zoom is
    // centred on the pointer's position.
    m_camera.zoomAt(std::pow(kZoomPerWheelUnit, float(delta)), event->position());
    cameraMoved();
}

void WorkspaceView::keyPressEvent(QKeyEvent *event) {
    // Any modifier other than the keypad one sends the key on: Ctrl+A does not reframe.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Digits choose the jog step in the window, so 3-D takes D.
    switch (event->key()) {
    case Qt::Key_T:
        showPreset(Preset::Top);
        break;
    case Qt::Key_F:
        showPreset(Preset::Front);
        break;
    case Qt::Key_S:
        showPreset(Preset::Side);
        break;
    case Qt::Key_D:
        showPreset(Preset::ThreeD);
        break;
    case Qt::Key_A:
        fitPath();
        break;
    default:
        // QWidget's handler ignores the key, so it reaches the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- drawing

float WorkspaceView::farthestMm() const {
    // The largest |X| or |Y| over the rows and the nozzle: (-150, 40, 0) and (80, -90, 10) give
    // 150. It is 0 with neither, and values that are not finite are skipped.
    float farthest = 0;
    const auto reach = [&farthest](const QVector3D &at) {
        const float far = std::max(std::abs(at.x()), std::abs(at.y()));
        if (std::isfinite(far)) farthest = std::max(farthest, far);
    };
    for (const PathPoint &point : m_path)
        reach(point.at);
    if (m_nozzle) reach(*m_nozzle);
    return farthest;
}

void WorkspaceView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ViewStyle::kFrame, 1));
    painter.setBrush(ViewStyle::kBackground);
    // Half-pixel insets put the 1-pixel frame on whole pixels. The clip keeps the layers off that
    // frame.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));

    // m_screen is shared by the path, the labels and the highlights, so each row is projected once
    // per paint.
    m_screen.resize(m_path.size());
    for (int row = 0; row < m_path.size(); ++row)
        m_screen[row] = m_camera.project(m_path[row].at);

    // What is drawn in any case takes its room first; the rows' numbers get what is left.
    m_room.reset(size());
    // From the T button to the enlarge button, the row of buttons is reserved first; the legend is
    // then placed below it.
    const QRect buttons = m_topBtn->geometry().united(m_enlargeBtn->geometry());
    m_room.force(buttons);
    const GridPainter::Plan plan = GridPainter::plan(m_camera, farthestMm());
    const LegendPainter::Texts legendTexts = {
        text("view_too_fast"), text("view_refused"),
        LanguageTool::fill(text("view_grid"), QString::number(double(plan.spacing)))};
    // The legend is told whether there is at least one segment, at least two rows, and whether any
    // row is refused.
    m_legend.arrange(size(), buttons.left(), buttons.bottom() + 1, legendTexts, m_path.size() >= 2,
                     !m_refused.isEmpty());
    m_room.force(m_legend.box());
    const std::optional<QPointF> nozzleAt =
        m_nozzle ? std::optional<QPointF>(m_camera.project(*m_nozzle)) : std::nullopt;
    const std::optional<QPointF> ghostAt =
        m_ghost ? std::optional<QPointF>(m_camera.project(m_ghost->at)) : std::nullopt;
    // The marks of the nozzle and ghost are reserved before the grid and row labels take what room
    // is left.
    if (nozzleAt) m_room.force(NozzlePainter::markArea(*nozzleAt));
    if (ghostAt) m_room.force(GhostPainter::markArea(*ghostAt));

    // Later layers draw over earlier ones: the path over the grid, the nozzle and ghost over the
    // path, and the legend last of all.
    m_grid.paint(painter, m_camera, plan, m_room);
    m_pathPainter.paint(painter, m_screen, m_steps, m_refused);
    m_labels.paint(painter, m_screen, m_selectedRow, m_markedRow, m_room);
    PathPainter::paintHighlights(painter, m_camera, m_path, m_screen, m_selectedRow, m_markedRow);
    if (m_nozzle) NozzlePainter::paint(painter, m_camera, *m_nozzle);
    if (m_ghost) GhostPainter::paint(painter, m_camera, *m_ghost);
    m_legend.paint(painter);
}
