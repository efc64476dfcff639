/*
 * Checks JogKeys::forKey, which maps a key and its modifiers to an optional action: a jog given by
 * an index, a step given by a position, or nothing. The table covers the keys that act, the keypad
 * variants that still act, and the keys and modifier combinations that give no action.
 */
#include "JogKeys.h"

#include <QTest>

using Kind = JogKeys::Action::Kind;
// Registered so that modifier flags can serve as a data column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestJogKeys : public QObject {
    Q_OBJECT

private slots:
    void forKey_data();
    void forKey();
};

void TestJogKeys::forKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("acts");
    QTest::addColumn<bool>("isStep");
    QTest::addColumn<int>("value"); // jog index, or step position
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Arrows and Page Up/Down give jog indices 1 to 6 in +/- pairs per axis, and Home gives index
    // 0.
    QTest::newRow("Up is Y+") << int(Qt::Key_Up) << none << true << false << 1;
    QTest::newRow("Down is Y-") << int(Qt::Key_Down) << none << true << false << 2;
    QTest::newRow("Left is X+") << int(Qt::Key_Left) << none << true << false << 3;
    QTest::newRow("Right is X-") << int(Qt::Key_Right) << none << true << false << 4;
    QTest::newRow("Page Up is Z+") << int(Qt::Key_PageUp) << none << true << false << 5;
    QTest::newRow("Page Down is Z-") << int(Qt::Key_PageDown) << none << true << false << 6;
    QTest::newRow("Home is the centre") << int(Qt::Key_Home) << none << true << false << 0;
    // Digits 1 to 5 give step positions 0 to 4; for example Key_3 gives position 2.
    QTest::newRow("1 is 2 mm") << int(Qt::Key_1) << none << true << true << 0;
    QTest::newRow("3 is 6 mm") << int(Qt::Key_3) << none << true << true << 2;
    QTest::newRow("5 is 10 mm") << int(Qt::Key_5) << none << true << true << 4;
    // The keypad modifier does not stop a key from acting.
    QTest::newRow("keypad arrow") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true << false << 1;
    QTest::newRow("keypad digit") << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true << true << 1;

    // 0 and 6 fall outside the digits that select a step.
    QTest::newRow("0") << int(Qt::Key_0) << none << false << false << 0;
    QTest::newRow("6") << int(Qt::Key_6) << none << false << false << 0;
    QTest::newRow("End") << int(Qt::Key_End) << none << false << false << 0;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << false << false << 0;
    // Shift, Ctrl or Alt held with an acting key gives no action.
    QTest::newRow("Shift+Up selects")
        << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false << 0;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << false << false << 0;
    QTest::newRow("Alt+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::AltModifier) << false
                           << false << 0;
}

void TestJogKeys::forKey() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, acts);
    QFETCH(bool, isStep);
    QFETCH(int, value);
    const std::optional<JogKeys::Action> action = JogKeys::forKey(key, modifiers);
    QCOMPARE(action.has_value(), acts);
    // The whole action is compared, kind and value together, and only when one is expected, since
    // *action on an empty optional has no value to read.
    if (acts) QCOMPARE(*action, (JogKeys::Action{isStep ? Kind::Step : Kind::Jog, value}));
}

QTEST_GUILESS_MAIN(TestJogKeys)
#include "tst_jog_keys.moc"
