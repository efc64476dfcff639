// The window as a whole without an arm: start state and language, refusals without a port,
// the frame (maximise, drag, close) and the save reminder.
#include "WindowHarness.h"

#include "ComboBox.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "ImagButton.h"
#include "TaskCodes.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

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
    void maximiseButton_togglesAndRestores();
    void drag_movesWithLeftButtonOnly();
    void closeButton_endsAtOnce();
    void closeDuringPressCheck_endsAtOnce();
    void stuckWorker_stopFailsAtDeadline();
    void saveReminder_showsAfterUnsavedTicks();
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
    QCOMPARE(w.lanCombox->currentIndex(), boxIndex);
    QCOMPARE(w.controlView->centerBtn->text(), centre);
    if (lan == QLatin1String("cn")) {
        // The texts built into the layout stay until the user switches.
        QCOMPARE(w.controlLabel->text(), QStringLiteral("末端坐标控制"));
        QCOMPARE(w.manualBtn->labelText(), QStringLiteral("手掰编程"));
        QCOMPARE(w.actionList->horizontalHeaderItem(2)->text(), QStringLiteral("运行时间(ms)"));
    } else {
        QCOMPARE(w.controlLabel->text(), h.text("xyz_control"));
        QCOMPARE(w.manualBtn->labelText(), h.text("manual"));
        QCOMPARE(w.actionList->horizontalHeaderItem(2)->text(), h.text("duration_ms"));
        QVERIFY(!w.controlLabel->text().isEmpty());
    }
}

void TestMainWindow::startState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    QCOMPARE(w.xValueLabel->text(), QStringLiteral("X:0mm"));
    QCOMPARE(w.yValueLabel->text(), QStringLiteral("Y:-160mm"));
    QCOMPARE(w.zValueLabel->text(), QStringLiteral("Z:210mm"));
    QCOMPARE(w.stepValue, 8);
    QVERIFY(!w.stepBtns.at(3)->isEnabled());
    QCOMPARE(w.totalTimeLabel->text(), QStringLiteral("0s"));
    QCOMPARE(w.actionCombox->count(), 230);
    QCOMPARE(w.actionCombox->currentText(), QStringLiteral("1"));
    QCOMPARE(w.comCombox->count(), 0);
    QVERIFY(!w.saveTipLabel->isVisible());
    QCOMPARE(w.actionList->columnCount(), 8);
    QVERIFY(!w.runningOnline.load());
    QVERIFY(!w.needSave.load());
    // Tools and tests find the controls by their field names.
    for (const char *name : {"comCombox", "controlView", "zAddBtn", "nozzleSlider", "suckUpBtn",
                             "actionList", "actionTimeEdit", "downloadBtn", "runOnlineBtn",
                             "loopSwitch", "saveTipLabel", "stepBtns3"})
        QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
}

void TestMainWindow::languageSwitch_relabelsStandingTexts() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.lanCombox->setCurrentIndex(0);
    QCOMPARE(w.language(), QStringLiteral("cn"));
    QCOMPARE(w.controlLabel->text(), LanguageTool::cnList.value(QStringLiteral("xyz_control")));
    QCOMPARE(w.stopBtn->labelText(), LanguageTool::cnList.value(QStringLiteral("stop")));
    QCOMPARE(w.actionList->horizontalHeaderItem(7)->text(),
             LanguageTool::cnList.value(QStringLiteral("nozzle_status")));
    QCOMPARE(w.controlView->centerBtn->text(), QStringLiteral("复位"));

    w.lanCombox->setCurrentIndex(1);
    QCOMPARE(w.controlLabel->text(), LanguageTool::enList.value(QStringLiteral("xyz_control")));
    QCOMPARE(w.controlView->centerBtn->text(), QStringLiteral("Reset"));

    // Picking the language already shown relabels nothing.
    w.controlLabel->setText(QStringLiteral("untouched"));
    w.lanCombox->setCurrentIndex(1);
    QCOMPARE(w.controlLabel->text(), QStringLiteral("untouched"));
}

