/*
 * Checks how MotionRecorder::take turns a stream of timed position reads into recorded rows. The
 * first read gives a row with the duration given to the constructor. A later read gives a row only
 * once the point lies at least 2 mm in a straight line from the last recorded row, timed since
 * that row with at least 50 ms. Each case feeds its reads to a fresh recorder and compares every
 * returned row, written as text, with the expected list.
 */
#include "MotionRecorder.h"

#include <QTest>

// One position read: where, and when (ms since recording started).
struct Sample {
    int x, y, z;
    qint64 ms;
};
Q_DECLARE_METATYPE(QVector<Sample>)

class TestMotionRecorder : public QObject {
    Q_OBJECT

private slots:
    void take_data();
    void take();
};

void TestMotionRecorder::take_data() {
    QTest::addColumn<QVector<Sample>>("samples");
    QTest::addColumn<QStringList>("rows"); // "x,y,z duration", first row's duration 1000

    QTest::newRow("first position is the first row")
        << QVector<Sample>{{0, -160, 210, 7}} << QStringList{"0,-160,210 1000"};
    QTest::newRow("jitter below 2 mm adds nothing") << QVector<Sample>{{0, -160, 210, 0},
                                                                       {1, -160, 210, 200},
                                                                       {1, -161, 211, 400},
                                                                       {0, -159, 210, 600},
                                                                       {-1, -160, 209, 800}}
                                                    << QStringList{"0,-160,210 1000"};
    // The threshold is inclusive: exactly 2 mm makes a row.
    QTest::newRow("2 mm on one axis is a row, with the time since the last row")
        << QVector<Sample>{{0, -160, 210, 0}, {0, -160, 212, 600}}
        << QStringList{"0,-160,210 1000", "0,-160,212 600"};
    // (1,-159,211) lies sqrt(3), about 1.73 mm, from the first row, so no row. (2,-159,211) lies
    // sqrt(6), about 2.45 mm, so it becomes a row, timed 400 ms since the row at 0.
    QTest::newRow("2 mm is the straight line, not one axis")
        << QVector<Sample>{{0, -160, 210, 0}, {1, -159, 211, 200}, {2, -159, 211, 400}}
        << QStringList{"0,-160,210 1000", "2,-159,211 400"};
    // Each 1 mm step is too short, but x=2 at 400 ms is 2 mm from the row at x=0 (400 ms), and x=4
    // at 800 ms is 2 mm from that row (another 400 ms).
    QTest::newRow("a slow creep counts from the last row, not the last read")
        << QVector<Sample>{{0, -160, 210, 0},
                           {1, -160, 210, 200},
                           {2, -160, 210, 400},
                           {3, -160, 210, 600},
                           {4, -160, 210, 800}}
        << QStringList{"0,-160,210 1000", "2,-160,210 400", "4,-160,210 400"};
    // The read at 5000 ms moves nothing and adds no row, so the 10 mm move at 5200 ms is timed
    // 5200 ms from the first row.
    QTest::newRow("a resting hand makes the next move slow")
        << QVector<Sample>{{0, -160, 210, 0}, {0, -160, 210, 5000}, {0, -150, 210, 5200}}
        << QStringList{"0,-160,210 1000", "0,-150,210 5200"};
    // The first row ignores its timestamp of 100 ms and takes 1000. The second read comes 10 ms
    // later, and its duration is raised to 50.
    QTest::newRow("at least 50 ms") << QVector<Sample>{{0, -160, 210, 100}, {30, -160, 210, 110}}
                                    << QStringList{"0,-160,210 1000", "30,-160,210 50"};
    // The x difference of 2^32-1 does not fit in an int, yet the move is measured and recorded
    // correctly.
    QTest::newRow("far apart numbers do not overflow")
        << QVector<Sample>{{2147483647, 0, 0, 0}, {-2147483647 - 1, 0, 0, 200}}
        << QStringList{"2147483647,0,0 1000", "-2147483648,0,0 200"};
}

void TestMotionRecorder::take() {
    QFETCH(QVector<Sample>, samples);
    QFETCH(QStringList, rows);
    // 1000 is the duration given to the first recorded row.
    MotionRecorder recorder(1000);
    QStringList got;
    for (const Sample &s : samples) {
        if (const std::optional<MotionRecorder::Row> row = recorder.take({s.x, s.y, s.z}, s.ms))
            got << QStringLiteral("%1,%2,%3 %4")
                       .arg(row->position.x)
                       .arg(row->position.y)
                       .arg(row->position.z)
                       .arg(row->durationMs);
    }
    QCOMPARE(got, rows);
}

QTEST_GUILESS_MAIN(TestMotionRecorder)
#include "tst_motion_recorder.moc"
