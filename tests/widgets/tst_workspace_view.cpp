// The workspace view drawn off screen: points where the camera puts them, segments coloured by
// speed, the nozzle's marker, a click on a point, and the buttons and keys that turn the view.
#include "GhostPainter.h"
#include "LanguageTool.h"
#include "NozzlePainter.h"
#include "WorkspaceView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <cmath>
#include <limits>

using Preset = WorkspaceView::Preset;
// Registers Preset with Qt's meta-type system so QTest data columns can hold it; the
// QFETCH(Preset, ...) calls below rely on this.
Q_DECLARE_METATYPE(Preset)

namespace {
// Expected colours of the grabbed image, each compared through sameColour. kNozzleColour and
// kRefusedColour hold the same value, so the nozzle test keeps refused rows out of its picture and
// only the nozzle can give that colour there.
const QColor kPointColour(102, 102, 102);
const QColor kMarkedColour(249, 144, 0);
const QColor kNozzleColour(51, 51, 51);
const QColor kSlowColour(190, 190, 190);
const QColor kWarningColour(218, 30, 45);
const QColor kRefusedColour(51, 51, 51);
const QColor kWhite(255, 255, 255);

// Antialiasing may round a channel by a step or two.
bool sameColour(const QColor &a, const QColor &b) {
    // Each of red, green and blue may differ by at most 3, and alpha is ignored: (100, 102, 105)
    // matches kPointColour (102, 102, 102) with differences 2, 0 and 3.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

// Floors rather than rounds, so the pixel whose square holds the point is sampled: (12.6, 40.2)
// gives pixel (12, 40), where QPointF::toPoint would give (13, 40).
QPoint pixelOf(const QPointF &at) {
    return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

// Three rows well apart, then a fourth reached in no time: a move the arm cannot follow.
const QVector<PathPoint> kPath = {{{0, -160, 210}, 1000},
                                  {{120, -200, 150}, 2000},
                                  {{-90, -240, 60}, 5000},
                                  {{-60, -120, 180}, 0}};
} // namespace

// Test fixture: init builds a fresh view for every test function and data row, and cleanup deletes
// it, so no turn, zoom or setting leaks from one test into the next.
class TestWorkspaceView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void points_drawnWhereProjected_data();
    void points_drawnWhereProjected();
    void segments_colouredBySpeed();
    void nozzle_markerMoves();
    void click_nearPointReportsRow_data();
    void click_nearPointReportsRow();
    void drag_turnsWithoutClick();
    void presets_turnTheView_data();
    void presets_turnTheView();
    void fitting_framesPathAgain_data();
    void fitting_framesPathAgain();
    void enlargeButton_onlyAsksForRoom();
    void texts_comeFromLookup();
    void farPoints_drawWithoutTrouble();
    void ghost_showsSuctionAndAngle_data();
    void ghost_showsSuctionAndAngle();
    void refusedRow_dashedAndTold();
    void rowNumbers_neverOverlap_data();
    void rowNumbers_neverOverlap();

private:
    // Mouse events go to the view's native window, with positions in the view's own coordinates,
    // because the view is shown as a top-level widget.
    QWindow *window() const { return m_view->windowHandle(); }
    // Screen position of a row of kPath under the current projection. It is computed on each call,
    // so after a turn, zoom or fit it follows the new view.
    QPointF at(int row) const { return m_view->projection().project(kPath[row].at); }

    // Owned by the fixture: created in init, deleted in cleanup.
    WorkspaceView *m_view = nullptr;
};

void TestWorkspaceView::initTestCase() {
    // Loads the language tables once for the whole run; texts_comeFromLookup reads them through
    // LanguageTool.
    LanguageTool::loadAll();
}

void TestWorkspaceView::init() {
    m_view = new WorkspaceView;
    // The size is set before the path and before showing, so the first framing and every grab use
    // 330 by 260, the size farPoints_drawWithoutTrouble checks.
    m_view->resize(330, 260); // the arm picture's place in the window
    m_view->setPath(kPath);
    m_view->show();
    // Waiting for exposure makes sure the window is on screen before any test grabs it or sends it
    // mouse events.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestWorkspaceView::cleanup() {
    // Deleting the view also deletes the child tool buttons that the tests look up with findChild.
    delete m_view;
}

void TestWorkspaceView::points_drawnWhereProjected_data() {
    QTest::addColumn<Preset>("preset");
    QTest::newRow("top") << Preset::Top;
    QTest::newRow("front") << Preset::Front;
    QTest::newRow("side") << Preset::Side;
    QTest::newRow("3-D") << Preset::ThreeD;
}

// Every preset must frame all four rows inside the view, and the centre pixel of each dot must be
// grey, except marked row 2, which is orange.
void TestWorkspaceView::points_drawnWhereProjected() {
    QFETCH(Preset, preset);
    m_view->showPreset(preset);
    // Rows are counted from 0 here, so this marks the third row of kPath.
    m_view->setMarkedRow(2);
    const QImage image = m_view->grab().toImage();

    for (int row = 0; row < kPath.size(); ++row) {
        const QPointF point = at(row);
        // Containment is checked first, so pixelColor is never asked for a pixel outside the
        // image.
        QVERIFY2(m_view->rect().contains(point.toPoint()), "framed inside the view");
        const QColor colour = image.pixelColor(pixelOf(point));
        QVERIFY2(sameColour(colour, row == 2 ? kMarkedColour : kPointColour),
                 qPrintable(QStringLiteral("row %1: %2").arg(row).arg(colour.name())));
    }
}

void TestWorkspaceView::segments_colouredBySpeed() {
    m_view->showPreset(Preset::Top);
    const QImage image = m_view->grab().toImage();
    // Row 1 to row 2: 232 mm in 5 s, the slowest step. Row 2 to 3: 0 ms, red and dashed.
    QVERIFY(sameColour(image.pixelColor(pixelOf((at(1) + at(2)) / 2)), kSlowColour));
    int red = 0, other = 0;
    // i from 3 to 17 over 20 samples 15 points between 15% and 85% of the way, clear of the dots.
    // A dashed red line gives both kinds: at least 6 red and at least 2 of something else.
    for (int i = 3; i <= 17; ++i) { // samples between the two points, clear of their dots
        const QColor colour = image.pixelColor(pixelOf(at(2) + (at(3) - at(2)) * i / 20.0));
        sameColour(colour, kWarningColour) ? ++red : ++other;
    }
    QVERIFY2(red >= 6 && other >= 2,
             qPrintable(QStringLiteral("%1 red, %2 not").arg(red).arg(other)));
}

void TestWorkspaceView::nozzle_markerMoves() {
    // With an empty path, only the nozzle marker can draw its dark colour, so a matching pixel can
    // come from nothing else.
    m_view->setPath({});
    m_view->showPreset(Preset::ThreeD); // height shows too
    const QVector3D first(100, -150, 100), second(-100, -250, 40);
    const QPointF firstAt = m_view->projection().project(first);
    const QPointF secondAt = m_view->projection().project(second);
    // The two places lie more than 30 px apart, so a single marker cannot cover both pixels and
    // the check really shows that it moved.
    QVERIFY(QLineF(firstAt, secondAt).length() > 30);

    // Each setNozzle is followed by a fresh grab: the marker must appear at the new place and
    // leave the old one.
    m_view->setNozzle(first);
    QImage image = m_view->grab().toImage();
    QVERIFY(sameColour(image.pixelColor(pixelOf(firstAt)), kNozzleColour));
    QVERIFY(!sameColour(image.pixelColor(pixelOf(secondAt)), kNozzleColour));

    m_view->setNozzle(second);
    image = m_view->grab().toImage();
    QVERIFY(!sameColour(image.pixelColor(pixelOf(firstAt)), kNozzleColour));
    QVERIFY(sameColour(image.pixelColor(pixelOf(secondAt)), kNozzleColour));
}

void TestWorkspaceView::click_nearPointReportsRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("expected");
    // A row expecting -1 must emit no rowClicked. An offset of (4, -4), about 5.7 px, still hits
    // row 1; (12, 0), 12 px away, misses it. So the view's hit distance lies between those two.
    QTest::newRow("on the first row") << 0 << QPoint(0, 0) << 0;
    QTest::newRow("on the last row") << 3 << QPoint(0, 0) << 3;
    QTest::newRow("a little beside") << 1 << QPoint(4, -4) << 1;
    QTest::newRow("too far beside") << 1 << QPoint(12, 0) << -1;
}

