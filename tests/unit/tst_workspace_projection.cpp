// The workspace view's camera: where points land for each preset, how it keeps its ranges,
// zooms and pans, frames a path, and which row a click picks.
#include "WorkspaceProjection.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using Preset = WorkspaceProjection::Preset;
// Lets QTest columns hold these types.
Q_DECLARE_METATYPE(Preset)
Q_DECLARE_METATYPE(QVector<QVector3D>)
Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {
// 200 x 100 pixels, 2 pixels per mm, looking at the origin.
WorkspaceProjection camera(Preset preset) {
    // 200 by 100 pixels puts the origin at (100, 50), and a zoom of 2 means 20 pixels for 10 mm.
    WorkspaceProjection projection;
    projection.setViewport(QSizeF(200, 100));
    projection.setZoom(2);
    projection.setCentre(QVector3D());
    projection.setPreset(preset);
    return projection;
}

// Each coordinate is checked on its own, so the tolerance is a square, not a circle.
bool near(const QPointF &a, const QPointF &b, qreal within = 1e-3) {
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
}

// Formats the point as "x, y" for QVERIFY2's failure message.
QByteArray text(const QPointF &p) {
    return QByteArray::number(p.x()) + ", " + QByteArray::number(p.y());
}
} // namespace

class TestWorkspaceProjection : public QObject {
    Q_OBJECT

private slots:
    void project_placesAxesAsThePadShows_data();
    void project_placesAxesAsThePadShows();
    void preset_isKnownUntilTurned_data();
    void preset_isKnownUntilTurned();
    void setAngles_keepsRanges_data();
    void setAngles_keepsRanges();
    void zoomAt_keepsPointUnderCursor_data();
    void zoomAt_keepsPointUnderCursor();
    void pan_movesPictureByPixels();
    void fit_framesPointsInArea_data();
    void fit_framesPointsInArea();
    void pickRow_takesNearestWithinRadius_data();
    void pickRow_takesNearestWithinRadius();
    void pickMove_findsSegmentIntoRow_data();
    void pickMove_findsSegmentIntoRow();
};

void TestWorkspaceProjection::project_placesAxesAsThePadShows_data() {
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QPointF>("expected");
    // X+ to the left wherever X shows, as on the pad; Y+ up from above, right from the side.
    QTest::newRow("top: origin in the middle") << Preset::Top << QVector3D() << QPointF(100, 50);
    // 10 mm is 20 pixels, so 100 - 20 = 80; screen y grows downward, which is why Y+ up gives 50 -
    // 20 = 30.
    QTest::newRow("top: X+ left") << Preset::Top << QVector3D(10, 0, 0) << QPointF(80, 50);
    QTest::newRow("top: Y+ up") << Preset::Top << QVector3D(0, 10, 0) << QPointF(100, 30);
    QTest::newRow("top: Z seen end on") << Preset::Top << QVector3D(0, 0, 10) << QPointF(100, 50);
    QTest::newRow("front: X+ left") << Preset::Front << QVector3D(10, 0, 0) << QPointF(80, 50);
    QTest::newRow("front: Y seen end on")
        << Preset::Front << QVector3D(0, 10, 0) << QPointF(100, 50);
    QTest::newRow("front: Z+ up") << Preset::Front << QVector3D(0, 0, 10) << QPointF(100, 30);
    QTest::newRow("side: X seen end on") << Preset::Side << QVector3D(10, 0, 0) << QPointF(100, 50);
    QTest::newRow("side: Y+ right") << Preset::Side << QVector3D(0, 10, 0) << QPointF(120, 50);
    QTest::newRow("side: Z+ up") << Preset::Side << QVector3D(0, 0, 10) << QPointF(100, 30);
    // From the front right, 30 degrees above: X+ goes left and away (up), Y+ right and away,
    // Z+ straight up, shortened by the cosine of the pitch.
    QTest::newRow("3-D: X+ left and away")
        << Preset::ThreeD << QVector3D(10, 0, 0) << QPointF(83.617, 44.264);
    // The 3-D preset looks from yaw 35 and pitch 30, the values setAngles_keepsRanges expects to
    // stay after bad input. 20 pixels times sin 35 gives 11.472 to the right, and 20 times cos 35
    // times sin 30 gives 8.192 up. For X the roles swap: 16.383 left and 5.736 up.
    QTest::newRow("3-D: Y+ right and away")
        << Preset::ThreeD << QVector3D(0, 10, 0) << QPointF(111.472, 41.808);
    // 20 times cos 30 is 17.321, and 50 - 17.321 = 32.679.
    QTest::newRow("3-D: Z+ up") << Preset::ThreeD << QVector3D(0, 0, 10) << QPointF(100, 32.679);
}

