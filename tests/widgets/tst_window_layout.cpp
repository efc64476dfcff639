// The window on the screens a class has: every control in view without scrolling and the
// workspace view with room enough, where the view goes, the user's choice of page kept, the
// view enlarged and back, the Tab order, and scrolling as the last resort.
#include "Controls.h"
#include "WindowHarness.h"
#include "WindowLayout.h"

#include <QLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QtTest>

using namespace WindowLayout;

namespace {
// The least room the view keeps, with the bar that plays the path shown below it.
constexpr int kViewLeast = 300;
constexpr int kViewLeastWidth = 400;

enum class Place { LeftColumn, BehindTab };

Place placeOfView(const MainWindow &w) {
    return control<QWidget>(w, "actionEditor")->isAncestorOf(control<QWidget>(w, "workspaceView"))
               ? Place::BehindTab
               : Place::LeftColumn;
}

// Shows the window and fits it to a screen's free area, as it opens there.
bool showFitted(MainWindow &w, const QRect &area) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    fitTo(w, area);
    return true;
}

// Every control shown lies whole inside the window and the visible part of the content, none
// covers another, and no text is cut.
void verifyEveryControlInView(const MainWindow &w) {
    const auto *area = control<QScrollArea>(w, "contentArea");
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QWidget *viewport = area->viewport();
    const QRect visible = inWindow(viewport);
    const QList<QWidget *> all = controls(w);
    QVERIFY(all.size() > 30);
    for (QWidget *control : all) {
        const QRect r = inWindow(control);
        QVERIFY2(w.rect().contains(r), qPrintable(describe(control)));
        if (viewport->isAncestorOf(control))
            QVERIFY2(visible.contains(r), qPrintable(describe(control)));
        for (QWidget *other : all) {
            if (other == control || other->isAncestorOf(control) || control->isAncestorOf(other))
                continue;
            QVERIFY2(!r.intersects(inWindow(other)),
                     qPrintable(describe(control) + QStringLiteral(" covers ") + describe(other)));
        }
    }
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
        QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                 qPrintable(describe(label) + QStringLiteral(" cuts ") + label->text()));
    }
}

void verifyViewRoomy(const MainWindow &w) {
    const auto *view = control<QWidget>(w, "workspaceView");
    QVERIFY(view->isVisible());
    QVERIFY(control<QWidget>(w, "viewPlayBtn")->isVisible());
    QVERIFY2(view->width() >= kViewLeastWidth && view->height() >= kViewLeast,
             qPrintable(describe(view)));
}

// The panel, of those the window assembles, that holds widget; a page sharing the table's
// place belongs to the editor there.
QString panelOf(const MainWindow &w, const QWidget *widget) {
    static const char *const panels[] = {
        "actionEditor",    "tiltewidget",      "workspacePanel", "controlWidget", "nozzleWidget",
        "runonlinewidget", "actionfilewidget", "downloadwidget", "transferPanel", "consolePanel"};
    for (const char *name : panels)
        if (control<QWidget>(w, name)->isAncestorOf(widget)) return QString::fromLatin1(name);
    return widget->objectName();
}
} // namespace

Q_DECLARE_METATYPE(Place)

class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void everyScreen_everyControlInView_viewRoomy_data();
    void everyScreen_everyControlInView_viewRoomy();
    void wideScreen_windowUsesTheRoom();
    void console_keyOrButton_placeAndRemembered_data();
    void console_keyOrButton_placeAndRemembered();
    void lowScreen_tablePageKeepsSixRows_andIsRemembered_data();
    void lowScreen_tablePageKeepsSixRows_andIsRemembered();
    void enlarge_viewFillsTheContent_andBack_data();
    void enlarge_viewFillsTheContent_andBack();
    void tabOrder_walksPanelsInReadingOrder_data();
    void tabOrder_walksPanelsInReadingOrder();
    void screenWidth_scrollBarTakesRoomOnlyWhenScrolling_data();
    void screenWidth_scrollBarTakesRoomOnlyWhenScrolling();
    void tinyScreen_everyControlScrollsIntoView();
};

