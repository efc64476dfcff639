// The window as a whole without an arm: start state, language and the names a screen reader
// says, refusals without a port, the frame (maximise, drag, close) and the save reminder.
#include "Controls.h"
#include "WindowHarness.h"
#include "WindowLayout.h"

#include "ComboBox.h"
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
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

using namespace WindowLayout;

// Qt Test runs each private slot as a test, with init before and cleanup after every one, and each
// slot ending in _data feeds its rows to the test of the same name, one run per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The tests compare shown texts with LanguageTool::cnList and enList and build expected
    // strings through h.text, so the tables are loaded once before any window is made.
    void initTestCase() { LanguageTool::loadAll(); }
    // Every test starts from US English, so a window built without a locale of its own starts in
    // English; startLanguage sets another locale for each of its rows.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Puts the default locale back to the system's so no test's locale reaches the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void startLanguage_data();
    void startLanguage();
    void startState();
    void languageSwitch_relabelsStandingTexts();
    void languageSwitch_suctionTextFollowsState();
    void languageSwitch_relabelsDemoEntry();
    void nozzleSlider_wheelTurnsItOnlyWithFocus();
    void languageSwitch_renamesEveryControl_data();
    void languageSwitch_renamesEveryControl();
    void missingEnglishTable_leavesTextsBlank();
    void commandWithoutPort_showsConnectFirst_data();
    void commandWithoutPort_showsConnectFirst();
    void maximiseButton_fillsFreeAreaAndRestores_data();
    void maximiseButton_fillsFreeAreaAndRestores();
    void drag_movesWithLeftButtonOnly();
    void drag_fromPanelBehindScrollingContent();
    void workspaceView_followsTableBothWays();
    void table_flagsTooFastRows();
    void closeButton_endsAtOnce();
    void closeDuringPressCheck_endsAtOnce();
    void stuckWorker_stopFailsAtDeadline();
    void saveReminder_showsAfterUnsavedTime();
};

// Each row maps a system locale to the expected language code, language box index and centre
// button text: both Chinese locales give "cn" at index 0, while English and German both give "en"
// at index 1, German having no table of its own.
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
    // The locale is set before the harness builds the window, because the start language under
    // test is the one the window picks while it is built.
    QLocale::setDefault(locale);
    WindowHarness h;
    MainWindow &w = *h.window;
    QCOMPARE(w.language().code(), lan);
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
        // An English start fills the labels from the English table, so they are compared with
        // h.text rather than with fixed strings.
        QCOMPARE(control<QLabel>(w, "controlLabel")->text(), h.text("xyz_control"));
        QCOMPARE(control<ImagButton>(w, "manualBtn")->labelText(), h.text("manual"));
        QCOMPARE(
            control<QTableView>(w, "actionList")->model()->headerData(2, Qt::Horizontal).toString(),
            h.text("duration_ms"));
        // Comparing two empty strings would pass, so this makes sure the English lookup gave a
        // real text.
        QVERIFY(!control<QLabel>(w, "controlLabel")->text().isEmpty());
    }
}

// Checks the window straight after it is built, without showing it and with no arm connected.
void TestMainWindow::startState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    // The coordinate labels show the working position in the form "X:<n>mm"; at the start it is 0,
    // -160, 210.
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
    QCOMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-160mm"));
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:210mm"));
    QCOMPARE(w.jog().step(), 8);
    QVERIFY(!control<QPushButton>(w, "stepBtns3")->isEnabled());
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("0s"));
    QCOMPARE(control<QComboBox>(w, "actionCombox")->count(), 230);
    QCOMPARE(control<QComboBox>(w, "actionCombox")->currentText(), QStringLiteral("1"));
    // The port list starts empty; languageSwitch_relabelsDemoEntry shows that a press on the box
    // fills it.
    QCOMPARE(control<ComboBox>(w, "comCombox")->count(), 0);
    QVERIFY(!control<QLabel>(w, "saveTipLabel")->isVisible());
    // Later tests read the headers of columns 2, 6 and 7 of this model.
    QCOMPARE(control<QTableView>(w, "actionList")->model()->columnCount(), 8);
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Disconnected);
    QVERIFY(!w.document().unsaved());
    // Tools and tests find the controls by their field names.
    for (const char *name : {"comCombox", "controlView", "zAddBtn", "nozzleSlider", "suckUpBtn",
                             "actionList", "actionTimeEdit", "downloadBtn", "runOnlineBtn",
                             "loopSwitch", "saveTipLabel", "stepBtns3", "recordBtn"})
        QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
}