void TestWorkspaceView::click_nearPointReportsRow() {
    QFETCH(int, row);
    QFETCH(QPoint, offset);
    QFETCH(int, expected);
    QSignalSpy spy(m_view, &WorkspaceView::rowClicked);
    // toPoint rounds the projected point to the nearest pixel, so an offset of (0, 0) can still
    // land up to half a pixel beside the exact point.
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(row).toPoint() + offset);
    if (expected < 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), expected);
    }
    // A click turns nothing.
    QCOMPARE(m_view->projection().preset(), std::optional<Preset>(Preset::ThreeD));
}

void TestWorkspaceView::drag_turnsWithoutClick() {
    QSignalSpy spy(m_view, &WorkspaceView::rowClicked);
    const QPoint from = at(1).toPoint();
    const float yaw = m_view->projection().yaw();
    // The press lands on row 1, so a plain release there would report row 1. The 40 px drag must
    // turn the view and report no row.
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window(), from + QPoint(20, 0));
    QTest::mouseMove(window(), from + QPoint(40, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, from + QPoint(40, 0));

    QCOMPARE(spy.count(), 0);
    QVERIFY(m_view->projection().yaw() < yaw); // dragged right: the picture turns right
    // A free turn belongs to no preset, so none of the view's tool buttons may stay checked.
    QCOMPARE(m_view->projection().preset(), std::nullopt);
    for (auto *button : m_view->findChildren<QToolButton *>())
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
}

