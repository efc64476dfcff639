// The window as a whole without an arm: start state and language, refusals without a port,
// the frame (maximise, drag, close), the fit to small screens and the save reminder.
#include "Controls.h"
#include "WindowHarness.h"

#include "ComboBox.h"
#include "ContentFit.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "Controls.h"
#include "ImagButton.h"
#include "JogController.h"
#include "SwitchButton.h"
#include "WorkspaceView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {
// Lets the layouts and the platform window catch up with a change of size: no sleeping, only
// the events already posted.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window fitted to a screen's free area, as the screen's signal does it.
void fitTo(MainWindow &w, const QRect &area) {
    emit w.windowHandle()->screen()->availableGeometryChanged(area);
    settle();
}

// Everything a person clicks, types into or drags; the pad counts as one control (its buttons
// overlap on purpose, their masks decide).
QList<QWidget *> controls(MainWindow &w) {
    QList<QWidget *> found;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != &w) continue;
        if (qobject_cast<QScrollBar *>(widget) || qobject_cast<ControlButton *>(widget)) continue;
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QSlider *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QTableView *>(widget) || qobject_cast<SwitchButton *>(widget) ||
            qobject_cast<ControlView *>(widget))
            found.append(widget);
    }
    return found;
}

QRect inWindow(const QWidget *widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QString describe(const QWidget *widget) {
    const QRect r = inWindow(widget);
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(widget->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void startLanguage_data();
    void startLanguage();
    void startState();
    void languageSwitch_relabelsStandingTexts();
    void languageSwitch_suctionTextFollowsState();
    void missingEnglishTable_leavesTextsBlank();
    void commandWithoutPort_showsConnectFirst_data();
    void commandWithoutPort_showsConnectFirst();
    void maximiseButton_fillsFreeAreaAndRestores_data();
    void maximiseButton_fillsFreeAreaAndRestores();
    void drag_movesWithLeftButtonOnly();
    void drag_fromPanelBehindScrollingContent();
    void smallScreen_everyControlInView_data();
    void smallScreen_everyControlInView();
    void lowScreen_tableKeepsSixRows_data();
    void lowScreen_tableKeepsSixRows();
    void screenHeight_picturesGiveWayFirst_data();
    void screenHeight_picturesGiveWayFirst();
    void screenWidth_scrollBarTakesRoomOnlyWhenScrolling_data();
    void screenWidth_scrollBarTakesRoomOnlyWhenScrolling();
    void tinyScreen_everyControlScrollsIntoView();
    void workspaceView_followsTableBothWays();
    void table_flagsTooFastRows();
    void closeButton_endsAtOnce();
    void closeDuringPressCheck_endsAtOnce();
    void stuckWorker_stopFailsAtDeadline();
    void saveReminder_showsAfterUnsavedTime();
};

void TestMainWindow::startLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("lan");
    QTest::addColumn<int>("boxIndex");
    QTest::addColumn<QString>("centre");
    QTest::newRow("simplified chinese")
        << QLocale(QLocale::Chinese, QLocale::China) << "cn" << 0 << "复位";
    QTest::newRow("traditional chinese")
        << QLocale(QLocale::Chinese, QLocale::Taiwan) << "cn" << 0 << "复位";
    QTest::newRow("english") << QLocale(QLocale::English, QLocale::UnitedStates) << "en" << 1
                             << "Reset";
    QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << "en" << 1 << "Reset";
}

void TestMainWindow::startLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, lan);
    QFETCH(int, boxIndex);
    QFETCH(QString, centre);
    QLocale::setDefault(locale);
    WindowHarness h;
    MainWindow &w = *h.window;
    QCOMPARE(w.language(), lan);
    QCOMPARE(control<QComboBox>(w, "lanCombox")->currentIndex(), boxIndex);
    QCOMPARE(control<ControlView>(w, "controlView")->centerBtn->text(), centre);
    if (lan == QLatin1String("cn")) {
        // The texts built into the layout stay until the user switches.
        QCOMPARE(control<QLabel>(w, "controlLabel")->text(), QStringLiteral("末端坐标控制"));
        QCOMPARE(control<ImagButton>(w, "manualBtn")->labelText(), QStringLiteral("手掰编程"));
        QCOMPARE(
            control<QTableView>(w, "actionList")->model()->headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("运行时间(ms)"));
    } else {
        QCOMPARE(control<QLabel>(w, "controlLabel")->text(), h.text("xyz_control"));
        QCOMPARE(control<ImagButton>(w, "manualBtn")->labelText(), h.text("manual"));
        QCOMPARE(
            control<QTableView>(w, "actionList")->model()->headerData(2, Qt::Horizontal).toString(),
            h.text("duration_ms"));
        QVERIFY(!control<QLabel>(w, "controlLabel")->text().isEmpty());
    }
}

