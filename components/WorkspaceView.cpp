#include "WorkspaceView.h"

#include "LanguageTool.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The window's palette: white boxes, greys, and its orange for what matters now.
const QColor kBackground(255, 255, 255);
const QColor kFrame(224, 224, 224);
const QColor kGridMinor(240, 240, 240);
const QColor kGridMajor(222, 222, 222);
const QColor kBaseBody(216, 216, 216);
const QColor kBaseTop(238, 238, 238);
const QColor kBaseEdge(165, 165, 165);
const QColor kAxis(120, 120, 120);
const QColor kAxisText(80, 80, 80);
const QColor kPoint(102, 102, 102);
const QColor kRowNumber(110, 110, 110);
const QColor kOrange(249, 144, 0);
const QColor kSelected(51, 51, 51);
const QColor kNozzle(51, 51, 51);
const QColor kDropLine(170, 170, 170);
const QColor kWarning(218, 30, 45);
const QColor kLegendText(96, 96, 96);
// Slow to fast: grey, then ever deeper orange.
const QColor kStepColours[PathSpeed::kSteps] = {QColor(190, 190, 190), QColor(248, 196, 118),
                                                QColor(249, 144, 0), QColor(231, 97, 32)};

constexpr qreal kSegmentWidth = 2.0;
constexpr qreal kPointDiameter = 5.0;
constexpr qreal kPointRing = 2.0;   // white around each point, so crossing segments stay apart
constexpr int kPointSpriteSize = 9; // pixels: the point and its ring
constexpr qreal kMarkedRadius = 5.5;
constexpr qreal kSelectedRadius = 8.5;
constexpr qreal kNozzleRadius = 7.0;

constexpr float kBaseRadiusMm = 30;
constexpr float kBaseHeightMm = 20;
constexpr int kBaseRim = 48; // corners of the base's circles
constexpr float kTau = 6.2831853f;
constexpr float kAxisMm = 90;
constexpr qreal kAxisMinPx = 30;

// The grid covers at least the arm's reach around the base, and the path where it goes beyond.
constexpr float kGridHalfMm = 350;
const float kGridSpacings[] = {10, 20, 50, 100, 200};
constexpr qreal kGridMinPx = 14;    // the finest spacing at least this far apart on screen
constexpr float kGridMajorMm = 100; // lines on multiples of this are drawn darker
constexpr int kGridMaxLines = 100;  // per direction and side: a far point coarsens the grid

// Where the view frames nothing: the space in front of the base the nozzle works in.
const QVector3D kWorkspaceCorners[] = {{-200, -300, 0}, {200, 100, 250}};

constexpr int kInset = 8;
constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 3;
// The speed legend, top left.
constexpr qreal kSwatchWidth = 14;
constexpr qreal kSwatchHeight = 4;
constexpr qreal kSwatchGap = 6;
constexpr qreal kDashWidth = 16;
constexpr qreal kLegendPad = 5;
// Kept free when framing: above for the buttons and the legend, below for the grid's size.
constexpr int kTopRoom = 50;
constexpr int kSideRoom = 32;
constexpr int kBottomRoom = 24;

// Texts claim cells of this size, so that numbers never pile up on each other or on the axes'
// names.
constexpr int kLabelCellWidth = 6;
constexpr int kLabelCellHeight = 6;
// A long recorded path gets numbers where there is room, up to this many: beyond it they are
// noise, and each costs drawing time.
constexpr int kMaxRowNumbers = 120;

constexpr float kDegreesPerPixel = 0.5f;
constexpr float kZoomPerWheelUnit = 1.0015f; // a notch (120 units) zooms by about a fifth