void TestWorkspaceProjection::project_placesAxesAsThePadShows() {
    QFETCH(Preset, preset);
    QFETCH(QVector3D, point);
    QFETCH(QPointF, expected);
    const QPointF got = camera(preset).project(point);
    QVERIFY2(near(got, expected), text(got));

    // Moving the centre moves the picture the other way.
    WorkspaceProjection moved = camera(preset);
    // Centring on the point puts it at the viewport's middle for every preset.
    moved.setCentre(point);
    QVERIFY2(near(moved.project(point), QPointF(100, 50)), text(moved.project(point)));
}

void TestWorkspaceProjection::preset_isKnownUntilTurned_data() {
    QTest::addColumn<Preset>("preset");
    QTest::newRow("top") << Preset::Top;
    QTest::newRow("front") << Preset::Front;
    QTest::newRow("side") << Preset::Side;
    QTest::newRow("3-D") << Preset::ThreeD;
}

void TestWorkspaceProjection::preset_isKnownUntilTurned() {
    QFETCH(Preset, preset);
    WorkspaceProjection projection = camera(preset);
    QCOMPARE(projection.preset(), std::optional<Preset>(preset));
    // After any turn the angles no longer match a preset, so none is reported; turning back by the
    // same amount restores it.
    projection.orbit(0.5f, 0);
    QCOMPARE(projection.preset(), std::nullopt);
    projection.orbit(-0.5f, 0);
    QCOMPARE(projection.preset(), std::optional<Preset>(preset));
}

void TestWorkspaceProjection::setAngles_keepsRanges_data() {
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("expectedYaw");
    QTest::addColumn<float>("expectedPitch");
    QTest::newRow("in range") << 30.f << 45.f << 30.f << 45.f;
    // Yaw wraps into the range above -180 up to 180: 190 gives -170, -180 gives 180 and 730 gives
    // 10.
    QTest::newRow("yaw past half a turn") << 190.f << 0.f << -170.f << 0.f;
    QTest::newRow("yaw -180 is 180") << -180.f << 0.f << 180.f << 0.f;
    QTest::newRow("yaw of several turns") << 730.f << 0.f << 10.f << 0.f;
    // Pitch is clamped, not wrapped, to -90 through 90.
    QTest::newRow("pitch past straight down") << 0.f << 120.f << 0.f << 90.f;
    QTest::newRow("pitch past straight up") << 0.f << -100.f << 0.f << -90.f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad angle leaves both angles at the preset's 35 and 30, even when the other is finite.
    QTest::newRow("not a number: unchanged") << nan << 10.f << 35.f << 30.f;
    QTest::newRow("infinite: unchanged")
        << 10.f << std::numeric_limits<float>::infinity() << 35.f << 30.f;
}

void TestWorkspaceProjection::setAngles_keepsRanges() {
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    QFETCH(float, expectedYaw);
    QFETCH(float, expectedPitch);
    WorkspaceProjection projection = camera(Preset::ThreeD);
    projection.setAngles(yaw, pitch);
    QCOMPARE(projection.yaw(), expectedYaw);
    QCOMPARE(projection.pitch(), expectedPitch);
}