namespace {
// One compared text: what names it in a failure message, expected comes from the language table
// and shown is what the control displays.
struct Standing {
    QString what;     // the key, or the control
    QString expected; // from the table
    QString shown;
};

// Every standing text the language switch sets, with what the table says it should be.
QList<Standing> standingTexts(MainWindow &w, const LanguageTool::Table &table) {
    // Reads a column header from the action table's model, where header texts are set along with
    // the labels.
    const auto header = [&w](int column) {
        return control<QTableView>(w, "actionList")
            ->model()
            ->headerData(column, Qt::Horizontal)
            .toString();
    };
    QList<Standing> texts;
    // Records a key together with the table's value for it and the text shown, so that a missing
    // key shows up as an empty expected value.
    const auto text = [&](const char *key, const QString &shown) {
        texts.append({QString::fromLatin1(key), table.value(QString::fromLatin1(key)), shown});
    };
    text("xyz_control", control<QLabel>(w, "controlLabel")->text());
    text("cur_pos", control<QLabel>(w, "valueLabel")->text());
    text("step", control<QLabel>(w, "stepLabel")->text());
    text("nozzle_control", control<QLabel>(w, "nozzleLabel")->text());
    text("turn_left", control<QLabel>(w, "leftLabel")->text());
    text("turn_right", control<QLabel>(w, "rightLabel")->text());
    // The key depends on the window's state, suction on giving click_release and off giving
    // click_suck, so the comparison holds in either state.
    text(w.arm().motion().suctionOn() ? "click_release" : "click_suck",
         control<QPushButton>(w, "suckUpBtn")->text());
    text("manual", control<ImagButton>(w, "manualBtn")->labelText());
    text("read_angle", control<ImagButton>(w, "readAngleBtn")->labelText());
    // The record button's label follows the arm's mode in the same way: stop_record while
    // recording, otherwise record.
    text(w.arm().mode() == ArmModes::Mode::Recording ? "stop_record" : "record",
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
    // The step buttons stepBtns0 to stepBtns4 name the keys "1" to "5": position 2 is stepBtns2
    // with key "3", the key that tst_keyboard_jog expects to report "step 2".
    for (int position = 0; position < 5; ++position)
        tip(control<QPushButton>(w, qPrintable(QStringLiteral("stepBtns%1").arg(position))),
            "key_tip", QString::number(position + 1));
    return texts;
}

// Fails naming the first standing text that is not the table's.
void compareStandingTexts(MainWindow &w, const LanguageTool::Table &table) {
    // A QVERIFY2 that fails here returns only from this helper, so every caller checks
    // QTest::currentTestFailed before going on.
    for (const Standing &text : standingTexts(w, table)) {
        QVERIFY2(!text.expected.isEmpty(), qPrintable(text.what));
        QVERIFY2(text.shown == text.expected,
                 qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"")
                                .arg(text.what, text.shown, text.expected)));
    }
}
} // namespace

// Index 0 of the language box is Chinese and index 1 English; the test relabels both ways and
// checks each against its own table.
void TestMainWindow::languageSwitch_relabelsStandingTexts() {
    WindowHarness h;
    MainWindow &w = *h.window;
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(0);
    QCOMPARE(w.language().code(), QStringLiteral("cn"));
    compareStandingTexts(w, LanguageTool::cnList);
    // Stops the test when the helper has already recorded a failure, so that later checks do not
    // pile on further messages.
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

// fitTo sizes the window to each area; the two sizes give layouts that show different sets of
// controls.
void TestMainWindow::languageSwitch_renamesEveryControl_data() {
    QTest::addColumn<QRect>("area");
    // Where the view shares the table's place, its tabs and the other page show instead.
    QTest::newRow("view in the left column") << QRect(0, 0, 1920, 1080);
    QTest::newRow("view behind a tab") << QRect(0, 0, 1366, 768);
}

namespace {
// True when any UTF-16 unit is at or above U+3400, where the CJK ideographs begin; every surrogate
// unit is above it as well, so any character outside the Basic Multilingual Plane also counts.
bool hasChinese(const QString &text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3400; });
}

