// A group played without the arm: when each row starts, which row plays at a moment, and where
// the nozzle is and how it stands then.
#include "PathPlayback.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(QVector<ActionInfo>)
Q_DECLARE_METATYPE(QVector<qint64>)
Q_DECLARE_METATYPE(std::optional<QVector3D>)

namespace {
// Builds a row with no nozzle turn and no suction unless the caller gives them.
ActionInfo row(int ms, int x, int y, int z, int angle = 0, int suck = 0) {
    ActionInfo a;
    a.duration = ms;
    a.xValue = x;
    a.yValue = y;
    a.zValue = z;
    a.nozzleValue = angle;
    a.suck = suck;
    return a;
}

// Down to pick (1 s), up with suction on and the nozzle turned (2 s), over in no time, then down
// to place (1 s) with the suction off.
const QVector<ActionInfo> kPick = {row(1000, 100, -200, 100), row(2000, 100, -200, 200, 45, 1),
                                   row(0, -100, -200, 200, 45, 1),
                                   row(1000, -100, -200, 100, -30, 0)};
// Where the nozzle is taken to stand before the first row.
const QVector3D kStandsAt(0, -150, 200);

bool near(const QVector3D &a, const QVector3D &b) {
    // Positions are floats, so they are compared within a thousandth rather than exactly.
    return (a - b).length() < 1e-3f;
}
} // namespace

class TestPathPlayback : public QObject {
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void rowAt_data();
    void rowAt();
    void frameAt_movesStraightInTheRowsTime_data();
    void frameAt_movesStraightInTheRowsTime();
    void frameAt_nozzleAsTheRowStarts();
    void frameIn_showsARowOfNoTimeAtItsPoint();
};

void TestPathPlayback::timeline_data() {
    QTest::addColumn<QVector<ActionInfo>>("rows");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QVector<qint64>>("starts");
    QTest::newRow("empty") << QVector<ActionInfo>() << qint64(0) << QVector<qint64>();
    QTest::newRow("one row") << QVector<ActionInfo>{row(1500, 0, 0, 0)} << qint64(1500)
                             << QVector<qint64>{0};
    QTest::newRow("pick and place")
        << kPick << qint64(4000) << QVector<qint64>{0, 1000, 3000, 3000};
    // Row 2's -700 ms counts as 0, so row 3 starts at 500 and the whole runs 500 + 0 + 500 = 1000
    // ms.
    QTest::newRow("a time below zero counts as none")
        << QVector<ActionInfo>{row(500, 0, 0, 0), row(-700, 1, 0, 0), row(500, 2, 0, 0)}
        << qint64(1000) << QVector<qint64>{0, 500, 500};
    // The sum 2*INT_MAX exceeds int, so the total and the start times are held as qint64.
    QTest::newRow("long rows do not overflow")
        << QVector<ActionInfo>{row(INT_MAX, 0, 0, 0), row(INT_MAX, 1, 0, 0)} << 2 * qint64(INT_MAX)
        << QVector<qint64>{0, qint64(INT_MAX)};
}

void TestPathPlayback::timeline() {
    QFETCH(QVector<ActionInfo>, rows);
    QFETCH(qint64, duration);
    QFETCH(QVector<qint64>, starts);
    const PathPlayback playback(rows);
    QCOMPARE(playback.duration(), duration);
    for (int r = 0; r < starts.size(); ++r) {
        QCOMPARE(playback.startOf(r), starts[r]);
        // A row ends where the next one starts; the last row ends at the total duration.
        QCOMPARE(playback.endOf(r), r + 1 < starts.size() ? starts[r + 1] : duration);
    }
}

void TestPathPlayback::rowAt_data() {
    QTest::addColumn<QVector<ActionInfo>>("rows");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("expected");
    // With no rows, -1 stands for no row.
    QTest::newRow("empty: no row") << QVector<ActionInfo>() << qint64(0) << -1;
    QTest::newRow("at the start") << kPick << qint64(0) << 0;
    QTest::newRow("before the start") << kPick << qint64(-5) << 0;
    QTest::newRow("first row on its way") << kPick << qint64(999) << 0;
    // A row's end time still belongs to that row; the next row takes over one millisecond later.
    QTest::newRow("first row's point reached") << kPick << qint64(1000) << 0;
    QTest::newRow("second row started") << kPick << qint64(1001) << 1;
    // Row 3 (index 2) takes no time: it is passed as row 4 starts.
    QTest::newRow("second row's point reached") << kPick << qint64(3000) << 1;
    QTest::newRow("a row of no time is passed") << kPick << qint64(3001) << 3;
    QTest::newRow("at the end") << kPick << qint64(4000) << 3;
    QTest::newRow("beyond the end") << kPick << qint64(60000) << 3;
    QTest::newRow("one row, beyond its end")
        << QVector<ActionInfo>{row(100, 0, 0, 0)} << qint64(500) << 0;
    QTest::newRow("every row of no time: the start")
        << QVector<ActionInfo>{row(0, 0, 0, 0), row(0, 1, 0, 0)} << qint64(0) << 1;
    QTest::newRow("a last row of no time shows at the end")
        << QVector<ActionInfo>{row(1000, 0, 0, 0), row(0, 1, 0, 0)} << qint64(1000) << 1;
}