void TestMainWindow::languageSwitch_suctionTextFollowsState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.setSuckStatus(1);
    QCOMPARE(w.suckUpBtn->text(), h.text("click_release"));
    w.lanCombox->setCurrentIndex(0);
    QCOMPARE(w.suckUpBtn->text(), LanguageTool::cnList.value(QStringLiteral("click_release")));
    w.setSuckStatus(0);
    QCOMPARE(w.suckUpBtn->text(), LanguageTool::cnList.value(QStringLiteral("click_suck")));
}

void TestMainWindow::missingEnglishTable_leavesTextsBlank() {
    const LanguageTool::Table saved = LanguageTool::enList;
    LanguageTool::enList.clear();
    {
        WindowHarness h;
        MainWindow &w = *h.window;
        QCOMPARE(w.controlLabel->text(), QString());
        QCOMPARE(w.manualBtn->labelText(), QString());
        QCOMPARE(w.controlView->centerBtn->text(), QStringLiteral("Reset"));
        QCOMPARE(w.xValueLabel->text(), QStringLiteral("X:0mm"));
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
    w.addAction(); // so commands that need rows get past that check
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *target = w.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    h.printed.clear();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QVERIFY(h.noticeShows(h.text("connect_first")));
    QCOMPARE(w.taskQueue.size(), 0);
    QCOMPARE(w.suck, 0);
    QVERIFY(!w.runningOnline.load());
    QVERIFY(h.dialogs.questions.isEmpty());
}

void TestMainWindow::maximiseButton_togglesAndRestores() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect normal = w.geometry();
    QTest::mouseClick(w.maxsizeBtn, Qt::LeftButton);
    QVERIFY(w.isMaximized);
    QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
    QTest::mouseClick(w.maxsizeBtn, Qt::LeftButton);
    QVERIFY(!w.isMaximized);
    QTRY_VERIFY(!(w.windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(w.geometry().size(), normal.size());
}

void TestMainWindow::drag_movesWithLeftButtonOnly() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    QWidget *title = w.titleWidget;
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
    QTest::mouseClick(h.window->closeBtn, Qt::LeftButton);
    QVERIFY(!h.window->isVisible());
    QVERIFY(!h.window->running.load());
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::closeDuringPressCheck_endsAtOnce() {
    WindowHarness h;
    h.window->handleControlPressed(1);     // the tick now confirms the press for 300 ms
    QTest::qWait(2 * MainWindow::kTickMs); // let a tick run enter its press check
    h.window->close();
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::stuckWorker_stopFailsAtDeadline() {
    QSemaphore entered;
    QSemaphore release;
    WindowHarness h;
    // The worker prints why a task failed; held in that print, it is inside a call that
    // ignores the stop signal.
    Console::setSink([&](const QString &line) {
        if (!line.startsWith(QLatin1String("task "))) return;
        entered.release();
        release.acquire();
    });
    const auto unblock = qScopeGuard([&release] { release.release(); }); // also on failure
    h.window->taskQueue.put(TaskCodes::READ_ANGLE); // fails at once: no port is open
    QVERIFY(entered.tryAcquire(1, 5000));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!h.window->stopBackgroundThreads(200));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    release.release();
    QVERIFY(h.window->stopBackgroundThreads(5000));
}

void TestMainWindow::saveReminder_showsAfterUnsavedTicks() {
    QTemporaryDir dir;
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    w.saveReminderTicks = 4;
    w.addAction();
    QVERIFY(w.needSave.load());
    QTRY_VERIFY_WITH_TIMEOUT(w.saveTipLabel->isVisible(), 5000);

    h.dialogs.savePath = dir.filePath(QStringLiteral("group.rob"));
    w.saveFileClick();
    QVERIFY(!w.saveTipLabel->isVisible());
    QVERIFY(!w.needSave.load());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