// The name a screen reader says for each control shown, by the control.
QHash<QWidget *, QString> spokenNames(const MainWindow &w) {
    // Keyed by widget, so each failure can name its control through describe.
    QHash<QWidget *, QString> names;
    for (QWidget *widget : controls(w))
        names.insert(widget, widget->accessibleName());
    return names;
}
} // namespace

// Every control a person uses has a name a screen reader says, in the language shown, and each
// switch gives every one its name in the other language.
void TestMainWindow::languageSwitch_renamesEveryControl() {
    QFETCH(QRect, area);
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window is fitted before the names are read, because the area decides which controls are
    // shown and so which ones controls(w) returns.
    fitTo(w, area);
    auto *languages = control<QComboBox>(w, "lanCombox");
    // Asking for more than 30 names keeps a short or empty list from passing; each name must be
    // non-blank and must contain Chinese exactly when Chinese is shown.
    const auto check = [&w](const QHash<QWidget *, QString> &names, bool chinese) {
        QVERIFY(names.size() > 30);
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            const QString what = describe(it.key()) + QStringLiteral(" named \"%1\"").arg(*it);
            QVERIFY2(!it->trimmed().isEmpty(), qPrintable(what));
            QVERIFY2(hasChinese(*it) == chinese, qPrintable(what));
        }
    };
    // Chinese, then English, then Chinese again checks both directions and that a second switch
    // renames every control once more.
    languages->setCurrentIndex(0);
    check(spokenNames(w), true);
    // A failed QVERIFY2 inside the lambda returns only from the lambda, so the test checks for a
    // failure itself.
    if (QTest::currentTestFailed()) return;
    languages->setCurrentIndex(1);
    check(spokenNames(w), false);
    if (QTest::currentTestFailed()) return;
    languages->setCurrentIndex(0);
    check(spokenNames(w), true);
}

void TestMainWindow::languageSwitch_suctionTextFollowsState() {
    WindowHarness h;
    MainWindow &w = *h.window;
    auto *suction = control<QPushButton>(w, "suckUpBtn");
    auto *languages = control<QComboBox>(w, "lanCombox");
    setNozzle(w, 0, true); // as a row's marker click with suction on leaves it
    // The suction button's text follows both the suction state and the language: on gives
    // click_release in each table, and off gives click_suck.
    languages->setCurrentIndex(0);
    QCOMPARE(suction->text(), LanguageTool::cnList.value(QStringLiteral("click_release")));
    languages->setCurrentIndex(1);
    QCOMPARE(suction->text(), LanguageTool::enList.value(QStringLiteral("click_release")));
    setNozzle(w, 0, false);
    languages->setCurrentIndex(0);
    QCOMPARE(suction->text(), LanguageTool::cnList.value(QStringLiteral("click_suck")));
}

// The port list's demo entry is picked by its text: after a switch it is in the new language,
// and picking it still starts the demo arm.
void TestMainWindow::languageSwitch_relabelsDemoEntry() {
    WindowHarness h;
    MainWindow &w = *h.window;
    auto *ports = control<ComboBox>(w, "comCombox");
    emit ports->clicked(); // a press on the box fills its list
    // The entry is found by its English text because init starts every window in English.
    const int demo = ports->findText(LanguageTool::enList.value(QStringLiteral("demo_arm")));
    QVERIFY2(demo >= 0, "the demo arm is offered");
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(0);
    // The same index now holds the Chinese text, so the entry is relabelled where it stands rather
    // than added again somewhere else.
    QCOMPARE(ports->itemText(demo), LanguageTool::cnList.value(QStringLiteral("demo_arm")));
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1);
    QCOMPARE(ports->itemText(demo), LanguageTool::enList.value(QStringLiteral("demo_arm")));
}