void TestWorkspaceView::presets_turnTheView_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Preset>("preset");
    // Each row pairs a preset with its button's object name and its shortcut key.
    QTest::newRow("top") << "viewTopBtn" << int(Qt::Key_T) << Preset::Top;
    QTest::newRow("front") << "viewFrontBtn" << int(Qt::Key_F) << Preset::Front;
    QTest::newRow("side") << "viewSideBtn" << int(Qt::Key_S) << Preset::Side;
    QTest::newRow("3-D") << "view3dBtn" << int(Qt::Key_D) << Preset::ThreeD;
}

void TestWorkspaceView::presets_turnTheView() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Preset, preset);
    const QStringList names = {"viewTopBtn", "viewFrontBtn", "viewSideBtn", "view3dBtn"};
    // Checks that, of the four preset buttons, only the named one is checked. A failing QVERIFY
    // inside the lambda returns from the lambda only; the failure is still recorded, but the test
    // function carries on.
    const auto checkedOnly = [&](const QString &name) {
        for (const QString &other : names) {
            auto *b = m_view->findChild<QToolButton *>(other);
            QVERIFY2(b, qPrintable(other));
            QVERIFY2(b->isChecked() == (other == name), qPrintable(other));
        }
    };

    // Start turned away from every preset.
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(60, 200));
    // Dragging from (60, 200) to (90, 215) takes the view off every preset. The grabbed image then
    // serves as a picture the preset has to change.
    QTest::mouseMove(window(), QPoint(90, 215));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(90, 215));
    QCOMPARE(m_view->projection().preset(), std::nullopt);
    const QImage turned = m_view->grab().toImage();

    auto *presetButton = m_view->findChild<QToolButton *>(button);
    QVERIFY(presetButton);
    QTest::mouseClick(presetButton, Qt::LeftButton);
    QCOMPARE(m_view->projection().preset(), std::optional<Preset>(preset));
    checkedOnly(button);
    // A different image shows that choosing the preset really redrew the view, not just checked
    // the button.
    QVERIFY(m_view->grab().toImage() != turned);

    // The key does the same, from another preset; clicking the checked button keeps it checked.
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_T);
    // Key T first moves to Top, and then the row's own key is pressed. For the Top row both
    // presses are T, so that row checks pressing the key of the preset already shown.
    QTest::keyClick(m_view, Qt::Key(key));
    QCOMPARE(m_view->projection().preset(), std::optional<Preset>(preset));
    checkedOnly(button);
    // Clicking the checked button keeps it checked, so the buttons never show no preset while one
    // is active.
    QTest::mouseClick(presetButton, Qt::LeftButton);
    checkedOnly(button);
}

