// The speed of each move along an action group's path, and which moves the arm cannot follow.
#include "PathSpeed.h"

#include <QTest>

#include <limits>

namespace {
// A row's move. A column type of its own: a QVector3D column would need QtGui's variant
// handlers, which this test, using no QtGui function, does not load.
struct Move {
    QVector3D from;
    QVector3D to;
};
} // namespace
Q_DECLARE_METATYPE(Move)

class TestPathSpeed : public QObject {
    Q_OBJECT

private slots:
    void speed_data();
    void speed();
    void rowSteps_followsEachRowsMove();
};

void TestPathSpeed::speed_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("ms");
    QTest::addColumn<double>("expected"); // mm/s
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("step");
    const double infinite = std::numeric_limits<double>::infinity();
    const QVector3D a(0, -160, 210);
    QTest::newRow("standing still") << Move{a, a} << 1000 << 0.0 << false << 0;
    QTest::newRow("standing still, 0 ms (a suction change)")
        << Move{a, a} << 0 << 0.0 << false << 0;
    QTest::newRow("slow") << Move{a, a + QVector3D(10, 0, 0)} << 1000 << 10.0 << false << 0;
    QTest::newRow("first step up")
        << Move{a, a + QVector3D(0, 50, 0)} << 1000 << 50.0 << false << 1;
    QTest::newRow("in all three axes: 13 mm in 100 ms")
        << Move{{0, 0, 0}, {3, -4, 12}} << 100 << 130.0 << false << 2;
    QTest::newRow("at the threshold")
        << Move{a, a + QVector3D(0, 0, -200)} << 1000 << 200.0 << false << 3;
    QTest::newRow("beyond the threshold")
        << Move{a, a + QVector3D(201, 0, 0)} << 1000 << 201.0 << true << PathSpeed::kSteps;
    QTest::newRow("a jog step: 10 mm in 50 ms")
        << Move{a, a + QVector3D(10, 0, 0)} << 50 << 200.0 << false << 3;
    QTest::newRow("0 ms between two points")
        << Move{a, a + QVector3D(0, 1, 0)} << 0 << infinite << true << PathSpeed::kSteps;
    QTest::newRow("negative time from a hand-made file")
        << Move{a, a + QVector3D(0, 1, 0)} << -500 << infinite << true << PathSpeed::kSteps;
}

void TestPathSpeed::speed() {
    QFETCH(Move, move);
    QFETCH(int, ms);
    QFETCH(double, expected);
    QFETCH(bool, warning);
    QFETCH(int, step);
    const double got = PathSpeed::speed(move.from, move.to, ms);
    QCOMPARE(got, expected);
    QCOMPARE(PathSpeed::isWarning(got), warning);
    QCOMPARE(PathSpeed::step(got), step);
}

void TestPathSpeed::rowSteps_followsEachRowsMove() {
    // Each row's time is the time of the move into it, from the row before.
    const QVector<PathPoint> path = {{{0, 0, 0}, 0},       // first row: no move
                                     {{0, 0, 0}, 0},       // same point in 0 ms
                                     {{100, 0, 0}, 1000},  // 100 mm/s
                                     {{100, 0, 50}, 0},    // no time
                                     {{100, 0, 50}, 500}}; // still
    QCOMPARE(PathSpeed::rowSteps(path), (QVector<int>{0, 0, 2, PathSpeed::kSteps, 0}));
    QCOMPARE(PathSpeed::rowSteps({}), QVector<int>());
}

QTEST_GUILESS_MAIN(TestPathSpeed)
#include "tst_path_speed.moc"