QFont smallFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A path point: a grey dot in a white ring, at the screen's pixel ratio.
QPixmap pointSprite(qreal ratio) {
    QPixmap pixmap(QSize(kPointSpriteSize, kPointSpriteSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF middle(kPointSpriteSize / 2.0, kPointSpriteSize / 2.0);
    painter.setBrush(kBackground);
    painter.drawEllipse(middle, kPointDiameter / 2 + kPointRing, kPointDiameter / 2 + kPointRing);
    painter.setBrush(kPoint);
    painter.drawEllipse(middle, kPointDiameter / 2, kPointDiameter / 2);
    return pixmap;
}

// Four corner marks: frame what there is.
QIcon fitIcon() {
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(102, 102, 102), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal a = 5, b = 23, l = 6;
    const QPointF corners[][3] = {{{a, a + l}, {a, a}, {a + l, a}},
                                  {{b - l, a}, {b, a}, {b, a + l}},
                                  {{b, b - l}, {b, b}, {b - l, b}},
                                  {{a + l, b}, {a, b}, {a, b - l}}};
    for (const auto &corner : corners)
        painter.drawPolyline(corner, 3);
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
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

    m_topBtn = addButton("viewTopBtn", QStringLiteral("T"), Preset::Top);
    m_frontBtn = addButton("viewFrontBtn", QStringLiteral("F"), Preset::Front);
    m_sideBtn = addButton("viewSideBtn", QStringLiteral("S"), Preset::Side);
    m_threeDBtn = addButton("view3dBtn", QStringLiteral("3D"), Preset::ThreeD);
    m_fitBtn = new QToolButton(this);
    m_fitBtn->setObjectName(QStringLiteral("viewFitBtn"));
    m_fitBtn->setIcon(fitIcon());
    m_fitBtn->setIconSize(QSize(14, 14));
    m_fitBtn->setFocusPolicy(Qt::NoFocus);
    m_fitBtn->setCursor(Qt::PointingHandCursor);
    m_fitBtn->setFixedSize(kButtonWidth, kButtonHeight);
    connect(m_fitBtn, &QToolButton::clicked, this, &WorkspaceView::fitPath);

    m_lookup = [](const char *key) {
        return LanguageTool::getTranslateStr(QStringLiteral("en"), QString::fromLatin1(key));
    };
    retranslate();
    resize(sizeHint());
    m_camera.setViewport(size());
    fitPath();
}

QToolButton *WorkspaceView::addButton(const char *name, const QString &text, Preset preset) {
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    // Keys stay with the view (and the jog keys with the window), not with a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    connect(button, &QToolButton::clicked, this, [this, preset] { showPreset(preset); });
    return button;
}

void WorkspaceView::placeButtons() {
    int x = width() - kInset - kButtonWidth;
    m_fitBtn->move(x, kInset);
    x -= 2 * kButtonGap; // the fit button stands a little apart from the four views
    for (QToolButton *button : {m_threeDBtn, m_sideBtn, m_frontBtn, m_topBtn}) {
        x -= kButtonWidth + kButtonGap;
        button->move(x + kButtonGap, kInset);
    }
}

void WorkspaceView::syncButtons() {
    const std::optional<Preset> preset = m_camera.preset();
    m_topBtn->setChecked(preset == Preset::Top);
    m_frontBtn->setChecked(preset == Preset::Front);
    m_sideBtn->setChecked(preset == Preset::Side);
    m_threeDBtn->setChecked(preset == Preset::ThreeD);
}

const std::vector<const char *> &WorkspaceView::textKeys() {
    static const std::vector<const char *> keys = {"view_top",      "view_front", "view_side",
                                                   "view_3d",       "view_fit",   "view_hint",
                                                   "view_too_fast", "view_grid"};
    return keys;
}

void WorkspaceView::setTextLookup(TextLookup lookup) {
    m_lookup = std::move(lookup);
    retranslate();
}

void WorkspaceView::retranslate() {
    m_topBtn->setToolTip(text("view_top"));
    m_frontBtn->setToolTip(text("view_front"));
    m_sideBtn->setToolTip(text("view_side"));
    m_threeDBtn->setToolTip(text("view_3d"));
    m_fitBtn->setToolTip(text("view_fit"));
    setToolTip(text("view_hint"));
    update();
}

QString WorkspaceView::text(const char *key) const {
    return m_lookup ? m_lookup(key) : QString();
}

void WorkspaceView::setPath(const QVector<PathPoint> &path) {
    m_path = path;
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
    if (m_hasNozzle && at == m_nozzle) return;
    m_nozzle = at;
    m_hasNozzle = true;
    update();
}

void WorkspaceView::showPreset(Preset preset) {
    m_camera.setPreset(preset);
    fitPath();
}

void WorkspaceView::fitPath() {
    // The base and its axes come into the frame too: a path makes sense only beside the arm it
    // is for.
    QVector<QVector3D> points = {{-kBaseRadiusMm, 0, 0},
                                 {0, -kBaseRadiusMm, 0},
                                 {kAxisMm, 0, 0},
                                 {0, kAxisMm, 0},
                                 {0, 0, kAxisMm}};
    points.reserve(points.size() + m_path.size());
    for (const PathPoint &point : qAsConst(m_path))
        points << point.at;
    if (m_path.isEmpty()) {
        const QVector3D &low = kWorkspaceCorners[0], &high = kWorkspaceCorners[1];
        for (int corner = 0; corner < 8; ++corner)
            points << QVector3D(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                                corner & 4 ? high.z() : low.z());
    }
    m_camera.fit(points, fitArea());
    m_followPath = true;
    syncButtons();
    update();
}

QRectF WorkspaceView::fitArea() const {
    const QRectF area = QRectF(rect()).adjusted(kSideRoom, kTopRoom, -kSideRoom, -kBottomRoom);
    if (area.width() >= 40 && area.height() >= 40) return area;
    return QRectF(rect()).adjusted(2, 2, -2, -2); // too small for margins: use it all
}

void WorkspaceView::cameraMoved() {
    m_followPath = false;
    syncButtons();
    update();
}

int WorkspaceView::rowAt(const QPointF &pos) const {
    QVector<QPointF> projected;
    projected.reserve(m_path.size());
    for (const PathPoint &point : m_path)
        projected << m_camera.project(point.at);
    return WorkspaceProjection::pickRow(pos, projected, kPickRadius);
}

// ---- input

void WorkspaceView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_camera.setViewport(size());
    placeButtons();
    if (m_followPath) fitPath();
}

void WorkspaceView::mousePressEvent(QMouseEvent *event) {
    // Kept here: a press that travelled on would drag the frameless window instead.
    event->accept();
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
    case Drag::None:
        setCursor(rowAt(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    case Drag::Pending:
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
        m_drag = Drag::Orbit;
        setCursor(Qt::ClosedHandCursor);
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
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const int row = rowAt(event->localPos());
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (drag == Drag::Pending && event->button() == Qt::LeftButton && row >= 0)
        emit rowClicked(row);
}

void WorkspaceView::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() == Qt::LeftButton) fitPath();
}

void WorkspaceView::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    m_camera.zoomAt(std::pow(kZoomPerWheelUnit, float(delta)), event->position());
    cameraMoved();
}