void TestWorkspaceView::fitting_framesPathAgain_data() {
    QTest::addColumn<QString>("how");
    // Each row names one way of fitting: a double-click, the fit button's object name, or the key
    // A.
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("fit button") << "viewFitBtn";
    QTest::newRow("key A") << "A";
}

void TestWorkspaceView::fitting_framesPathAgain() {
    QFETCH(QString, how);
    const QPointF middle(m_view->width() / 2.0, m_view->height() / 2.0);
    // Eight wheel steps of 120 angle-delta units each, sent at the centre of the view, zoom in far
    // enough that at least one row falls outside it.
    for (int notch = 0; notch < 8; ++notch) {
        QWheelEvent wheel(middle, QPointF(m_view->mapToGlobal(middle.toPoint())), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &wheel);
    }
    // Counts the rows whose rounded position lies outside the view's rectangle.
    const auto outside = [this] {
        int count = 0;
        for (int row = 0; row < kPath.size(); ++row)
            count += m_view->rect().contains(at(row).toPoint()) ? 0 : 1;
        return count;
    };
    QVERIFY2(outside() > 0, "zoomed in past the path");

    // A new path no longer reframes a view the user zoomed; fitting does.
    m_view->setPath(kPath);
    QVERIFY(outside() > 0);
    QSignalSpy enlarge(m_view, &WorkspaceView::enlargeToggled);
    if (how == QLatin1String("double-click")) {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(20, 130));
    } else if (how == QLatin1String("A")) {
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_A);
    } else {
        QTest::mouseClick(m_view->findChild<QToolButton *>(how), Qt::LeftButton);
    }
    // After fitting, every row must lie at least 8 px inside each edge, not merely somewhere on
    // the view.
    for (int row = 0; row < kPath.size(); ++row)
        QVERIFY2(m_view->rect().adjusted(8, 8, -8, -8).contains(at(row).toPoint()),
                 qPrintable(QString::number(row)));
    // None of the three fitting routes may emit enlargeToggled.
    QCOMPARE(enlarge.count(), 0); // fitting is not enlarging
}

void TestWorkspaceView::enlargeButton_onlyAsksForRoom() {
    auto *button = m_view->findChild<QToolButton *>(QStringLiteral("viewEnlargeBtn"));
    QVERIFY(button);
    QSignalSpy asked(m_view, &WorkspaceView::enlargeToggled);
    const QSize size = m_view->size();
    const float zoom = m_view->projection().zoom();
    // One click emits enlargeToggled(true), makes isEnlarged true and switches the tooltip to the
    // text for going back.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toBool(), true);
    QVERIFY(m_view->isEnlarged());
    QCOMPARE(button->toolTip(), QStringLiteral("Back to the usual size"));
    // The window decides the room: the view neither grows nor frames anew by itself.
    QCOMPARE(m_view->size(), size);
    QCOMPARE(m_view->projection().zoom(), zoom);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(1).at(0).toBool(), false);
    QCOMPARE(button->toolTip(), QStringLiteral("Enlarge the view"));

    // Told by the window (a remembered choice), it only shows it.
    m_view->setEnlarged(true);
    QVERIFY(button->isChecked());
    QCOMPARE(button->accessibleName(), QStringLiteral("Back to the usual size"));
    QCOMPARE(asked.count(), 2);
}

