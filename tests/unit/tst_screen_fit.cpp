// The window's fit to a screen's free area: its size, its place, and the picture row that gives
// way before anything scrolls.
#include "ScreenFit.h"

#include <QTest>

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void windowSize_data();
    void windowSize();
    void placedInside_data();
    void placedInside();
    void pictureRowHeight_data();
    void pictureRowHeight();
};

void TestScreenFit::windowSize_data() {
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("expected");
    const QSize natural(1380, 991);
    QTest::newRow("room enough") << natural << QRect(0, 0, 1920, 1040) << natural;
    QTest::newRow("exactly the area") << natural << QRect(0, 0, 1380, 991) << natural;
    QTest::newRow("laptop") << natural << QRect(0, 0, 1366, 728) << QSize(1366, 728);
    QTest::newRow("lower only") << natural << QRect(0, 0, 1600, 860) << QSize(1380, 860);
    QTest::newRow("second screen, offset")
        << natural << QRect(1920, 0, 1280, 720) << QSize(1280, 720);
    QTest::newRow("no screen") << natural << QRect() << natural;
}

void TestScreenFit::windowSize() {
    QFETCH(QSize, natural);
    QFETCH(QRect, area);
    QFETCH(QSize, expected);
    QCOMPARE(ScreenFit::windowSize(natural, area), expected);
}

void TestScreenFit::placedInside_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 30, 1366, 738); // a panel along the top
    QTest::newRow("inside stays") << QRect(10, 40, 800, 600) << area << QRect(10, 40, 800, 600);
    QTest::newRow("under the panel") << QRect(100, 0, 800, 600) << area << QRect(100, 30, 800, 600);
    QTest::newRow("off the right and bottom")
        << QRect(900, 500, 800, 600) << area << QRect(566, 168, 800, 600);
    QTest::newRow("off the left") << QRect(-300, 100, 800, 600) << area << QRect(0, 100, 800, 600);
    // Too large for the area: the top left corner with the title bar's buttons stays visible.
    QTest::newRow("larger than the area")
        << QRect(200, 200, 1380, 991) << area << QRect(0, 30, 1380, 991);
    QTest::newRow("second screen")
        << QRect(1800, 100, 800, 600) << QRect(1920, 0, 1280, 1024) << QRect(1920, 100, 800, 600);
    QTest::newRow("no screen") << QRect(-50, -50, 800, 600) << QRect() << QRect(-50, -50, 800, 600);
}

void TestScreenFit::placedInside() {
    QFETCH(QRect, window);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(ScreenFit::placedInside(window, area), expected);
}

void TestScreenFit::pictureRowHeight_data() {
    // The window's own figures: the left column needs 617 px beside the 289 px row, 10 px of
    // spacing above the row; the right column needs 536 px.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("otherColumn");
    QTest::addColumn<int>("expected");
    QTest::newRow("room for the whole row") << 916 << 536 << 289;
    QTest::newRow("more than enough") << 1200 << 536 << 289;
    QTest::newRow("one pixel short: shrinks") << 915 << 536 << 288;
    QTest::newRow("shrinks to the smallest") << 743 << 536 << 116;
    QTest::newRow("below the smallest: hidden") << 742 << 536 << 0;
    QTest::newRow("not even room without it") << 600 << 536 << 0;
    QTest::newRow("the other column scrolls anyway") << 800 << 820 << 0;
}

void TestScreenFit::pictureRowHeight() {
    QFETCH(int, height);
    QFETCH(int, otherColumn);
    QFETCH(int, expected);
    QCOMPARE(ScreenFit::pictureRowHeight(height, 617, otherColumn, 10, 289, 116), expected);
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