void WorkspaceView::keyPressEvent(QKeyEvent *event) {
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
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- drawing

void WorkspaceView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFrame, 1));
    painter.setBrush(kBackground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));

    m_screen.resize(m_path.size());
    for (int row = 0; row < m_path.size(); ++row)
        m_screen[row] = m_camera.project(m_path[row].at);

    m_labelColumns = width() / kLabelCellWidth + 1;
    m_labelCells.assign(size_t(m_labelColumns * (height() / kLabelCellHeight + 1)), false);

    drawGrid(painter);
    drawAxes(painter); // before the base, which hides where they start
    drawBase(painter);
    drawPath(painter);
    drawRowLabels(painter);
    drawHighlights(painter);
    drawNozzle(painter);
    drawLegend(painter);
}

WorkspaceView::Grid WorkspaceView::grid() const {
    float spacing = kGridSpacings[std::size(kGridSpacings) - 1];
    for (float candidate : kGridSpacings) {
        if (candidate * m_camera.zoom() >= kGridMinPx) {
            spacing = candidate;
            break;
        }
    }
    float half = kGridHalfMm;
    const auto reach = [&half](const QVector3D &at) {
        const float farther = std::max(std::abs(at.x()), std::abs(at.y()));
        if (std::isfinite(farther)) half = std::max(half, farther);
    };
    for (const PathPoint &point : m_path)
        reach(point.at);
    if (m_hasNozzle) reach(m_nozzle);
    while (half / spacing > kGridMaxLines)
        spacing *= 10;
    return {spacing, int(std::ceil(half / spacing))};
}

void WorkspaceView::drawGrid(QPainter &painter) {
    const Grid plan = grid();
    const float half = float(plan.lines) * plan.spacing;
    m_gridMinor.clear();
    m_gridMajor.clear();
    for (int k = -plan.lines; k <= plan.lines; ++k) {
        const float at = float(k) * plan.spacing;
        auto &bucket = std::fmod(at, kGridMajorMm) == 0 ? m_gridMajor : m_gridMinor;
        bucket.emplace_back(m_camera.project({at, -half, 0}), m_camera.project({at, half, 0}));
        bucket.emplace_back(m_camera.project({-half, at, 0}), m_camera.project({half, at, 0}));
    }
    painter.setPen(QPen(kGridMinor, 1));
    painter.drawLines(m_gridMinor.data(), int(m_gridMinor.size()));
    painter.setPen(QPen(kGridMajor, 1));
    painter.drawLines(m_gridMajor.data(), int(m_gridMajor.size()));
}