void TestWorkspaceView::texts_comeFromLookup() {
    // Every key the view reports from textKeys must have a non-empty text in both the cn and the
    // en table.
    for (const char *key : WorkspaceView::textKeys()) {
        QVERIFY2(!LanguageTool::getTranslateStr("cn", key).isEmpty(), key);
        QVERIFY2(!LanguageTool::getTranslateStr("en", key).isEmpty(), key);
    }
    QString lan = QStringLiteral("cn");
    // The lookup captures lan by reference, so changing lan and then calling retranslate switches
    // every text without installing the lookup again.
    m_view->setTextLookup([&lan](const char *key) {
        return LanguageTool::getTranslateStr(lan, QString::fromLatin1(key));
    });
    auto *top = m_view->findChild<QToolButton *>(QStringLiteral("viewTopBtn"));
    auto *fit = m_view->findChild<QToolButton *>(QStringLiteral("viewFitBtn"));
    auto *enlarge = m_view->findChild<QToolButton *>(QStringLiteral("viewEnlargeBtn"));
    // The tooltip adds the shortcut in parentheses after the text, while the accessible name is
    // the text alone.
    QCOMPARE(top->toolTip(), QStringLiteral("俯视图 (T)"));
    QCOMPARE(top->accessibleName(), QStringLiteral("俯视图"));
    QCOMPARE(fit->accessibleName(), QStringLiteral("显示整条路径"));
    QCOMPARE(enlarge->toolTip(), QStringLiteral("放大视图"));
    QCOMPARE(m_view->accessibleName(), QStringLiteral("路径的三维视图"));
    lan = QStringLiteral("en");
    // retranslate makes the view ask the lookup again, now with lan set to en.
    m_view->retranslate();
    QCOMPARE(top->toolTip(), QStringLiteral("Top view (T)"));
    QCOMPARE(fit->toolTip(), QStringLiteral("Show the whole path (A, or double-click)"));
    QCOMPARE(enlarge->accessibleName(), QStringLiteral("Enlarge the view"));
}

void TestWorkspaceView::farPoints_drawWithoutTrouble() {
    // A hand-made file may hold any whole numbers: the view still draws them, framed.
    const int far = std::numeric_limits<int>::max();
    m_view->setPath({{{float(far), float(-far), 0}, 0},
                     {{float(-far), float(far), float(far)}, 1},
                     {{0, -160, 210}, 0}});
    m_view->setNozzle({float(far), 0, float(-far)});
    m_view->setSelectedRow(1);
    // Both the flat and the 3-D preset must still paint a full 330 by 260 image.
    for (Preset preset : {Preset::Top, Preset::ThreeD}) {
        m_view->showPreset(preset);
        QCOMPARE(m_view->grab().size(), QSize(330, 260));
    }
    // A good path again is framed as ever.
    m_view->setPath(kPath);
    QSignalSpy spy(m_view, &WorkspaceView::rowClicked);
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(1).toPoint());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

void TestWorkspaceView::ghost_showsSuctionAndAngle_data() {
    QTest::addColumn<bool>("suction");
    QTest::addColumn<int>("angle");
    QTest::newRow("suction off, straight") << false << 0;
    QTest::newRow("suction on, straight") << true << 0;
    QTest::newRow("suction on, turned right") << true << 90;
    QTest::newRow("suction off, turned left") << false << -90;
}