void TestPathPlayback::rowAt() {
    QFETCH(QVector<ActionInfo>, rows);
    QFETCH(qint64, ms);
    QFETCH(int, expected);
    const PathPlayback playback(rows);
    QCOMPARE(playback.rowAt(ms), expected);
    // frameAt must report the same row as rowAt.
    QCOMPARE(playback.frameAt(ms).row, expected);
}

void TestPathPlayback::frameAt_movesStraightInTheRowsTime_data() {
    QTest::addColumn<QVector<ActionInfo>>("rows");
    QTest::addColumn<std::optional<QVector3D>>("start");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QVector3D>("expected");
    const std::optional<QVector3D> unknown;
    const std::optional<QVector3D> stands = kStandsAt;
    QTest::newRow("from where the nozzle stands") << kPick << stands << qint64(0) << kStandsAt;
    // Row 0 runs from 0 to 1000 ms, so at 500 ms the nozzle is halfway from (0,-150,200) to
    // (100,-200,100): (50,-175,150).
    QTest::newRow("halfway to the first row")
        << kPick << stands << qint64(500) << QVector3D(50, -175, 150);
    // With no known start, row 0 is shown at its own point from the first moment.
    QTest::newRow("nozzle unknown: the first row at once")
        << kPick << unknown << qint64(0) << QVector3D(100, -200, 100);
    // 1500 ms is 500 ms into row 1's 2000 ms, so z is a quarter of the way from 100 to 200: 125.
    QTest::newRow("a quarter of the second row")
        << kPick << stands << qint64(1500) << QVector3D(100, -200, 125);
    QTest::newRow("the second row's point")
        << kPick << stands << qint64(3000) << QVector3D(100, -200, 200);
    // Row 3 took no time: row 4 starts from its point, not from row 2's.
    QTest::newRow("after a row of no time")
        << kPick << stands << qint64(3500) << QVector3D(-100, -200, 150);
    QTest::newRow("beyond the end: the last point")
        << kPick << stands << qint64(9000) << QVector3D(-100, -200, 100);
    QTest::newRow("empty: where the nozzle stands")
        << QVector<ActionInfo>() << stands << qint64(100) << kStandsAt;
    // A single row of no time shows its own point at once, not the place the nozzle stands.
    QTest::newRow("one row of no time") << QVector<ActionInfo>{row(0, 10, -150, 30)} << stands
                                        << qint64(0) << QVector3D(10, -150, 30);
}

void TestPathPlayback::frameAt_movesStraightInTheRowsTime() {
    QFETCH(QVector<ActionInfo>, rows);
    QFETCH(std::optional<QVector3D>, start);
    QFETCH(qint64, ms);
    QFETCH(QVector3D, expected);
    const QVector3D at = PathPlayback(rows, start).frameAt(ms).at;
    QVERIFY2(near(at, expected), qPrintable(QStringLiteral("(%1, %2, %3)")
                                                .arg(double(at.x()))
                                                .arg(double(at.y()))
                                                .arg(double(at.z()))));
}

void TestPathPlayback::frameAt_nozzleAsTheRowStarts() {
    const PathPlayback playback(kPick, kStandsAt);
    // The controller turns the nozzle and switches the suction before it moves: the whole way
    // up from the pick is made with the suction on.
    const PathPlayback::Frame lifting = playback.frameAt(1001);
    // Row 1's angle and suction hold from its first millisecond, not only once its point is
    // reached.
    QCOMPARE(lifting.angle, 45);
    QVERIFY(lifting.suction);
    const PathPlayback::Frame placing = playback.frameAt(3001);
    QCOMPARE(placing.angle, -30);
    QVERIFY(!placing.suction);
    // Row 0 has its suction off, so the nozzle starts without suction.
    QVERIFY(!playback.frameAt(0).suction);
}

void TestPathPlayback::frameIn_showsARowOfNoTimeAtItsPoint() {
    const PathPlayback playback(kPick, kStandsAt);
    // frameIn draws a chosen row at a chosen time. Row 2 starts and ends at 3000 ms, where rowAt
    // would already show row 3, yet here it shows row 2 at its own point.
    const PathPlayback::Frame frame = playback.frameIn(2, playback.endOf(2));
    QCOMPARE(frame.row, 2);
    QVERIFY(near(frame.at, QVector3D(-100, -200, 200)));
    QVERIFY(frame.suction);
    // A time outside the row is kept within it.
    QVERIFY(near(playback.frameIn(1, 0).at, QVector3D(100, -200, 100)));
    // Row 1 ends at 3000 ms, so 99999 is held at its end point.
    QVERIFY(near(playback.frameIn(1, 99999).at, QVector3D(100, -200, 200)));
}

QTEST_GUILESS_MAIN(TestPathPlayback)
#include "tst_path_playback.moc"
