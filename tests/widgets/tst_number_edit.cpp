/*
 * Drives a NumberEdit through key clicks, wheel events and direct calls, then checks its text.
 * Rows of the two data-driven tests give a start text, the input and the text expected. The edit
 * starts at 1000, and the rows at 30000 and 30 act as its upper and lower bounds. A step only
 * happens when the whole text reads as a whole number, and a step never moves a value further
 * outside its bounds.
 */
#include "NumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

namespace {
// Records every key press that reaches it.
class KeyRecorder final : public QWidget {
public:
    // Key codes in arrival order; staying empty shows the child edit consumed every key.
    QList<int> keys;

protected:
    // Records without calling the base handler, so no key travels past this widget.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Sends a single wheel event at the widget's centre with a zero pixel delta, so only angleDelta
// can decide the step.
void sendWheel(QWidget *widget, QPoint angleDelta) {
    const QPoint centre = widget->rect().center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Turns a list of keys into unmodified clicks so each row fits on one line.
QTestEventList keys(std::initializer_list<Qt::Key> list) {
    QTestEventList events;
    for (Qt::Key key : list)
        events.addKeyClick(key);
    return events;
}
} // namespace

class TestNumberEdit : public QObject {
    Q_OBJECT
private slots:
    void keys_editAndStep_data();
    void keys_editAndStep();
    void wheel_stepsOncePerEvent_data();
    void wheel_stepsOncePerEvent();
    void keys_neverReachParent();
    void construction_setsValueAndBounds();
};

void TestNumberEdit::keys_editAndStep_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");

    QTest::newRow("max stays") << "30000" << false << keys({Qt::Key_Up}) << "30000";
    QTest::newRow("min stays") << "30" << false << keys({Qt::Key_Down}) << "30";
    // 5 is below the minimum of 30: Down would move away from the range and is refused, while Up
    // moves toward it and gives 6.
    QTest::newRow("below min, down stays") << "5" << false << keys({Qt::Key_Down}) << "5";
    QTest::newRow("below min, up steps") << "5" << false << keys({Qt::Key_Up}) << "6";
    QTest::newRow("up to max") << "29999" << false << keys({Qt::Key_Up, Qt::Key_Up}) << "30000";
    QTest::newRow("down to min") << "31" << false << keys({Qt::Key_Down, Qt::Key_Down}) << "30";
    // Above the maximum the same rule holds: Down moves toward the range, so 30005 becomes 30004.
    QTest::newRow("above max, down steps") << "30005" << false << keys({Qt::Key_Down}) << "30004";
    QTest::newRow("negative, up steps") << "-5" << false << keys({Qt::Key_Up}) << "-4";
    // Five Lefts put the cursor at the start and typing 0 gives 030000. Up cannot pass the maximum
    // but still rewrites the text as 30000.
    QTest::newRow("leading zero rewritten")
        << "30000" << false
        << keys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_0,
                 Qt::Key_Up})
        << "30000";
    // Surrounding blanks and leading zeros still read as 42, which steps to 43.
    QTest::newRow("blanks and zeros") << " 0042 " << false << keys({Qt::Key_Up}) << "43";
    QTest::newRow("plus sign") << "+42" << false << keys({Qt::Key_Down}) << "41";
    QTest::newRow("letters unchanged") << "12a" << false << keys({Qt::Key_Up}) << "12a";
    QTest::newRow("blank inside unchanged") << "1 2" << false << keys({Qt::Key_Up}) << "1 2";
    QTest::newRow("sign alone unchanged") << "-" << false << keys({Qt::Key_Down}) << "-";
    QTest::newRow("empty unchanged") << "" << false << keys({Qt::Key_Up, Qt::Key_Down}) << "";
    // A number too large for an int cannot be read, so nothing steps. int max itself reads and
    // steps down.
    QTest::newRow("too large unchanged") << "99999999999999999999999999" << false
                                         << keys({Qt::Key_Down}) << "99999999999999999999999999";
    QTest::newRow("int max steps down")
        << "2147483647" << false << keys({Qt::Key_Down}) << "2147483646";

    QTest::newRow("digits typed") << "" << false << keys({Qt::Key_1, Qt::Key_0, Qt::Key_9})
                                  << "109";
    QTestEventList keypad;
    keypad.addKeyClick(Qt::Key_7, Qt::KeypadModifier);
    QTest::newRow("keypad digit") << "1" << false << keypad << "17";
    QTestEventList ctrlDigit;
    ctrlDigit.addKeyClick(Qt::Key_1, Qt::ControlModifier);
    QTest::newRow("Ctrl+1 types 1") << "" << false << ctrlDigit << "1";
    QTest::newRow("digit replaces selection") << "1234" << true << keys({Qt::Key_5}) << "5";
    // The cursor starts at the end, so Left then Backspace removes the 2.
    QTest::newRow("backspace") << "123" << false << keys({Qt::Key_Left, Qt::Key_Backspace}) << "13";
    QTest::newRow("backspace selection") << "123" << true << keys({Qt::Key_Backspace}) << "";
    // Left drops the selection and moves the cursor one place back from the end, so the 9 lands
    // before the 3.
    QTest::newRow("left clears selection")
        << "123" << true << keys({Qt::Key_Left, Qt::Key_9}) << "1293";
    QTest::newRow("right clears selection")
        << "123" << true << keys({Qt::Key_Right, Qt::Key_9}) << "1239";

    // Of these keys only Left acts, moving the cursor before the 3. Ctrl+Backspace then removes
    // just the 2, giving 13. The clipboard holds 77, so the result also shows that Ctrl+V pasted
    // nothing and that Minus typed no sign.
    QTestEventList ignored =
        keys({Qt::Key_Home, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A, Qt::Key_Minus,
              Qt::Key_Space, Qt::Key_End, Qt::Key_Left, Qt::Key_Delete, Qt::Key_PageUp});
    ignored.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    ignored.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    ignored.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    ignored.addKeyClick(Qt::Key_Backspace, Qt::ControlModifier); // still one character
    QTest::newRow("other keys do nothing") << "123" << false << ignored << "13";
}