namespace {
// One notch of the wheel over widget, as the platform delivers it; true when the widget took it.
bool wheelOver(QWidget *widget, int delta) {
    // A wheel event at the widget's centre with angle delta (0, delta) and no pixel delta; -120 is
    // one notch down in Qt's eighths of a degree. The result is the event's accepted flag after
    // delivery.
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
} // namespace

// Scrolling past the nozzle's slider does not turn the nozzle; once the slider was chosen, the
// wheel turns it.
void TestMainWindow::nozzleSlider_wheelTurnsItOnlyWithFocus() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *slider = control<QSlider>(w, "nozzleSlider");
    // The focus is put on another control first, so the wheel reaches the slider while the slider
    // does not have the focus.
    control<QWidget>(w, "suckUpBtn")->setFocus();
    // Without the focus the slider must not take the wheel, and its value stays at 0.
    QVERIFY(!wheelOver(slider, -120));
    QCOMPARE(slider->value(), 0);
    h.printed.clear();
    slider->setFocus();
    QVERIFY(wheelOver(slider, -120));
    QVERIFY(slider->value() != 0);
    // A wheel turn on the focused slider reaches the arm: the motion's nozzle angle equals the
    // slider's new value.
    QCOMPARE(w.arm().motion().nozzleAngle(), slider->value());
}

void TestMainWindow::missingEnglishTable_leavesTextsBlank() {
    // The English table is copied and emptied; the inner scope destroys the window before the copy
    // is put back.
    const LanguageTool::Table saved = LanguageTool::enList;
    LanguageTool::enList.clear();
    {
        WindowHarness h;
        MainWindow &w = *h.window;
        QCOMPARE(control<QLabel>(w, "controlLabel")->text(), QString());
        QCOMPARE(control<ImagButton>(w, "manualBtn")->labelText(), QString());
        QCOMPARE(control<ControlView>(w, "controlView")->centerBtn->text(), QString());
        // The coordinate label is not built from the table, so it still shows its value.
        QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
    }
    LanguageTool::enList = saved;
}