void TestWorkspaceProjection::zoomAt_keepsPointUnderCursor_data() {
    QTest::addColumn<float>("factor");
    QTest::addColumn<float>("expectedZoom");
    // Zoom is multiplied: 2 times 1.5 is 3, 2 times 0.5 is 1.
    QTest::newRow("in") << 1.5f << 3.f;
    QTest::newRow("out") << 0.5f << 1.f;
    QTest::newRow("in to the limit") << 1000.f << WorkspaceProjection::kMaxZoom;
    QTest::newRow("out to the limit") << 1e-6f << WorkspaceProjection::kMinZoom;
    // A zero factor is ignored rather than collapsing the zoom.
    QTest::newRow("zero: unchanged") << 0.f << 2.f;
}

void TestWorkspaceProjection::zoomAt_keepsPointUnderCursor() {
    QFETCH(float, factor);
    QFETCH(float, expectedZoom);
    WorkspaceProjection projection = camera(Preset::ThreeD);
    const QVector3D point(40, -25, 60);
    const QPointF cursor = projection.project(point);
    QVERIFY(!near(cursor, QPointF(100, 50), 1)); // off the middle, or any zoom would pass

    projection.zoomAt(factor, cursor);
    QCOMPARE(projection.zoom(), expectedZoom);
    // zoomAt also moves the centre so the point stays under the cursor within a hundredth of a
    // pixel, even when the zoom hits a limit.
    QVERIFY2(near(projection.project(point), cursor, 1e-2), text(projection.project(point)));
}

void TestWorkspaceProjection::pan_movesPictureByPixels() {
    WorkspaceProjection projection = camera(Preset::ThreeD);
    const QVector3D point(-70, 120, 30);
    const QPointF before = projection.project(point);
    // Pan is in screen pixels: 15 to the right and 8 up, whatever the zoom and angles.
    projection.pan(QPointF(15, -8));
    QVERIFY2(near(projection.project(point), before + QPointF(15, -8)),
             text(projection.project(point)));
}

void TestWorkspaceProjection::fit_framesPointsInArea_data() {
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QVector<QVector3D>>("points");
    QTest::addColumn<float>("expectedZoom"); // 0: the area's width or height is filled
    const QVector<QVector3D> path = {{0, -160, 210}, {120, -180, 150}, {-90, -220, 60}};
    QTest::newRow("3-D path") << Preset::ThreeD << path << 0.f;
    QTest::newRow("top path") << Preset::Top << path << 0.f;
    QTest::newRow("side path") << Preset::Side << path << 0.f;
    // Only height changes, seen from above: the 40 mm least spread in 160 x 80 pixels.
    QTest::newRow("end on: least spread")
        << Preset::Top << QVector<QVector3D>{{5, 5, 0}, {5, 5, 200}} << 2.f;
    // Both here and in the end-on row, the 40 mm least spread fits 80 pixels of height at 2 pixels
    // per mm. This replaces the zoom of 7 set before fitting.
    QTest::newRow("one point") << Preset::Front << QVector<QVector3D>{{30, 40, 50}} << 2.f;
    // Two million mm needs a zoom below the limit, so the limit is used and the points are still
    // centred.
    QTest::newRow("far apart: zoom limit")
        << Preset::Front << QVector<QVector3D>{{-1e6f, 0, 0}, {1e6f, 0, 0}}
        << WorkspaceProjection::kMinZoom;
}

void TestWorkspaceProjection::fit_framesPointsInArea() {
    QFETCH(Preset, preset);
    QFETCH(QVector<QVector3D>, points);
    QFETCH(float, expectedZoom);
    WorkspaceProjection projection = camera(preset);
    projection.setCentre(QVector3D(500, 500, 500)); // far off: fitting must bring them in
    projection.setZoom(7);
    // The area's centre is (110, 50).
    const QRectF area(30, 10, 160, 80); // off the viewport's middle, as below the buttons

    projection.fit(points, area);

    // Builds the bounding box of the projected points.
    QPointF low = projection.project(points.first()), high = low;
    for (const QVector3D &point : points) {
        const QPointF at = projection.project(point);
        low = QPointF(std::min(low.x(), at.x()), std::min(low.y(), at.y()));
        high = QPointF(std::max(high.x(), at.x()), std::max(high.y(), at.y()));
    }
    const QRectF bounds(low, high);
    QVERIFY2(near(bounds.center(), area.center(), 1e-2), text(bounds.center()));
    if (expectedZoom > 0) {
        QCOMPARE(projection.zoom(), expectedZoom);
    } else {
        // The box fits inside the area and touches it in width or height.
        QVERIFY2(bounds.width() <= area.width() + 1e-2 && bounds.height() <= area.height() + 1e-2,
                 text(QPointF(bounds.width(), bounds.height())));
        QVERIFY(std::abs(bounds.width() - area.width()) < 1e-2 ||
                std::abs(bounds.height() - area.height()) < 1e-2);
    }
}