void TestWorkspaceView::ghost_showsSuctionAndAngle() {
    QFETCH(bool, suction);
    QFETCH(int, angle);
    m_view->setPath({});
    m_view->showPreset(Preset::Top);
    const QVector3D where(60, -200, 100);
    // Only row, at, angle in degrees and suction are set; the rest of the frame keeps its
    // defaults.
    PathPlayback::Frame frame;
    frame.row = 0;
    frame.at = where;
    frame.angle = angle;
    frame.suction = suction;
    m_view->setGhost(frame);
    QVERIFY(m_view->ghost().has_value());
    const QImage image = m_view->grab().toImage();
    const QPointF middle = m_view->projection().project(where);
    // The disc: filled orange while the suction is on, white inside while off. Looked at
    // across from the hand, which is orange either way.
    const QPointF across(-std::sin(angle * M_PI / 180) * 4, std::cos(angle * M_PI / 180) * 4);
    QVERIFY(
        sameColour(image.pixelColor(pixelOf(middle + across)), suction ? kMarkedColour : kWhite));
    // The hand reaches out of the disc where the angle points: up at 0, right at 90.
    const QPointF out(std::sin(angle * M_PI / 180) * 9.5, -std::cos(angle * M_PI / 180) * 9.5);
    QVERIFY(sameColour(image.pixelColor(pixelOf(middle + out)), kMarkedColour));
    // The opposite point, 9.5 px away on the other side, must not be orange, so the hand is drawn
    // on one side only.
    QVERIFY(!sameColour(image.pixelColor(pixelOf(middle - out)), kMarkedColour));

    m_view->hideGhost();
    // Once hidden, the ghost leaves no orange where its hand was.
    QVERIFY(!sameColour(m_view->grab().toImage().pixelColor(pixelOf(middle + out)), kMarkedColour));
}

void TestWorkspaceView::refusedRow_dashedAndTold() {
    m_view->showPreset(Preset::Top);
    // Row index 1, counted from 0, is refused. The move into it, from row 0, is drawn dashed, and
    // the tooltip calls it row 2. Index 99 lies beyond the four rows.
    m_view->setRefusedRows({1, 99});
    const QImage image = m_view->grab().toImage();
    // Row 0 to row 1 in long dark dashes, row 1 to 2 in its speed's colour as before.
    int dark = 0, other = 0;
    // Same 15 samples as in the speed test, but along row 0 to row 1: a dashed line gives at least
    // 6 dark samples and at least one other.
    for (int i = 3; i <= 17; ++i) {
        const QColor colour = image.pixelColor(pixelOf(at(0) + (at(1) - at(0)) * i / 20.0));
        sameColour(colour, kRefusedColour) ? ++dark : ++other;
    }
    QVERIFY2(dark >= 6 && other >= 1,
             qPrintable(QStringLiteral("%1 dark, %2 not").arg(dark).arg(other)));
    QVERIFY(sameColour(image.pixelColor(pixelOf((at(1) + at(2)) / 2)), kSlowColour));

    // Hovering the refused move tells why; elsewhere the view's own hint.
    const QString refused = m_view->toolTipAt((at(0) + at(1)) / 2 + QPointF(0, 2));
    QCOMPARE(refused, QStringLiteral("The arm refused row 2: its controller answered False to "
                                     "this move (most often, the point is out of reach)"));
    QCOMPARE(m_view->toolTipAt((at(1) + at(2)) / 2), m_view->toolTip());
    const QPoint hover = ((at(0) + at(1)) / 2).toPoint();
    // A real ToolTip help event must bring up the same text as toolTipAt. QTRY_COMPARE polls until
    // the tooltip shows it.
    QHelpEvent help(QEvent::ToolTip, hover, m_view->mapToGlobal(hover));
    QApplication::sendEvent(m_view, &help);
    QTRY_COMPARE(QToolTip::text(), refused);
    // Hiding the tooltip keeps its text from lasting into later tests.
    QToolTip::hideText();
    // An empty list clears the refusal, and the segment's tooltip falls back to the view's own.
    m_view->setRefusedRows({});
    QCOMPARE(m_view->toolTipAt((at(0) + at(1)) / 2), m_view->toolTip());
}