void TestMainWindow::startState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
    QCOMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-160mm"));
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:210mm"));
    QCOMPARE(w.jog().step(), 8);
    QVERIFY(!control<QPushButton>(w, "stepBtns3")->isEnabled());
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("0s"));
    QCOMPARE(control<QComboBox>(w, "actionCombox")->count(), 230);
    QCOMPARE(control<QComboBox>(w, "actionCombox")->currentText(), QStringLiteral("1"));
    QCOMPARE(control<ComboBox>(w, "comCombox")->count(), 0);
    QVERIFY(!control<QLabel>(w, "saveTipLabel")->isVisible());
    QCOMPARE(control<QTableView>(w, "actionList")->model()->columnCount(), 8);
    QVERIFY(!runsOnline(w.arm()));
    QVERIFY(!w.document().unsaved());
    // Tools and tests find the controls by their field names.
    for (const char *name : {"comCombox", "controlView", "zAddBtn", "nozzleSlider", "suckUpBtn",
                             "actionList", "actionTimeEdit", "downloadBtn", "runOnlineBtn",
                             "loopSwitch", "saveTipLabel", "stepBtns3", "recordBtn"})
        QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
}

namespace {
struct Standing {
    QString what;     // the key, or the control
    QString expected; // from the table
    QString shown;
};

// Every standing text the language switch sets, with what the table says it should be.
QList<Standing> standingTexts(MainWindow &w, const LanguageTool::Table &table) {
    const auto header = [&w](int column) {
        return control<QTableView>(w, "actionList")
            ->model()
            ->headerData(column, Qt::Horizontal)
            .toString();
    };
    QList<Standing> texts;
    const auto text = [&](const char *key, const QString &shown) {
        texts.append({QString::fromLatin1(key), table.value(QString::fromLatin1(key)), shown});
    };
    text("xyz_control", control<QLabel>(w, "controlLabel")->text());
    text("cur_pos", control<QLabel>(w, "valueLabel")->text());
    text("step", control<QLabel>(w, "stepLabel")->text());
    text("nozzle_control", control<QLabel>(w, "nozzleLabel")->text());
    text("turn_left", control<QLabel>(w, "leftLabel")->text());
    text("turn_right", control<QLabel>(w, "rightLabel")->text());
    text(w.arm().motion().suctionOn() ? "click_release" : "click_suck",
         control<QPushButton>(w, "suckUpBtn")->text());
    text("manual", control<ImagButton>(w, "manualBtn")->labelText());
    text("read_angle", control<ImagButton>(w, "readAngleBtn")->labelText());
    text(isRecording(w.arm()) ? "stop_record" : "record",
         control<ImagButton>(w, "recordBtn")->labelText());
    text("action_time", control<QLabel>(w, "actionTimeLabel")->text());
    text("total_duration", control<QLabel>(w, "totalTimeLabel1")->text());
    text("add_action", control<ImagButton>(w, "addActionBtn")->labelText());
    text("delete_action", control<ImagButton>(w, "deleteActionBtn")->labelText());
    text("update_action", control<ImagButton>(w, "updateActionBtn")->labelText());
    text("insert_action", control<ImagButton>(w, "insertActionBtn")->labelText());
    text("run_online", control<QLabel>(w, "runOnlineLabel")->text());
    text("loop", control<QLabel>(w, "loopLabel")->text());
    text("open_action", control<ImagButton>(w, "openFileBtn")->labelText());
    text("save_action", control<ImagButton>(w, "saveFileBtn")->labelText());
    text("integrate_action", control<ImagButton>(w, "integFileBtn")->labelText());
    text("action_group", control<QLabel>(w, "actionLabel")->text());
    text("download", control<ImagButton>(w, "downloadBtn")->labelText());
    text("single_erase", control<ImagButton>(w, "eraseSingleBtn")->labelText());
    text("all_erase", control<ImagButton>(w, "eraseAllBtn")->labelText());
    text("run_action", control<ImagButton>(w, "runBtn")->labelText());
    text("stop", control<ImagButton>(w, "stopBtn")->labelText());
    text("save_file_tips", control<QLabel>(w, "saveTipLabel")->text());
    text("duration_ms", header(2));
    text("nozzle_angle", header(6));
    text("nozzle_status", header(7));

    // The tooltips that name the keys.
    const auto tip = [&](QWidget *control, const char *form, const QString &keyName) {
        texts.append({control->objectName(),
                      LanguageTool::fill(table.value(QString::fromLatin1(form)), keyName),
                      control->toolTip()});
    };
    const auto name = [&](const char *key) { return table.value(QString::fromLatin1(key)); };
    tip(control<ControlView>(w, "controlView")->upBtn, "key_tip_hold", name("key_up"));
    tip(control<ControlView>(w, "controlView")->downBtn, "key_tip_hold", name("key_down"));
    tip(control<ControlView>(w, "controlView")->leftBtn, "key_tip_hold", name("key_left"));
    tip(control<ControlView>(w, "controlView")->rightBtn, "key_tip_hold", name("key_right"));
    tip(control<QPushButton>(w, "zAddBtn"), "key_tip_hold", name("key_page_up"));
    tip(control<QPushButton>(w, "zMinusBtn"), "key_tip_hold", name("key_page_down"));
    tip(control<ControlView>(w, "controlView")->centerBtn, "key_tip", name("key_home"));
    for (int position = 0; position < 5; ++position)
        tip(control<QPushButton>(w, qPrintable(QStringLiteral("stepBtns%1").arg(position))),
            "key_tip", QString::number(position + 1));
    return texts;
}

// Fails naming the first standing text that is not the table's.
void compareStandingTexts(MainWindow &w, const LanguageTool::Table &table) {
    for (const Standing &text : standingTexts(w, table)) {
        QVERIFY2(!text.expected.isEmpty(), qPrintable(text.what));
        QVERIFY2(text.shown == text.expected,
                 qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"")
                                .arg(text.what, text.shown, text.expected)));
    }
}
} // namespace

