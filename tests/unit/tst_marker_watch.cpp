#include "MarkerWatch.h"

#include <QTest>

// The progress markers a playing group prints, found however the line's reads cut them.
class TestMarkerWatch : public QObject {
    Q_OBJECT
private slots:
    void endMarker_splitAnywhere_isSeen_data();
    void endMarker_splitAnywhere_isSeen();
    void feed_findsEveryMarkerInOrder_data();
    void feed_findsEveryMarkerInOrder();
    void refusal_splitAnywhere_isSeenOnce_data();
    void refusal_splitAnywhere_isSeenOnce();
    void feedProgress_refusalOnlyRightAfterAMarker_data();
    void feedProgress_refusalOnlyRightAfterAMarker();
};

using Progress = MarkerWatch::Progress;
Q_DECLARE_METATYPE(QVector<Progress>)

namespace {
Progress marker(const char *text) {
    return {Progress::Kind::Marker, QString::fromLatin1(text)};
}
Progress refused(const char *text) {
    return {Progress::Kind::Refused, QString::fromLatin1(text)};
}
} // namespace

// The end marker with output around it, cut into two reads at every byte: wherever the cut
// falls, the marker is seen once, in the read that completes it.
void TestMarkerWatch::endMarker_splitAnywhere_isSeen_data() {
    QTest::addColumn<int>("cut");
    const QByteArray line = QByteArrayLiteral("x$$>end<$$\r\n>>> ");
    for (int cut = 0; cut <= line.size(); ++cut)
        QTest::addRow("cut after %d bytes", cut) << cut;
}

void TestMarkerWatch::endMarker_splitAnywhere_isSeen() {
    QFETCH(int, cut);
    const QByteArray line = QByteArrayLiteral("x$$>end<$$\r\n>>> ");
    MarkerWatch watch;
    const QStringList first = watch.feed(line.left(cut));
    const QStringList second = watch.feed(line.mid(cut));
    QCOMPARE(first + second, QStringList{QStringLiteral("end")});
    const int completes = line.indexOf("<$$") + 3; // the byte count that completes the marker
    QCOMPARE(first.isEmpty(), cut < completes);
}

void TestMarkerWatch::feed_findsEveryMarkerInOrder_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("markers");
    QTest::newRow("rows then the end in one read")
        << QList<QByteArray>{"$$>0<$$\r\n$$>1<$$\r\n$$>end<$$"} << QStringList{"0", "1", "end"};
    QTest::newRow("a row split across three reads")
        << QList<QByteArray>{"$", "$>1", "2<$$"} << QStringList{"12"};
    QTest::newRow("nothing but output")
        << QList<QByteArray>{"True\r\n>>> ", "$ 5\r\n"} << QStringList{};
    QTest::newRow("dollars that open nothing")
        << QList<QByteArray>{"$$", "x$$>end<$$"} << QStringList{"end"};
    // An opener that never closes is noise: it does not swallow the marker after it.
    QTest::newRow("an opener left open")
        << QList<QByteArray>{"$$>" + QByteArray(64, 'z'), "$$>end<$$"} << QStringList{"end"};
    QTest::newRow("an opener inside noise")
        << QList<QByteArray>{"$$>ab$$>end<$$"} << QStringList{"end"};
}

void TestMarkerWatch::feed_findsEveryMarkerInOrder() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, markers);
    MarkerWatch watch;
    QStringList seen;
    for (const QByteArray &read : reads)
        seen += watch.feed(read);
    QCOMPARE(seen, markers);
}

// A refused row's "False" cut into two reads at every byte: wherever the cut falls, the
// refusal is told once, after its row's marker and before the next.
void TestMarkerWatch::refusal_splitAnywhere_isSeenOnce_data() {
    QTest::addColumn<int>("cut");
    const QByteArray line = QByteArrayLiteral("$$>1<$$\r\nFalse\r\n$$>2<$$\r\n");
    for (int cut = 0; cut <= line.size(); ++cut)
        QTest::addRow("cut after %d bytes", cut) << cut;
}

void TestMarkerWatch::refusal_splitAnywhere_isSeenOnce() {
    QFETCH(int, cut);
    const QByteArray line = QByteArrayLiteral("$$>1<$$\r\nFalse\r\n$$>2<$$\r\n");
    MarkerWatch watch;
    QVector<Progress> seen = watch.feedProgress(line.left(cut));
    seen += watch.feedProgress(line.mid(cut));
    QCOMPARE(seen, (QVector<Progress>{marker("1"), refused("1"), marker("2")}));
}

void TestMarkerWatch::feedProgress_refusalOnlyRightAfterAMarker_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QVector<Progress>>("progress");
    QTest::newRow("two rows refused")
        << QList<QByteArray>{"$$>0<$$\r\nFalse\r\n$$>1<$$\r\nFalse\r\n$$>end<$$\r\n"}
        << QVector<Progress>{marker("0"), refused("0"), marker("1"), refused("1"), marker("end")};
    QTest::newRow("a row moved") << QList<QByteArray>{"$$>0<$$\r\nTrue\r\n$$>1<$$\r\n"}
                                 << QVector<Progress>{marker("0"), marker("1")};
    // A jog refused while a group plays answers False after its own echo, not after a marker.
    QTest::newRow("another statement's False")
        << QList<QByteArray>{"$$>0<$$\r\n", "arm.set_position((0,0,999),50)\r\nFalse\r\n>>> "}
        << QVector<Progress>{marker("0")};
    QTest::newRow("False without a marker before it")
        << QList<QByteArray>{"False\r\n$$>0<$$\r\n"} << QVector<Progress>{marker("0")};
    QTest::newRow("a word that only starts as False")
        << QList<QByteArray>{"$$>0<$$\r\nFals", "ey\r\n"} << QVector<Progress>{marker("0")};
}

void TestMarkerWatch::feedProgress_refusalOnlyRightAfterAMarker() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QVector<Progress>, progress);
    MarkerWatch watch;
    QVector<Progress> seen;
    for (const QByteArray &read : reads)
        seen += watch.feedProgress(read);
    QCOMPARE(seen, progress);
}

QTEST_GUILESS_MAIN(TestMarkerWatch)
#include "tst_marker_watch.moc"