void WorkspaceView::drawBase(QPainter &painter) {
    // A low cylinder standing on the origin: its foot, the band between the two outermost
    // lines seen from here, and its top.
    QPointF foot[kBaseRim], top[kBaseRim];
    const QVector3D lift(0, 0, kBaseHeightMm);
    for (int i = 0; i < kBaseRim; ++i) {
        const float angle = float(i) * kTau / kBaseRim;
        const QVector3D rim(kBaseRadiusMm * std::cos(angle), kBaseRadiusMm * std::sin(angle), 0);
        foot[i] = m_camera.project(rim);
        top[i] = m_camera.project(rim + lift);
    }
    const QVector3D across = m_camera.right() * kBaseRadiusMm; // level: right() has no height
    const QPointF band[4] = {m_camera.project(-across), m_camera.project(across),
                             m_camera.project(across + lift), m_camera.project(-across + lift)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBaseBody);
    painter.drawPolygon(foot, kBaseRim);
    painter.drawPolygon(band, 4);
    painter.setPen(QPen(kBaseEdge, 1));
    painter.drawLine(band[0], band[3]);
    painter.drawLine(band[1], band[2]);
    const float middle = m_camera.depth({0, 0, 0});
    for (int i = 0; i < kBaseRim; ++i) { // the near half of the foot's edge
        const float angle = (float(i) + 0.5f) * kTau / kBaseRim;
        if (m_camera.depth({std::cos(angle), std::sin(angle), 0}) > middle)
            painter.drawLine(foot[i], foot[(i + 1) % kBaseRim]);
    }
    painter.setBrush(kBaseTop);
    painter.drawPolygon(top, kBaseRim);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOrange);
    painter.drawEllipse(m_camera.project(lift), 2.5, 2.5);
}