void TestWindowLayout::everyScreen_everyControlInView_viewRoomy_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<Place>("place");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const struct {
        const char *name;
        QRect area;
        Place place;
    } screens[] = {
        {"1280x720", QRect(0, 0, 1280, 720), Place::BehindTab},
        {"1366x768", QRect(0, 0, 1366, 768), Place::BehindTab},
        {"1280x800", QRect(0, 0, 1280, 800), Place::BehindTab},
        {"1600x900", QRect(0, 0, 1600, 900), Place::BehindTab},
        {"1600x1000", QRect(0, 0, 1600, 1000), Place::LeftColumn},
        {"1920x1080", QRect(0, 0, 1920, 1080), Place::LeftColumn},
        {"second screen with a panel", QRect(1920, 0, 1366, 768).adjusted(0, 0, 0, -40),
         Place::BehindTab},
    };
    for (const auto &screen : screens) {
        QTest::addRow("%s english", screen.name) << english << screen.area << screen.place;
        QTest::addRow("%s chinese", screen.name) << chinese << screen.area << screen.place;
    }
}

// On every screen from 1280 x 720 up nothing needs scrolling, in either language: every control
// lies whole inside the window and the screen, and the view is shown with room enough, also
// while a download shows its progress, and with the console shown beside it all.
void TestWindowLayout::everyScreen_everyControlInView_viewRoomy() {
    QFETCH(QLocale, locale);
    QFETCH(QRect, area);
    QFETCH(Place, place);
    QLocale::setDefault(locale);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.move(area.topLeft() + QPoint(300, 200)); // part off the area until it fits
    fitTo(w, area);

    QVERIFY2(area.contains(w.frameGeometry()), qPrintable(QStringLiteral("window %1,%2 %3x%4")
                                                              .arg(w.x())
                                                              .arg(w.y())
                                                              .arg(w.width())
                                                              .arg(w.height())));
    QCOMPARE(placeOfView(w), place);
    verifyViewRoomy(w);
    verifyEveryControlInView(w);
    if (QTest::currentTestFailed()) return;

    emit w.arm().transferProgress(3, 70); // as the arm reports the pieces of a download
    settle();
    QVERIFY(control<QWidget>(w, "cancelTransferBtn")->isVisible());
    verifyViewRoomy(w);
    verifyEveryControlInView(w);
    if (QTest::currentTestFailed()) return;

    QApplication::setActiveWindow(&w); // its keys reach it
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_QuoteLeft, Qt::ControlModifier);
    settle();
    const auto *log = control<QWidget>(w, "consoleLog");
    QVERIFY(control<QWidget>(w, "consoleInput")->isVisible());
    QVERIFY2(log->height() >= 60, qPrintable(describe(log)));
    if (placeOfView(w) == Place::BehindTab) // the view's page in front, as at first
        QVERIFY(control<QWidget>(w, "workspaceView")->isVisible());
    verifyViewRoomy(w);
    verifyEveryControlInView(w);
    if (QTest::currentTestFailed()) return;

    // Where the console shares the left column's place, its other tab brings the arm's
    // controls back, all in view.
    auto *tabs = control<QTabBar>(w, "consoleTabs");
    if (!tabs->isVisible()) return;
    QVERIFY(!control<QWidget>(w, "controlWidget")->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    QVERIFY(control<QWidget>(w, "controlWidget")->isVisible());
    QVERIFY(control<QWidget>(w, "nozzleWidget")->isVisible());
    QVERIFY(!control<QWidget>(w, "consoleInput")->isVisible());
    verifyViewRoomy(w);
    verifyEveryControlInView(w);
}

void TestWindowLayout::console_keyOrButton_placeAndRemembered_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("shared");
    QTest::newRow("under the left column") << QRect(0, 0, 1600, 1000) << false;
    QTest::newRow("sharing the left column") << QRect(0, 0, 1366, 768) << true;
}