void TestMainWindow::languageSwitch_relabelsStandingTexts() {
    WindowHarness h;
    MainWindow &w = *h.window;
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(0);
    QCOMPARE(w.language(), QStringLiteral("cn"));
    compareStandingTexts(w, LanguageTool::cnList);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(control<ControlView>(w, "controlView")->centerBtn->text(), QStringLiteral("复位"));

    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1);
    compareStandingTexts(w, LanguageTool::enList);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(control<ControlView>(w, "controlView")->centerBtn->text(), QStringLiteral("Reset"));

    // Picking the language already shown relabels nothing.
    control<QLabel>(w, "controlLabel")->setText(QStringLiteral("untouched"));
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1);
    QCOMPARE(control<QLabel>(w, "controlLabel")->text(), QStringLiteral("untouched"));
}

void TestMainWindow::languageSwitch_suctionTextFollowsState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    auto *suction = control<QPushButton>(w, "suckUpBtn");
    auto *languages = control<QComboBox>(w, "lanCombox");
    setNozzle(w, 0, true); // as a row's marker click with suction on leaves it
    languages->setCurrentIndex(0);
    QCOMPARE(suction->text(), LanguageTool::cnList.value(QStringLiteral("click_release")));
    languages->setCurrentIndex(1);
    QCOMPARE(suction->text(), LanguageTool::enList.value(QStringLiteral("click_release")));
    setNozzle(w, 0, false);
    languages->setCurrentIndex(0);
    QCOMPARE(suction->text(), LanguageTool::cnList.value(QStringLiteral("click_suck")));
}

void TestMainWindow::missingEnglishTable_leavesTextsBlank() {
    const LanguageTool::Table saved = LanguageTool::enList;
    LanguageTool::enList.clear();
    {
        WindowHarness h;
        MainWindow &w = *h.window;
        QCOMPARE(control<QLabel>(w, "controlLabel")->text(), QString());
        QCOMPARE(control<ImagButton>(w, "manualBtn")->labelText(), QString());
        QCOMPARE(control<ControlView>(w, "controlView")->centerBtn->text(), QString());
        QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
    }
    LanguageTool::enList = saved;
}