void WorkspaceView::drawAxes(QPainter &painter) {
    const QPointF origin = m_camera.project({0, 0, 0});
    const float length = std::max(kAxisMm, float(kAxisMinPx / m_camera.zoom()));
    struct Axis {
        QVector3D direction;
        const char *label;
    };
    const Axis axes[] = {{{1, 0, 0}, "X+"}, {{0, 1, 0}, "Y+"}, {{0, 0, 1}, "Z+"}};
    painter.setFont(smallFont(11, true));
    for (const Axis &axis : axes) {
        const QPointF tip = m_camera.project(axis.direction * length);
        const QLineF line(origin, tip);
        if (line.length() < 8) continue; // seen end on
        const QPointF along = (tip - origin) / line.length();
        const QPointF aside(-along.y(), along.x());
        painter.setPen(QPen(kAxis, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
        const QPointF head[3] = {tip + along * 2, tip - along * 6 + aside * 3.5,
                                 tip - along * 6 - aside * 3.5};
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAxis);
        painter.drawPolygon(head, 3);
        const QPointF labelAt = tip + along * 13;
        const QRectF label(labelAt.x() - 10, labelAt.y() - 7, 20, 14);
        claim(label, true);
        painter.setPen(kAxisText);
        painter.drawText(label, Qt::AlignCenter, QString::fromLatin1(axis.label));
    }
}

void WorkspaceView::drawPath(QPainter &painter) {
    for (auto &bucket : m_segments)
        bucket.clear();
    for (int row = 1; row < m_screen.size(); ++row)
        m_segments[size_t(m_steps[row])].emplace_back(m_screen[row - 1], m_screen[row]);

    for (int step = 0; step < PathSpeed::kSteps; ++step) {
        const auto &lines = m_segments[size_t(step)];
        if (lines.empty()) continue;
        // Flat ends: round ones cost ten times as much, and the points cover the joints.
        painter.setPen(QPen(kStepColours[step], kSegmentWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(lines.data(), int(lines.size()));
    }
    const auto &warnings = m_segments[PathSpeed::kSteps];
    if (!warnings.empty()) {
        QPen pen(kWarning, kSegmentWidth, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawLines(warnings.data(), int(warnings.size()));
    }
    // Every point is the same small picture: copying it is far cheaper than drawing a circle.
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (m_pointSprite.isNull() || !qFuzzyCompare(m_pointSprite.devicePixelRatioF(), ratio))
        m_pointSprite = pointSprite(ratio);
    const qreal half = kPointSpriteSize / 2.0;
    for (const QPointF &at : qAsConst(m_screen))
        painter.drawPixmap(QPointF(at.x() - half, at.y() - half), m_pointSprite);
}

bool WorkspaceView::claim(const QRectF &area, bool always) {
    const QRect inside = area.toAlignedRect() & rect();
    if (inside.isEmpty()) return false;
    const int left = inside.left() / kLabelCellWidth, right = inside.right() / kLabelCellWidth;
    const int top = inside.top() / kLabelCellHeight, bottom = inside.bottom() / kLabelCellHeight;
    const auto cell = [this](int column, int row) {
        return m_labelCells.begin() + row * m_labelColumns + column;
    };
    if (!always) {
        for (int row = top; row <= bottom; ++row)
            if (std::any_of(cell(left, row), cell(right + 1, row),
                            [](bool taken) { return taken; }))
                return false;
    }
    for (int row = top; row <= bottom; ++row)
        std::fill(cell(left, row), cell(right + 1, row), true);
    return true;
}

void WorkspaceView::drawRowLabels(QPainter &painter) {
    if (m_screen.isEmpty()) return;
    const QRectF inside = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QFont plain = smallFont(10), bold = smallFont(10, true);
    // Digits are equally wide: measuring one saves shaping every number that finds no room.
    const qreal digit = QFontMetricsF(bold).horizontalAdvance(QLatin1Char('0'));
    const qreal height = QFontMetricsF(bold).ascent();
    int drawn = 0;
    // Beside its point, up right first; the first free place wins, or the first place anyway
    // when the row must show.
    const auto place = [&](int row, bool always) {
        int digits = 1;
        for (int n = row + 1; n >= 10; n /= 10)
            ++digits;
        const QSizeF size(digits * digit + 1, height);
        const QPointF at = m_screen[row];
        const QRectF places[4] = {{at + QPointF(4, -4 - size.height()), size},
                                  {at + QPointF(-4 - size.width(), -4 - size.height()), size},
                                  {at + QPointF(4, 4), size},
                                  {at + QPointF(-4 - size.width(), 4), size}};
        const QRectF *chosen = nullptr;
        for (const QRectF &place : places) {
            if (inside.contains(place) && claim(place, false)) {
                chosen = &place;
                break;
            }
        }
        if (!chosen && always && inside.contains(places[0])) {
            claim(places[0], true);
            chosen = &places[0];
        }
        if (!chosen) return;
        painter.drawText(chosen->bottomLeft(), QString::number(row + 1));
        ++drawn;
    };
    painter.setFont(bold);
    painter.setPen(kSelected);
    for (int row : {m_markedRow, m_selectedRow})
        if (row >= 0 && row < m_screen.size()) place(row, true);
    painter.setFont(plain);
    painter.setPen(kRowNumber);
    const int last = m_screen.size() - 1;
    for (int row : {0, last}) // where the path starts and ends
        if (row != m_markedRow && row != m_selectedRow) place(row, true);
    for (int row = 1; row < last && drawn < kMaxRowNumbers; ++row)
        if (row != m_markedRow && row != m_selectedRow) place(row, false);
}

void WorkspaceView::drawHighlights(QPainter &painter) {
    const auto dropLine = [&](const QVector3D &at) {
        const QPointF from = m_camera.project(at);
        const QPointF ground = m_camera.project({at.x(), at.y(), 0});
        if (QLineF(from, ground).length() < 3) return;
        painter.setPen(QPen(kDropLine, 1, Qt::DashLine));
        painter.drawLine(from, ground);
        painter.setPen(QPen(kDropLine, 1.5));
        painter.drawLine(ground - QPointF(3, 0), ground + QPointF(3, 0));
    };
    if (m_selectedRow >= 0 && m_selectedRow < m_screen.size()) {
        dropLine(m_path[m_selectedRow].at);
        painter.setPen(QPen(kSelected, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(m_screen[m_selectedRow], kSelectedRadius, kSelectedRadius);
    }
    if (m_markedRow >= 0 && m_markedRow < m_screen.size()) {
        painter.setPen(QPen(kBackground, 1.5));
        painter.setBrush(kOrange);
        painter.drawEllipse(m_screen[m_markedRow], kMarkedRadius, kMarkedRadius);
    }
}

void WorkspaceView::drawNozzle(QPainter &painter) {
    if (!m_hasNozzle) return;
    const QPointF at = m_camera.project(m_nozzle);
    const QPointF ground = m_camera.project({m_nozzle.x(), m_nozzle.y(), 0});
    if (QLineF(at, ground).length() >= 3) {
        painter.setPen(QPen(kDropLine, 1, Qt::DashLine));
        painter.drawLine(at, ground);
        painter.setPen(QPen(kDropLine, 1.5));
        painter.drawLine(ground - QPointF(3, 0), ground + QPointF(3, 0));
    }
    // A sight: white halo, ring, four ticks and a dot, readable over any segment.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kBackground, 4));
    painter.drawEllipse(at, kNozzleRadius, kNozzleRadius);
    painter.setPen(QPen(kNozzle, 1.8));
    painter.drawEllipse(at, kNozzleRadius, kNozzleRadius);
    const qreal in = kNozzleRadius - 2.5, out = kNozzleRadius + 3.5;
    const QLineF ticks[4] = {{at + QPointF(0, -in), at + QPointF(0, -out)},
                             {at + QPointF(0, in), at + QPointF(0, out)},
                             {at + QPointF(-in, 0), at + QPointF(-out, 0)},
                             {at + QPointF(in, 0), at + QPointF(out, 0)}};
    painter.drawLines(ticks, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNozzle);
    painter.drawEllipse(at, 2.2, 2.2);
}

void WorkspaceView::drawLegend(QPainter &painter) {
    const QFont font = smallFont(10);
    const QFontMetricsF metrics(font);
    painter.setFont(font);

    const QString gridText =
        LanguageTool::fill(text("view_grid"), QString::number(double(grid().spacing)));
    if (!gridText.isEmpty()) {
        const qreal w = metrics.horizontalAdvance(gridText);
        painter.setPen(kLegendText);
        painter.drawText(QPointF(width() - kInset - 4 - w, height() - kInset - metrics.descent()),
                         gridText);
    }
    if (m_path.size() < 2) return; // no moves, no speeds

    // Top left, level with the buttons:
    // [grey][light][orange][deep] - - - Too fast
    // 0        100        200 mm/s
    const QString tooFast = text("view_too_fast");
    const qreal line = metrics.height();
    const qreal scaleWidth = kSwatchWidth * PathSpeed::kSteps;
    const QString top = QString::number(PathSpeed::kWarningMmPerS) + QStringLiteral(" mm/s");
    const qreal topHalf = metrics.horizontalAdvance(QString::number(PathSpeed::kWarningMmPerS)) / 2;
    const qreal width =
        std::max(scaleWidth + kSwatchGap + kDashWidth + 4 + metrics.horizontalAdvance(tooFast),
                 scaleWidth - topHalf + metrics.horizontalAdvance(top));
    const QRectF box(kInset, kInset, width + 2 * kLegendPad, 2 * line + kLegendPad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRoundedRect(box, 4, 4);

    const qreal left = box.left() + kLegendPad;
    const qreal baseline = box.top() + kLegendPad / 2 + metrics.ascent();
    const qreal barMiddle = baseline - metrics.ascent() / 2 + 1;
    for (int step = 0; step < PathSpeed::kSteps; ++step)
        painter.fillRect(QRectF(left + step * kSwatchWidth, barMiddle - kSwatchHeight / 2,
                                kSwatchWidth, kSwatchHeight),
                         kStepColours[step]);
    QPen dashed(kWarning, kSegmentWidth, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({3, 2});
    painter.setPen(dashed);
    const qreal dashLeft = left + scaleWidth + kSwatchGap;
    painter.drawLine(QPointF(dashLeft, barMiddle), QPointF(dashLeft + kDashWidth, barMiddle));
    painter.setPen(kLegendText);
    painter.drawText(QPointF(dashLeft + kDashWidth + 4, baseline), tooFast);

    const qreal numbers = baseline + line;
    const QString middle = QString::number(PathSpeed::kWarningMmPerS / 2);
    painter.drawText(QPointF(left, numbers), QStringLiteral("0"));
    painter.drawText(
        QPointF(left + scaleWidth / 2 - metrics.horizontalAdvance(middle) / 2, numbers), middle);
    painter.drawText(QPointF(left + scaleWidth - topHalf, numbers), top);
}