// Ctrl+` shows the console, also from the table, and the title bar's switch hides it; it goes
// under the left column where that leaves the view its room, else behind a tab there. What is
// typed into it never jogs, and the next start shows it as the user left it.
void TestWindowLayout::console_keyOrButton_placeAndRemembered() {
    QFETCH(QRect, area);
    QFETCH(bool, shared);
    QTemporaryDir settings;
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        QVERIFY(showFitted(w, area));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *toggle = control<QAbstractButton>(w, "consoleToggle");
        auto *input = control<QLineEdit>(w, "consoleInput");
        QVERIFY(!input->isVisible());
        QVERIFY(!toggle->isChecked());

        auto *table = control<QTableView>(w, "actionList");
        control<QTabBar>(w, "viewTabs")
            ->setCurrentIndex(1); // no-op where the table has its own place
        settle();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_QuoteLeft, Qt::ControlModifier);
        settle();
        QVERIFY(input->isVisible());
        QVERIFY(toggle->isChecked());
        QCOMPARE(control<QTabBar>(w, "consoleTabs")->isVisible(), shared);
        QCOMPARE(control<QWidget>(w, "controlWidget")->isVisible(), !shared);
        QTRY_VERIFY(input->hasFocus());

        const int step = w.jog().step();
        QTest::keyClicks(input, QStringLiteral("3"));
        QTest::keyClick(input, Qt::Key_Left);
        QCOMPARE(input->text(), QStringLiteral("3"));
        QCOMPARE(w.jog().step(), step);
        QCOMPARE(w.jog().held(), 0);

        // Relabelled with the window's language, the switch too.
        control<QComboBox>(w, "lanCombox")->setCurrentIndex(0);
        QCOMPARE(control<QLabel>(w, "consoleHeading")->text(),
                 LanguageTool::getTranslateStr("cn", "console_heading"));
        QCOMPARE(toggle->toolTip(), LanguageTool::getTranslateStr("cn", "console_toggle_tip"));
        QCOMPARE(input->placeholderText(),
                 LanguageTool::getTranslateStr("cn", "console_input_hint"));

        click(toggle);
        settle();
        QVERIFY(!input->isVisible());
        QVERIFY(control<QWidget>(w, "controlWidget")->isVisible());
        QTest::keyClick(&w, Qt::Key_QuoteLeft, Qt::ControlModifier);
        settle();
        QVERIFY(input->isVisible());
        QVERIFY(w.close());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QVERIFY(showFitted(w, area));
    QVERIFY(control<QWidget>(w, "consoleInput")->isVisible());
    QVERIFY(control<QAbstractButton>(w, "consoleToggle")->isChecked());
}

// On a screen larger than the window as drawn, it opens as large as the screen's free area:
// the view and the table get the room.
void TestWindowLayout::wideScreen_windowUsesTheRoom() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize drawn = w.size();
    const int viewDrawn = control<QWidget>(w, "workspaceView")->height();
    const QRect area(0, 0, 1920, 1080);
    fitTo(w, area);
    QCOMPARE(w.frameGeometry(), area);
    QVERIFY(w.width() > drawn.width());
    QVERIFY(control<QWidget>(w, "workspaceView")->height() > viewDrawn);
}

void TestWindowLayout::lowScreen_tablePageKeepsSixRows_andIsRemembered_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QRect>("area");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("1280x720 english") << english << QRect(0, 0, 1280, 720);
    QTest::newRow("1280x720 chinese") << chinese << QRect(0, 0, 1280, 720);
    QTest::newRow("1366x768 english") << english << QRect(0, 0, 1366, 768);
}