void TestMainWindow::commandWithoutPort_showsConnectFirst_data() {
    QTest::addColumn<QString>("button");
    for (const char *name :
         {"upBtn", "centerBtn", "zAddBtn", "zMinusBtn", "suckUpBtn", "manualBtn", "readAngleBtn",
          "downloadBtn", "eraseSingleBtn", "eraseAllBtn", "runBtn", "stopBtn", "runOnlineBtn"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::commandWithoutPort_showsConnectFirst() {
    QFETCH(QString, button);
    WindowHarness h;
    MainWindow &w = *h.window;
    control<ImagButton>(w, "addActionBtn")
        ->click(); // so commands that need rows get past that check
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *target = w.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    h.printed.clear();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QVERIFY(h.noticeShows(h.text("connect_first")));
    QCOMPARE(w.arm().worker().queued(), 0);
    QVERIFY(!w.arm().motion().suctionOn());
    QVERIFY(!runsOnline(w.arm()));
    QVERIFY(h.dialogs.questions.isEmpty());
}

void TestMainWindow::maximiseButton_fillsFreeAreaAndRestores_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("larger screen") << QRect(0, 0, 1920, 1040);
    // Smaller than the content needs: the maximised window still covers the area and no more.
    QTest::newRow("small screen, panel on top") << QRect(0, 32, 1024, 568);
}

void TestMainWindow::maximiseButton_fillsFreeAreaAndRestores() {
    QFETCH(QRect, area);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fitTo(w, area);
    const QRect normal = w.geometry();
    QTest::mouseClick(control<QPushButton>(w, "maxsizeBtn"), Qt::LeftButton);
    QTRY_COMPARE(w.frameGeometry(), area);
    QTest::mouseClick(control<QPushButton>(w, "maxsizeBtn"), Qt::LeftButton);
    QTRY_COMPARE(w.geometry(), normal);
}

void TestMainWindow::drag_movesWithLeftButtonOnly() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    QWidget *title = control<QWidget>(w, "tiltewidget");
    const QPoint grab = title->rect().center() + QPoint(0, 0);

    // Mouse moves with a held button go to the widget that took the press; the window
    // itself receives the press through the title bar.
    const QPoint inWindow = title->mapTo(&w, grab);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    };
    send(QEvent::MouseButtonPress, inWindow, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, inWindow + QPoint(40, 30), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, inWindow + QPoint(40, 30), Qt::RightButton, Qt::NoButton);
    QCOMPARE(w.pos(), start);

    send(QEvent::MouseButtonPress, inWindow, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, inWindow + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(40, 30));
    send(QEvent::MouseButtonRelease, inWindow + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = w.pos();
    send(QEvent::MouseMove, inWindow + QPoint(90, 90), Qt::NoButton, Qt::RightButton);
    QCOMPARE(w.pos(), dropped);
}

void TestMainWindow::closeButton_endsAtOnce() {
    WindowHarness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QTest::mouseClick(control<QPushButton>(*h.window, "closeBtn"), Qt::LeftButton);
    QVERIFY(!h.window->isVisible());
    QVERIFY(!!h.window->arm().stopping());
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::closeDuringPressCheck_endsAtOnce() {
    WindowHarness h;
    // A held jog button as the press handler leaves it (with a port open): its press is being
    // confirmed for 300 ms.
    h.window->jog().press(1);
    QTest::qWait(JogController::kPressConfirmMs / 3); // well inside the press check
    h.window->close();
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::stuckWorker_stopFailsAtDeadline() {
    QSemaphore entered;
    QSemaphore release;
    WindowHarness h;
    // A task held inside a call that ignores the stop signal.
    const auto unblock = qScopeGuard([&release] { release.release(); }); // also on failure
    h.window->arm().worker().put({ArmTask::Kind::Wake, [&] {
                                      entered.release();
                                      release.acquire();
                                  }});
    QVERIFY(entered.tryAcquire(1, 5000));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!h.window->stopBackgroundThreads(200));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    release.release();
    QVERIFY(h.window->stopBackgroundThreads(5000));
}

void TestMainWindow::drag_fromPanelBehindScrollingContent() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A bare spot of the jog panel, below its heading: the press travels up through the
    // scrolling content to the window, as the platform delivers it.
    const QPoint grab =
        control<QWidget>(w, "controlWidget")
            ->mapTo(&w, QPoint(12, control<QWidget>(w, "controlWidget")->height() - 6));
    QCOMPARE(w.childAt(grab), control<QWidget>(w, "controlWidget"));
    const QPoint start = w.pos();
    QWindow *window = w.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(window, grab + QPoint(40, 30));
    QTRY_COMPARE(w.pos(), start + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab);
}

void TestMainWindow::smallScreen_everyControlInView_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QRect>("area");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("1366x768 english") << english << QRect(0, 0, 1366, 768);
    QTest::newRow("1366x768 chinese") << chinese << QRect(0, 0, 1366, 768);
    QTest::newRow("1280x720 english") << english << QRect(0, 0, 1280, 720);
    QTest::newRow("1280x720 chinese") << chinese << QRect(0, 0, 1280, 720);
    QTest::newRow("1280x800 english") << english << QRect(0, 0, 1280, 800);
    QTest::newRow("second screen with a panel")
        << english << QRect(1920, 0, 1366, 768).adjusted(0, 0, 0, -40);
}