void TestWorkspaceProjection::pickRow_takesNearestWithinRadius_data() {
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("expected");
    const QVector<QPointF> points = {{10, 10}, {30, 10}, {36, 10}, {100, 100}};
    QTest::newRow("no points") << QVector<QPointF>() << QPointF(10, 10) << -1;
    QTest::newRow("on a point") << points << QPointF(100, 100) << 3;
    // (34, 12) is about 4.47 pixels from row 1 and 2.83 from row 2, so row 2 wins.
    QTest::newRow("nearest of two in reach") << points << QPointF(34, 12) << 2;
    // Exactly 8 pixels away still counts: the radius is inclusive.
    QTest::newRow("on the radius") << points << QPointF(10, 18) << 0;
    QTest::newRow("just beyond the radius") << points << QPointF(10, 18.01) << -1;
    QTest::newRow("between, out of reach") << points << QPointF(60, 60) << -1;
    // Equal distances go to the later row.
    QTest::newRow("same place: the later row, drawn on top")
        << QVector<QPointF>{{5, 5}, {50, 50}, {5, 5}} << QPointF(6, 6) << 2;
}

void TestWorkspaceProjection::pickRow_takesNearestWithinRadius() {
    QFETCH(QVector<QPointF>, points);
    QFETCH(QPointF, at);
    QFETCH(int, expected);
    // The pick radius here is 8 pixels.
    QCOMPARE(WorkspaceProjection::pickRow(at, points, 8), expected);
}

void TestWorkspaceProjection::pickMove_findsSegmentIntoRow_data() {
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("expected");
    // Row 1's move runs from (0, 0) to (100, 0), row 2's from there up to (100, 100).
    const QVector<int> both = {1, 2};
    // The distance is measured to the segment: (50, 4) is 4 pixels from row 1's move, within 5,
    // and (50, 6) is 6.
    QTest::newRow("beside the middle of a move") << both << QPointF(50, 4) << 1;
    QTest::newRow("too far beside it") << both << QPointF(50, 6) << -1;
    // (-10, 0) lies on the move's line, but it is 10 pixels past the end at (0, 0).
    QTest::newRow("beyond the move's end, not its line") << both << QPointF(-10, 0) << -1;
    // Only the rows listed are tried; (50, 0) lies on row 1's move.
    QTest::newRow("a move not asked about") << QVector<int>{2} << QPointF(50, 0) << -1;
    // The corner lies on both moves, and row 2 wins although it is listed first, so the higher row
    // decides, not the order of the list.
    QTest::newRow("the corner: the later row") << QVector<int>{2, 1} << QPointF(100, 0) << 2;
    // Row 0 has no move into it, so its point is tested: (3, 3) is about 4.24 pixels away.
    QTest::newRow("the first row: its point alone") << QVector<int>{0} << QPointF(3, 3) << 0;
    // Row numbers outside the path are ignored.
    QTest::newRow("rows outside the path") << QVector<int>{-1, 7} << QPointF(0, 0) << -1;
}

void TestWorkspaceProjection::pickMove_findsSegmentIntoRow() {
    QFETCH(QVector<int>, rows);
    QFETCH(QPointF, at);
    QFETCH(int, expected);
    const QVector<QPointF> points = {{0, 0}, {100, 0}, {100, 100}};
    // The pick radius here is 5 pixels.
    QCOMPARE(WorkspaceProjection::pickMove(at, points, rows, 5), expected);
}

QTEST_GUILESS_MAIN(TestWorkspaceProjection)
#include "tst_workspace_projection.moc"