// Where the view shares the table's place, the view is in front at first; the table's tab
// shows the table with six whole rows, also while a download shows its progress, and the next
// start shows the page the user chose.
void TestWindowLayout::lowScreen_tablePageKeepsSixRows_andIsRemembered() {
    QFETCH(QLocale, locale);
    QFETCH(QRect, area);
    QLocale::setDefault(locale);
    QTemporaryDir settings;
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        QVERIFY(showFitted(w, area));
        QCOMPARE(placeOfView(w), Place::BehindTab);
        auto *table = control<QTableView>(w, "actionList");
        QVERIFY(control<QWidget>(w, "workspaceView")->isVisible());
        QVERIFY(!table->isVisible());
        auto *add = control<QAbstractButton>(w, "addActionBtn");
        for (int i = 0; i < 10; ++i)
            click(add);

        auto *tabs = control<QTabBar>(w, "viewTabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        settle();
        QVERIFY(table->isVisible());
        QVERIFY(!control<QWidget>(w, "workspaceView")->isVisible());
        const auto wholeRows = [table] {
            int whole = 0;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                if (table->viewport()->rect().contains(
                        table->visualRect(table->model()->index(row, ActionGroup::Index))))
                    ++whole;
            return whole;
        };
        QVERIFY2(wholeRows() >= 6, qPrintable(QStringLiteral("%1 whole rows in %2")
                                                  .arg(wholeRows())
                                                  .arg(describe(table->viewport()))));
        emit w.arm().transferProgress(3, 70);
        settle();
        QVERIFY2(wholeRows() >= 6, qPrintable(QStringLiteral("%1 whole rows in %2, downloading")
                                                  .arg(wholeRows())
                                                  .arg(describe(table->viewport()))));
        verifyEveryControlInView(w);
        w.document().markSaved();
        QVERIFY(w.close());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QVERIFY(showFitted(w, area));
    QVERIFY(control<QTableView>(w, "actionList")->isVisible());
    QCOMPARE(control<QTabBar>(w, "viewTabs")->currentIndex(), 1);
}

void TestWindowLayout::enlarge_viewFillsTheContent_andBack_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("view in the left column") << QRect(0, 0, 1600, 1000);
    QTest::newRow("view behind a tab") << QRect(0, 0, 1366, 768);
}

// The view's enlarge button gives the view the whole content, and pressed again the window is
// as it was; the next start is enlarged as the user left it.
void TestWindowLayout::enlarge_viewFillsTheContent_andBack() {
    QFETCH(QRect, area);
    QTemporaryDir settings;
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        QVERIFY(showFitted(w, area));
        auto *view = control<QWidget>(w, "workspaceView");
        auto *enlarge = control<QAbstractButton>(w, "viewEnlargeBtn");
        const Place place = placeOfView(w);
        const QRect before = inWindow(view);
        const QWidget *viewport = control<QScrollArea>(w, "contentArea")->viewport();

        click(enlarge);
        settle();
        QVERIFY(view->isVisible());
        QVERIFY(enlarge->isChecked());
        for (const char *other :
             {"controlWidget", "nozzleWidget", "actionEditor", "downloadwidget"})
            QVERIFY2(!control<QWidget>(w, other)->isVisible(), other);
        QVERIFY(control<QWidget>(w, "viewPlayBtn")->isVisible());
        QVERIFY2(view->width() > viewport->width() * 9 / 10 &&
                     view->height() > viewport->height() * 8 / 10,
                 qPrintable(describe(view)));

        click(enlarge);
        settle();
        QVERIFY(!enlarge->isChecked());
        QCOMPARE(placeOfView(w), place);
        QCOMPARE(inWindow(view), before);
        verifyEveryControlInView(w);
        click(enlarge);
        QVERIFY(w.close());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QVERIFY(showFitted(w, area));
    QVERIFY(control<QAbstractButton>(w, "viewEnlargeBtn")->isChecked());
    QVERIFY(!control<QWidget>(w, "controlWidget")->isVisible());
}