// On these screens nothing may need scrolling: every control lies whole inside the window and
// the visible part of the content, none covers another, and no text is cut.
void TestMainWindow::smallScreen_everyControlInView() {
    QFETCH(QLocale, locale);
    QFETCH(QRect, area);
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
    const QWidget *viewport = control<QScrollArea>(w, "contentArea")->viewport();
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

void TestMainWindow::lowScreen_tableKeepsSixRows_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QRect>("area");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("1280x720 english") << english << QRect(0, 0, 1280, 720);
    QTest::newRow("1280x720 chinese") << chinese << QRect(0, 0, 1280, 720);
    QTest::newRow("1366x768 english") << english << QRect(0, 0, 1366, 768);
}

// On a low screen the action table still shows six whole rows, and every button of the window
// can be reached: in view, or scrolled into view.
void TestMainWindow::lowScreen_tableKeepsSixRows() {
    QFETCH(QLocale, locale);
    QFETCH(QRect, area);
    QLocale::setDefault(locale);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fitTo(w, area);

    auto *add = control<QAbstractButton>(w, "addActionBtn");
    const int rows = 10;
    for (int i = 0; i < rows; ++i)
        click(add);
    settle();
    auto *table = control<QTableView>(w, "actionList");
    QCOMPARE(table->model()->rowCount(), rows);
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
    // Also while a download shows its progress and Cancel under the panels (as the arm
    // reports the pieces sent).
    emit w.arm().transferProgress(3, 70);
    settle();
    QVERIFY(control<QWidget>(w, "transferProgress")->isVisible());
    QVERIFY2(wholeRows() >= 6, qPrintable(QStringLiteral("%1 whole rows in %2, downloading")
                                              .arg(wholeRows())
                                              .arg(describe(table->viewport()))));

    auto *content = control<QScrollArea>(w, "contentArea");
    const QRect visible = inWindow(content->viewport());
    int buttons = 0;
    for (QAbstractButton *button : w.findChildren<QAbstractButton *>()) {
        // The pad's buttons overlap on purpose: the pad is reached as a whole, below.
        if (!button->isVisibleTo(&w) || table->isAncestorOf(button) ||
            qobject_cast<ControlButton *>(button))
            continue;
        ++buttons;
        if (!content->viewport()->isAncestorOf(button)) {
            QVERIFY2(w.rect().contains(inWindow(button)), qPrintable(describe(button)));
            continue;
        }
        content->ensureWidgetVisible(button, 0, 0);
        QVERIFY2(visible.contains(inWindow(button)), qPrintable(describe(button)));
    }
    QVERIFY(buttons > 25);
    auto *pad = control<ControlView>(w, "controlView");
    content->ensureWidgetVisible(pad, 0, 0);
    QVERIFY2(visible.contains(inWindow(pad)), qPrintable(describe(pad)));

    // Record Motion sits beside Teach by Hand here, and below it again on a large screen,
    // where the total is back in the editing panel.
    auto *teach = control<QWidget>(w, "manualBtn");
    auto *record = control<QWidget>(w, "recordBtn");
    auto *editing = control<QWidget>(w, "actionwiget");
    auto *total = control<QWidget>(w, "totaltimewidget");
    QCOMPARE(inWindow(record).y(), inWindow(teach).y());
    QVERIFY(!editing->isAncestorOf(total));
    fitTo(w, QRect(0, 0, 1920, 1080));
    QCOMPARE(inWindow(record).x(), inWindow(teach).x());
    QVERIFY(inWindow(record).y() > inWindow(teach).bottom());
    QVERIFY(editing->isAncestorOf(total));
    QVERIFY(total->isVisible());
}