// Two presets at the window's size, and one at the smallest size the test uses.
void TestWorkspaceView::rowNumbers_neverOverlap_data() {
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QSize>("size");
    QTest::newRow("3-D, the window's size") << Preset::ThreeD << QSize(330, 260);
    QTest::newRow("top, the window's size") << Preset::Top << QSize(330, 260);
    QTest::newRow("front, the smallest size") << Preset::Front << QSize(200, 150);
}

void TestWorkspaceView::rowNumbers_neverOverlap() {
    QFETCH(Preset, preset);
    QFETCH(QSize, size);
    // A recorded motion: 400 rows close together on a closed loop with a spiral inside it,
    // so the first and the last row share a point and every number must find room.
    QVector<PathPoint> dense;
    for (int i = 0; i < 400; ++i) {
        // Each row turns 0.09 rad further. The radius grows from 40 toward 100 over rows 0 to 199,
        // for example 99.7 at row 199, then starts again at 40 for rows 200 to 399. Height swings
        // between 80 and 120.
        const double turn = i * 0.09;
        const double radius = 40 + 60 * (i % 200) / 200.0;
        dense.append({{float(radius * std::cos(turn)), float(-200 + radius * std::sin(turn)),
                       float(100 + 20 * std::sin(i * 0.05))},
                      100});
    }
    // Repeating the first row gives 401 rows, with the last row on the same point as row 0.
    dense.append(dense.first());
    m_view->resize(size);
    m_view->setPath(dense);
    m_view->showPreset(preset);
    // Selected row 123, marked row 124, the nozzle at row 125 and the ghost at row 130 crowd the
    // labels of neighbouring rows.
    const int selected = 123, marked = 124;
    m_view->setSelectedRow(selected);
    m_view->setMarkedRow(marked);
    m_view->setNozzle(dense[125].at);
    PathPlayback::Frame ghost;
    ghost.row = 130;
    ghost.at = dense[130].at;
    m_view->setGhost(ghost);
    // The labels are read only after this paint.
    m_view->grab();

    const auto &labels = m_view->rowLabels();
    QVERIFY2(labels.size() > 5, "numbers where there is room");
    const QRectF nozzle = NozzlePainter::markArea(m_view->projection().project(dense[125].at));
    const QRectF ghostMark = GhostPainter::markArea(m_view->projection().project(ghost.at));
    bool selectedShown = false, markedShown = false;
    for (int i = 0; i < labels.size(); ++i) {
        const auto &label = labels[i];
        selectedShown = selectedShown || label.row == selected;
        markedShown = markedShown || label.row == marked;
        // Every label must lie wholly inside the view, keep clear of the nozzle and ghost marks,
        // and overlap no other label; pairs are checked once each. Messages add 1 to name the rows
        // as the view shows them.
        QVERIFY2(m_view->rect().contains(label.area.toAlignedRect()),
                 qPrintable(QString::number(label.row + 1)));
        QVERIFY2(!label.area.intersects(nozzle), qPrintable(QString::number(label.row + 1)));
        QVERIFY2(!label.area.intersects(ghostMark), qPrintable(QString::number(label.row + 1)));
        for (int j = i + 1; j < labels.size(); ++j)
            QVERIFY2(
                !label.area.intersects(labels[j].area),
                qPrintable(QStringLiteral("%1 and %2").arg(label.row + 1).arg(labels[j].row + 1)));
    }
    // Even in a crowd, the numbers of the selected and the marked row must be among the labels.
    QVERIFY2(selectedShown, "the selected row's number shows");
    QVERIFY2(markedShown, "the marked row's number shows");
}

// Creates the application object and runs each private slot as a test, once per data row where a
// _data function exists.
QTEST_MAIN(TestWorkspaceView)
#include "tst_workspace_view.moc"
