/*
 * Exercises SwitchButton as a child of a PressRecorder window. Mouse input goes to the top-level
 * QWindow at the switch's centre, so Qt routes it like real input, and the parent can see presses
 * the switch passes on. init builds a fresh parent and switch before each test, checking its 60x25
 * size and off state; cleanup deletes the parent and with it the switch. A state flip is observed
 * through state() and through each stateChangeSignal argument, in order.
 */
#include "SwitchButton.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Lets Qt::MouseButton be used as a test data column.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {
// Records every mouse press that reaches it.
class PressRecorder final : public QWidget {
public:
    int presses = 0;

protected:
    // Counts only presses that reach the parent, which means the child switch passed them on.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// The bool argument of each recorded emission, in emission order.
QList<bool> states(const QSignalSpy &spy) {
    QList<bool> result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toBool();
    return result;
}
} // namespace

class TestSwitchButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void press_flipsAndNotifies_data();
    void press_flipsAndNotifies();
    void doubleClick_flipsTwice();
    void release_changesNothing();
    void key_flipsWithFocus_data();
    void key_flipsWithFocus();
    void painting_showsState_data();
    void painting_showsState();

private:
    QWindow *window() const { return m_parent->windowHandle(); }
    // In parent coordinates: moved to (30, 20) with a size of 60x25, the centre is (59, 32).
    QPoint onSwitch() const { return m_switch->geometry().center(); }

    PressRecorder *m_parent = nullptr;
    SwitchButton *m_switch = nullptr;
};

void TestSwitchButton::init() {
    m_parent = new PressRecorder;
    m_parent->resize(120, 60);
    m_switch = new SwitchButton(m_parent);
    m_switch->move(30, 20);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    QCOMPARE(m_switch->size(), QSize(60, 25));
    QCOMPARE(m_switch->state(), false);
}

void TestSwitchButton::cleanup() {
    delete m_parent;
}

void TestSwitchButton::press_flipsAndNotifies_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestSwitchButton::press_flipsAndNotifies() {
    QFETCH(Qt::MouseButton, button);
    QSignalSpy spy(m_switch, &SwitchButton::stateChangeSignal);
    // A press alone flips the switch; no release is needed.
    QTest::mousePress(window(), button, {}, onSwitch());
    QCOMPARE(m_switch->state(), true);
    QCOMPARE(states(spy), QList<bool>{true});
    // The press travels on, so the window can still be dragged by the switch.
    QCOMPARE(m_parent->presses, 1);
    // Released before the next click, so the next press starts fresh.
    QTest::mouseRelease(window(), button, {}, onSwitch());

    // The click's press flips the switch back, and its release adds nothing.
    QTest::mouseClick(window(), button, {}, onSwitch());
    QCOMPARE(m_switch->state(), false);
    QCOMPARE(states(spy), (QList<bool>{true, false}));
    QCOMPARE(m_parent->presses, 2);
}

void TestSwitchButton::doubleClick_flipsTwice() {
    QSignalSpy spy(m_switch, &SwitchButton::stateChangeSignal);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, onSwitch());
    QCOMPARE(states(spy), (QList<bool>{true, false}));
    QCOMPARE(m_switch->state(), false);
}

void TestSwitchButton::release_changesNothing() {
    // The press turns the switch on before the spy exists, so only what the releases do is
    // recorded.
    QTest::mousePress(window(), Qt::LeftButton, {}, onSwitch());
    QSignalSpy spy(m_switch, &SwitchButton::stateChangeSignal);
    QTest::mouseMove(window(), {5, 5});
    // A release away from the switch and another sent straight to it both emit nothing and leave
    // it on.
    QTest::mouseRelease(window(), Qt::LeftButton, {}, {5, 5});
    QTest::mouseRelease(m_switch, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(m_switch->state(), true);
}

void TestSwitchButton::key_flipsWithFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("flips");
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << true;
    QTest::newRow("another key") << int(Qt::Key_A) << false;
}

// Reached by Tab, the switch flips with Space or Enter, as a press does.
void TestSwitchButton::key_flipsWithFocus() {
    QFETCH(int, key);
    QFETCH(bool, flips);
    QVERIFY(m_switch->focusPolicy() & Qt::TabFocus);
    m_switch->setFocus();
    QSignalSpy spy(m_switch, &SwitchButton::stateChangeSignal);
    // Key_A leaves the switch off and emits nothing.
    QTest::keyClick(m_switch, Qt::Key(key));
    QCOMPARE(m_switch->state(), flips);
    QCOMPARE(spy.count(), flips ? 1 : 0);
}

void TestSwitchButton::painting_showsState_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<QPoint>("trackPoint"); // beside the knob
    QTest::addColumn<QColor>("track");
    QTest::addColumn<QPoint>("knobCentre");
    QTest::newRow("on: green, knob right")
        << true << QPoint(12, 12) << QColor(0x00, 0xE2, 0x66) << QPoint(45, 12);
    QTest::newRow("off: white, knob left")
        << false << QPoint(40, 12) << QColor(Qt::white) << QPoint(13, 13);
}

void TestSwitchButton::painting_showsState() {
    QFETCH(bool, on);
    QFETCH(QPoint, trackPoint);
    QFETCH(QColor, track);
    QFETCH(QPoint, knobCentre);
    if (on) QTest::mouseClick(window(), Qt::LeftButton, {}, onSwitch());
    QCOMPARE(m_switch->state(), on);

    const QImage image = m_switch->grab().toImage();
    QCOMPARE(image.pixelColor(trackPoint), track);
    QCOMPARE(image.pixelColor(knobCentre), QColor(Qt::white));
    // The top of the off knob's ring: the antialiased 1 px grey pen, or green track when on.
    const QColor ringTop = image.pixelColor(13, 3);
    if (on) {
        QCOMPARE(ringTop, track);
    } else {
        // Equal channels inside 0x99 to 0xe0 accept a grey of any antialiased shade.
        QVERIFY2(ringTop.red() == ringTop.green() && ringTop.green() == ringTop.blue() &&
                     ringTop.red() >= 0x99 && ringTop.red() <= 0xe0,
                 qPrintable(ringTop.name()));
    }
}

QTEST_MAIN(TestSwitchButton)
#include "tst_switch_button.moc"