void TestMainWindow::screenHeight_picturesGiveWayFirst_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QString>("pictures"); // "full", "smaller" or "hidden"
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("large screen") << QRect(0, 0, 1920, 1080) << "full" << false;
    QTest::newRow("900 high") << QRect(0, 0, 1600, 900) << "smaller" << false;
    QTest::newRow("768 high") << QRect(0, 0, 1366, 768) << "hidden" << false;
    QTest::newRow("600 high") << QRect(0, 0, 1366, 600) << "hidden" << true;
}

void TestMainWindow::screenHeight_picturesGiveWayFirst() {
    QFETCH(QRect, area);
    QFETCH(QString, pictures);
    QFETCH(bool, scrolls);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize natural = w.size(); // offscreen: no screen limits it
    fitTo(w, area);

    auto *view = w.findChild<QWidget *>(QStringLiteral("workspaceView"));
    auto *toggle = w.findChild<QAbstractButton *>(QStringLiteral("workspaceToggle"));
    QVERIFY(view && toggle);
    const int viewFull = 289;
    if (pictures == QLatin1String("full")) {
        // With room enough the window is exactly as it was drawn.
        QCOMPARE(w.size(), natural);
        QVERIFY(view->isVisible());
        QCOMPARE(view->height(), viewFull);
        QVERIFY(!control<ContentFit>(w, "contentFit")->isCompact());
    } else if (pictures == QLatin1String("smaller")) {
        QVERIFY(view->isVisible());
        QVERIFY(view->height() < viewFull);
        QVERIFY(view->height() >= qCeil(viewFull * ContentFit::kSmallestPictureShare));
    } else {
        QVERIFY(!view->isVisible());
    }
    // The toggle is there exactly when the view had to go.
    QCOMPARE(toggle->isVisible(), pictures == QLatin1String("hidden"));
    QCOMPARE(control<QScrollArea>(w, "contentArea")->verticalScrollBar()->isVisible(), scrolls);
    QVERIFY(!control<QScrollArea>(w, "contentArea")->horizontalScrollBar()->isVisible());
    if (toggle->isVisible()) {
        // Asked for, the hidden view comes back at its smallest; the content scrolls.
        click(toggle);
        QVERIFY(view->isVisible());
        QCOMPARE(view->height(), qCeil(viewFull * ContentFit::kSmallestPictureShare));
        QTRY_VERIFY(control<QScrollArea>(w, "contentArea")->verticalScrollBar()->isVisible());
        click(toggle);
        QVERIFY(!view->isVisible());
    }

    // Back on a large screen everything is as it was.
    fitTo(w, QRect(0, 0, 1920, 1080));
    QCOMPARE(w.size(), natural);
    QCOMPARE(view->height(), viewFull);
    QVERIFY(view->isVisible());
    QVERIFY(!toggle->isVisible());
    QVERIFY(!control<QScrollArea>(w, "contentArea")->verticalScrollBar()->isVisible());
}

void TestMainWindow::screenWidth_scrollBarTakesRoomOnlyWhenScrolling_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // The screen is a little wider than the content, by less than a scroll bar.
    QTest::newRow("high enough: as built") << 1080 << false;
    QTest::newRow("too low: compact, nothing scrolls sideways") << 600 << true;
}