void TestNumberEdit::keys_editAndStep() {
    QFETCH(QString, start);
    QFETCH(bool, selectAll);
    QFETCH(QTestEventList, events);
    QFETCH(QString, expected);
    // Fills the clipboard so that any paste would show up in the text.
    QApplication::clipboard()->setText(QStringLiteral("77"));
    NumberEdit edit(1000);
    edit.setTextEdit(start);
    if (selectAll) edit.selectAll();
    events.simulate(&edit);
    QCOMPARE(edit.text(), expected);
}

void TestNumberEdit::wheel_stepsOncePerEvent_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<QString>("expected");
    QTest::newRow("away from user") << "1000" << QPoint(0, 120) << "1001";
    // One step per event, however far the wheel turns. Positive y steps up, and a sideways turn
    // steps down.
    QTest::newRow("far turn is one step") << "1000" << QPoint(0, 1200) << "1001";
    QTest::newRow("toward user") << "1000" << QPoint(0, -120) << "999";
    QTest::newRow("sideways steps down") << "1000" << QPoint(120, 0) << "999";
    QTest::newRow("at max") << "30000" << QPoint(0, 120) << "30000";
    QTest::newRow("at min") << "30" << QPoint(0, -120) << "30";
    QTest::newRow("empty unchanged") << "" << QPoint(0, 120) << "";
    QTest::newRow("letters unchanged") << "x1" << QPoint(0, -120) << "x1";
}

void TestNumberEdit::wheel_stepsOncePerEvent() {
    QFETCH(QString, start);
    QFETCH(QPoint, angleDelta);
    QFETCH(QString, expected);
    NumberEdit edit(1000);
    edit.setTextEdit(start);
    sendWheel(&edit, angleDelta);
    QCOMPARE(edit.text(), expected);
}

void TestNumberEdit::keys_neverReachParent() {
    KeyRecorder parent;
    // The parent owns the edit and deletes it with itself.
    auto *edit = new NumberEdit(1000, 30000, 30, &parent);
    const QList<Qt::Key> sent = {Qt::Key_1,      Qt::Key_Up,     Qt::Key_Return,
                                 Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Home,
                                 Qt::Key_End,    Qt::Key_X,      Qt::Key_F4};
    for (Qt::Key key : sent)
        QTest::keyClick(edit, key);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(parent.keys, QList<int>());
    // Only the typed 1 and the Up step change 1000: first to 10001, then to 10002.
    QCOMPARE(edit->text(), QStringLiteral("10002"));
}

void TestNumberEdit::construction_setsValueAndBounds() {
    NumberEdit edit(1000);
    QCOMPARE(edit.text(), QStringLiteral("1000"));
    QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(edit.alignment(), Qt::AlignCenter);
    // Sets the value to 50 with bounds 51 and 49. Two adds stop at 51 and three minuses stop at
    // 49.
    edit.setTextInitEdit(50, 51, 49);
    QCOMPARE(edit.text(), QStringLiteral("50"));
    edit.addValue();
    edit.addValue();
    QCOMPARE(edit.text(), QStringLiteral("51"));
    edit.minusValue();
    edit.minusValue();
    edit.minusValue();
    QCOMPARE(edit.text(), QStringLiteral("49"));
}

QTEST_MAIN(TestNumberEdit)
#include "tst_number_edit.moc"