void TestWindowLayout::tabOrder_walksPanelsInReadingOrder_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("console");
    QTest::addColumn<QStringList>("panels");
    QTest::newRow("view in the left column")
        << QRect(0, 0, 1600, 1000) << false
        << QStringList{"tiltewidget",      "workspacePanel", "controlWidget",
                       "nozzleWidget",     "actionEditor",   "runonlinewidget",
                       "actionfilewidget", "downloadwidget", "transferPanel"};
    QTest::newRow("view behind a tab")
        << QRect(0, 0, 1366, 768) << false
        << QStringList{"tiltewidget",  "controlWidget",   "nozzleWidget",     "transferPanel",
                       "actionEditor", "runonlinewidget", "actionfilewidget", "downloadwidget"};
    QTest::newRow("console closing the left column")
        << QRect(0, 0, 1600, 1000) << true
        << QStringList{"tiltewidget",     "controlWidget",    "nozzleWidget",
                       "transferPanel",   "consolePanel",     "actionEditor",
                       "runonlinewidget", "actionfilewidget", "downloadwidget"};
    QTest::newRow("console sharing the left column")
        << QRect(0, 0, 1366, 768) << true
        << QStringList{"tiltewidget",  "consoleTabs",     "transferPanel",    "consolePanel",
                       "actionEditor", "runonlinewidget", "actionfilewidget", "downloadwidget"};
}

// From the title bar's first button, Tab meets the panels in the order a reader does: the
// title bar, the left column top to bottom, then the right one; every panel in one run.
void TestWindowLayout::tabOrder_walksPanelsInReadingOrder() {
    QFETCH(QRect, area);
    QFETCH(bool, console);
    QFETCH(QStringList, panels);
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(showFitted(w, area));
    if (console) click(control<QAbstractButton>(w, "consoleToggle"));
    emit w.arm().transferProgress(3, 70); // its Cancel takes the focus too
    settle();
    QWidget *first = control<QWidget>(w, "logoBtn");
    QStringList met;
    QWidget *widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&w)) {
            const QString panel = panelOf(w, widget);
            if (met.isEmpty() || met.last() != panel) met.append(panel);
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    QVERIFY2(met == panels, qPrintable(met.join(QLatin1Char(' '))));
}

void TestWindowLayout::screenWidth_scrollBarTakesRoomOnlyWhenScrolling_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // The screen is a little narrower than the content as drawn plus a scroll bar.
    QTest::newRow("high enough: as drawn") << 1080 << false;
    QTest::newRow("too low: narrower, nothing scrolls sideways") << 560 << true;
}

// Only content that scrolls loses a scroll bar's width: where the bar shows, the content
// narrows rather than scroll sideways; where it does not, nothing narrows.
void TestWindowLayout::screenWidth_scrollBarTakesRoomOnlyWhenScrolling() {
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *area = control<QScrollArea>(w, "contentArea");
    auto *columns = control<QWidget>(w, "columnsWidget");
    const QMargins built = columns->layout()->contentsMargins();
    const int bar = area->verticalScrollBar()->sizeHint().width();
    QVERIFY(bar > 2);
    const int width = w.width() - area->maximumViewportSize().width() +
                      columns->minimumSizeHint().width() + bar / 2;
    fitTo(w, QRect(0, 0, width, height));
    QCOMPARE(w.width(), width);

    QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QMargins margins = columns->layout()->contentsMargins();
    if (scrolls) {
        QVERIFY(margins.left() < built.left());
    } else {
        QCOMPARE(margins.left(), built.left());
        QCOMPARE(margins.right(), built.right());
    }
}

// Below every size the window was made for, scrolling is the last resort: still every
// control can be brought into view.
void TestWindowLayout::tinyScreen_everyControlScrollsIntoView() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect area(0, 0, 800, 600);
    fitTo(w, area);
    QVERIFY(area.contains(w.frameGeometry()));
    auto *content = control<QScrollArea>(w, "contentArea");
    QVERIFY(content->verticalScrollBar()->isVisible());
    const QRect visible = inWindow(content->viewport());
    for (QWidget *widget : controls(w)) {
        if (!content->viewport()->isAncestorOf(widget)) {
            QVERIFY2(w.rect().contains(inWindow(widget)), qPrintable(describe(widget)));
            continue;
        }
        content->ensureWidgetVisible(widget, 0, 0);
        QVERIFY2(visible.contains(inWindow(widget)), qPrintable(describe(widget)));
    }
}

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