// Only content that scrolls loses a scroll bar's width: where the bar shows, the content
// narrows rather than scroll sideways; where it does not, nothing narrows.
void TestMainWindow::screenWidth_scrollBarTakesRoomOnlyWhenScrolling() {
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *area = control<QScrollArea>(w, "contentArea");
    auto *content = control<QWidget>(w, "contentWidget");
    const QMargins built = content->layout()->contentsMargins();
    const int bar = area->verticalScrollBar()->sizeHint().width();
    QVERIFY(bar > 2);
    const int width = w.width() - area->maximumViewportSize().width() +
                      content->minimumSizeHint().width() + bar / 2;
    fitTo(w, QRect(0, 0, width, height));
    QCOMPARE(w.width(), width);

    QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QMargins margins = content->layout()->contentsMargins();
    if (scrolls) {
        QVERIFY(margins.left() < built.left());
    } else {
        QCOMPARE(margins.left(), built.left());
        QCOMPARE(margins.right(), built.right());
    }
}

// Below every size the window was made for, scrolling is the last resort: still every
// control can be brought into view.
void TestMainWindow::tinyScreen_everyControlScrollsIntoView() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect area(0, 0, 800, 600);
    fitTo(w, area);
    QVERIFY(area.contains(w.frameGeometry()));
    QVERIFY(control<QScrollArea>(w, "contentArea")->verticalScrollBar()->isVisible());
    auto *content = control<QScrollArea>(w, "contentArea");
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

void TestMainWindow::saveReminder_showsAfterUnsavedTime() {
    QTemporaryDir dir;
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    w.document().setSaveReminderMs(200);
    control<ImagButton>(w, "addActionBtn")->click();
    QVERIFY(w.document().unsaved());
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(w, "saveTipLabel")->isVisible(), 5000);

    h.dialogs.savePath = dir.filePath(QStringLiteral("group.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(!control<QLabel>(w, "saveTipLabel")->isVisible());
    QVERIFY(!w.document().unsaved());
}

namespace {
ActionRow rowAt(int x, int y, int z, int ms) {
    ActionInfo action;
    action.xValue = x;
    action.yValue = y;
    action.zValue = z;
    action.duration = ms;
    return ActionGroup::make(action);
}
} // namespace

void TestMainWindow::workspaceView_followsTableBothWays() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *view = w.findChild<WorkspaceView *>(QStringLiteral("workspaceView"));
    QVERIFY(view && view->isVisible());
    w.group().append(rowAt(0, -160, 210, 1000));
    w.group().append(rowAt(150, -220, 120, 2000));
    w.group().append(rowAt(-120, -250, 60, 2000));
    // Framed again for the new path: the points lie where the camera puts them now.
    QTRY_VERIFY(view->rowAt(view->projection().project({150, -220, 120})) == 1);

    // A click on a point picks its row as a click on the row in the table does.
    const QPointF point = view->projection().project({-120, -250, 60});
    QTest::mouseClick(view, Qt::LeftButton, {}, point.toPoint());
    QCOMPARE(currentRow(w), 2);
    QCOMPARE(w.group().markedRow(), 2);
    QCOMPARE(view->markedRow(), 2);
    QCOMPARE(view->selectedRow(), 2);

    // A row picked in the table is highlighted in the view.
    setCurrentCell(control<QTableView>(w, "actionList"), 0, ActionGroup::X);
    QCOMPARE(view->selectedRow(), 0);

    // An edit of a row moves its point.
    w.group().replace(1, rowAt(100, -200, 100, 2000));
    QCOMPARE(view->rowAt(view->projection().project({100, -200, 100})), 1);
}

void TestMainWindow::table_flagsTooFastRows() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.group().append(rowAt(0, -160, 210, 1000));
    w.group().append(rowAt(100, -160, 210, 0)); // a move in no time
    w.group().append(rowAt(100, -160, 210, 0)); // no move at all
    const auto warns = [&w](int row) {
        return w.group().index(row, ActionGroup::Time).data(ActionGroup::SpeedWarningRole).toBool();
    };
    QVERIFY(!warns(0));
    QVERIFY(warns(1));
    QVERIFY(!warns(2));
    // The row before changes: the flag of the row after follows, and the table hears of it.
    QSignalSpy changed(&w.group(), &ActionGroup::dataChanged);
    w.group().replace(0, rowAt(100, -160, 210, 1000));
    QVERIFY(!warns(1));
    QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant> &args) {
        return args.at(0).toModelIndex().row() <= 1 && args.at(1).toModelIndex().row() >= 1;
    }));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
