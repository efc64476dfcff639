// The window's fit to a screen's free area: the size it opens at, its place, and where the
// workspace view goes.
#include "ScreenFit.h"

#include <QTest>

Q_DECLARE_METATYPE(ScreenFit::PanelHeights)

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void windowSize_data();
    void windowSize();
    void placedInside_data();
    void placedInside();
    void openingSize_data();
    void openingSize();
    void chooseLayout_data();
    void chooseLayout();
};

void TestScreenFit::openingSize_data() {
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("expected");
    const QSize natural(1380, 991);
    QTest::newRow("wide screen: all of it")
        << natural << QRect(0, 0, 1920, 1040) << QSize(1920, 1040);
    QTest::newRow("1600 x 1000") << natural << QRect(0, 0, 1600, 1000) << QSize(1600, 1000);
    QTest::newRow("laptop: cut to it") << natural << QRect(0, 0, 1366, 728) << QSize(1366, 728);
    QTest::newRow("huge screen: at most the largest opening")
        << natural << QRect(0, 0, 3840, 2160) << ScreenFit::kLargestOpening;
    QTest::newRow("larger than the largest opening by nature")
        << QSize(2000, 1300) << QRect(0, 0, 3840, 2160) << QSize(2000, 1300);
    QTest::newRow("no screen") << natural << QRect() << natural;
}

void TestScreenFit::openingSize() {
    QFETCH(QSize, natural);
    QFETCH(QRect, area);
    QFETCH(QSize, expected);
    QCOMPARE(ScreenFit::openingSize(natural, area), expected);
}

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

void TestScreenFit::chooseLayout_data() {
    // The window's own figures as drawn: beside a view heading the left column, the jog and
    // nozzle panels take 579 px; the right column takes 491 px beside a table that wants 220;
    // with the view sharing the table's place the right column takes 457 px beside it, the
    // left column 590 px. The view wants 336 px at least.
    QTest::addColumn<int>("height");
    QTest::addColumn<ScreenFit::PanelHeights>("built");
    QTest::addColumn<int>("arrangement"); // ScreenFit::Arrangement
    QTest::addColumn<bool>("low");
    ScreenFit::PanelHeights panels;
    panels.leftBesideView = 579;
    panels.rightBesideTable = 491;
    panels.tableWanted = 220;
    panels.rightBesidePage = 457;
    panels.leftAlone = 590;
    const int column = int(ScreenFit::Arrangement::Column);
    const int tabs = int(ScreenFit::Arrangement::Tabs);
    QTest::newRow("tall: the view heads the left column") << 1005 << panels << column << false;
    QTest::newRow("just tall enough") << 915 << panels << column << false;
    QTest::newRow("a pixel short: the view shares the table's place")
        << 914 << panels << tabs << false;
    ScreenFit::PanelHeights tallRight = panels;
    tallRight.rightBesideTable = 800;
    QTest::newRow("the table would lose its rows: tabs") << 1005 << tallRight << tabs << false;
    QTest::newRow("tabs as drawn, just") << 793 << panels << tabs << false;
    QTest::newRow("laptop: tabs, the panels lower") << 792 << panels << tabs << true;
    ScreenFit::PanelHeights tallLeft = panels;
    tallLeft.leftAlone = 850;
    QTest::newRow("the left column alone too tall: lower") << 800 << tallLeft << tabs << true;
    QTest::newRow("tiny: the lowest there is") << 400 << panels << tabs << true;
    // A console shown takes 180 px under the left column beside the view, or 30 px of tabs
    // where it shares the left column's place.
    ScreenFit::PanelHeights console = panels;
    console.console = 180;
    console.consoleTabs = 30;
    QTest::newRow("console: tall enough for it beside the view")
        << 1095 << console << column << false;
    QTest::newRow("console: a pixel short, the view behind a tab")
        << 1094 << console << tabs << false;
    QTest::newRow("console: its tabs leave the panels as drawn") << 793 << console << tabs << false;
    QTest::newRow("console: its tabs need the low sizes") << 619 << console << tabs << true;
}

void TestScreenFit::chooseLayout() {
    QFETCH(int, height);
    QFETCH(ScreenFit::PanelHeights, built);
    QFETCH(int, arrangement);
    QFETCH(bool, low);
    const ScreenFit::Layout layout = ScreenFit::chooseLayout(height, built, 336);
    QCOMPARE(int(layout.arrangement), arrangement);
    QCOMPARE(layout.low, low);
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