// One row per button, each tagged with the button's object name; upBtn and centerBtn are found by
// name inside the control view.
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
    // findChild searches the whole tree, so buttons held by the control view are found by object
    // name just like the window's own buttons.
    auto *target = w.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    h.printed.clear();
    // A real mouse click at the button's centre needs the window shown, which is why it was shown
    // above.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QVERIFY(h.noticeShows(h.text("connect_first")));
    // Beyond the notice, the refusal must leave no trace: nothing queued for the worker, suction
    // still off, still disconnected and no question asked.
    QCOMPARE(w.arm().worker().queued(), 0);
    QVERIFY(!w.arm().motion().suctionOn());
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Disconnected);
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
    // The normal geometry is taken after fitTo so that restoring can be compared with it exactly.
    const QRect normal = w.geometry();
    QTest::mouseClick(control<QPushButton>(w, "maxsizeBtn"), Qt::LeftButton);
    // QTRY because the window system applies the new geometry later; the frame geometry includes
    // the window's frame, which is what must match the area.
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
    // Builds a mouse event at a window position with its global position and sends it straight to
    // the window, skipping the child-widget routing described above.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    };
    // A press, move and release with the right button must leave the window where it was.
    send(QEvent::MouseButtonPress, inWindow, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, inWindow + QPoint(40, 30), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, inWindow + QPoint(40, 30), Qt::RightButton, Qt::NoButton);
    QCOMPARE(w.pos(), start);

    send(QEvent::MouseButtonPress, inWindow, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, inWindow + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    // With the left button held, a move by (40, 30) moves the window by the same amount as soon as
    // the event is handled.
    QCOMPARE(w.pos(), start + QPoint(40, 30));
    send(QEvent::MouseButtonRelease, inWindow + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = w.pos();
    // After the left release, a move with only the right button held no longer drags.
    send(QEvent::MouseMove, inWindow + QPoint(90, 90), Qt::NoButton, Qt::RightButton);
    QCOMPARE(w.pos(), dropped);
}

void TestMainWindow::closeButton_endsAtOnce() {
    WindowHarness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QTest::mouseClick(control<QPushButton>(*h.window, "closeBtn"), Qt::LeftButton);
    QVERIFY(!h.window->isVisible());
    // The double negation turns stopping()'s result into a bool: the close has begun stopping the
    // arm.
    QVERIFY(!!h.window->arm().stopping());
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::closeDuringPressCheck_endsAtOnce() {
    WindowHarness h;
    // A held jog button as the press handler leaves it (with a port open): its press is being
    // confirmed for 300 ms.
    h.window->jog().press(1);
    QCoreApplication::processEvents(); // the press check has only begun
    h.window->close();
    VERIFY_WINDOW_ENDS_AT_ONCE(h);
}

void TestMainWindow::stuckWorker_stopFailsAtDeadline() {
    QSemaphore entered;
    QSemaphore release;
    WindowHarness h;
    // A task held inside a call that ignores the stop signal.
    const auto unblock = qScopeGuard([&release] { release.release(); }); // also on failure
    // The task signals entered once it runs on the worker thread, then blocks until release is
    // given.
    h.window->arm().worker().put({ArmTask::Kind::Wake, [&] {
                                      entered.release();
                                      release.acquire();
                                  }});
    // Waits until the worker is inside the task, so the stop below meets a busy worker.
    QVERIFY(entered.tryAcquire(1, 5000));

    QElapsedTimer clock;
    clock.start();
    // With a 200 ms deadline the stop must give up and report false, since the task cannot end.
    QVERIFY(!h.window->stopBackgroundThreads(200));
    // Returning well before 5000 ms shows that the stop gave up at its deadline instead of waiting
    // for the task.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    release.release();
    // Once the task is released, a stop with a generous deadline succeeds.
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
    // No child covers that spot, so the press lands on the panel itself rather than on a control.
    QCOMPARE(w.childAt(grab), control<QWidget>(w, "controlWidget"));
    const QPoint start = w.pos();
    QWindow *window = w.windowHandle();
    // QTest events on the QWindow go through the window system's delivery path, unlike the direct
    // sendEvent in drag_movesWithLeftButtonOnly.
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(window, grab + QPoint(40, 30));
    QTRY_COMPARE(w.pos(), start + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab);
}

void TestMainWindow::saveReminder_showsAfterUnsavedTime() {
    QTemporaryDir dir;
    WindowHarness h;
    MainWindow &w = *h.window;
    w.show();
    // The reminder delay is cut to 200 ms so the test need not wait for the window's usual delay.
    w.document().setSaveReminderMs(200);
    control<ImagButton>(w, "addActionBtn")->click();
    QVERIFY(w.document().unsaved());
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(w, "saveTipLabel")->isVisible(), 5000);

    h.dialogs.savePath = dir.filePath(QStringLiteral("group.rob"));
    // The fake dialogs answer the save dialog with savePath; after a save that writes the file,
    // the tip hides and the document is clean at once.
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(!control<QLabel>(w, "saveTipLabel")->isVisible());
    QVERIFY(!w.document().unsaved());
}

namespace {
// Builds a table row from an ActionInfo with only position and duration set; every other field
// keeps ActionInfo's default.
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
    // Rows go straight into the group, not through the buttons, so the view must follow changes
    // made to the model itself.
    w.group().append(rowAt(0, -160, 210, 1000));
    w.group().append(rowAt(150, -220, 120, 2000));
    w.group().append(rowAt(-120, -250, 60, 2000));
    // Framed again for the new path: the points lie where the camera puts them now.
    QTRY_VERIFY(view->rowAt(view->projection().project({150, -220, 120})) == 1);

    // A click on a point picks its row as a click on the row in the table does.
    const QPointF point = view->projection().project({-120, -250, 60});
    // A click on the projected point of row 2 picks that row in every place: the table's current
    // row, the group's marked row and the view's marked and selected rows.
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
    // After a replace, row 1 is found at the projection of its new position.
    QCOMPARE(view->rowAt(view->projection().project({100, -200, 100})), 1);
}

void TestMainWindow::table_flagsTooFastRows() {
    WindowHarness h;
    MainWindow &w = *h.window;
    w.group().append(rowAt(0, -160, 210, 1000));
    // Row 1 moves 100 mm along X from row 0 with no time given, so it is flagged; row 2 stays at
    // row 1's position, so its zero time is not flagged.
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
    // Moving row 0 onto row 1's position leaves row 1 with no move, so its flag clears even though
    // only row 0 was replaced.
    w.group().replace(0, rowAt(100, -160, 210, 1000));
    QVERIFY(!warns(1));
    // Each spy entry holds the top-left and bottom-right indexes of the change; one of them must
    // span row 1 so that views redraw its flag.
    QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant> &args) {
        return args.at(0).toModelIndex().row() <= 1 && args.at(1).toModelIndex().row() >= 1;
    }));
}

// QTEST_MAIN creates the application object that these widget tests need and runs every test slot
// of the class.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
