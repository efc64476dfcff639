#include "NumberEdit.h"

#include "WholeNumber.h"

#include <QKeyEvent>
#include <QWheelEvent>

NumberEdit::NumberEdit(int value, int maxValue, int minValue, QWidget *parent) : QLineEdit(parent) {
    // Keys must arrive one by one; a composition window would bypass keyPressEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setStyleSheet(QStringLiteral("QLineEdit{border-style:solid;border-radius:8px;border-width:1px;"
                                 "font-family:\"Microsoft YaHei\";font-size:13px;}"));
    setAlignment(Qt::AlignCenter);
    setText(QString::number(value));
    this->maxValue = maxValue;
    this->minValue = minValue;
}

void NumberEdit::setTextEdit(const QString &value) {
    setText(value);
}

void NumberEdit::setTextInitEdit(int value, int maxValue, int minValue) {
    setText(QString::number(value));
    this->maxValue = maxValue;
    this->minValue = minValue;
}

// The bounds only stop a step at them; a value already outside is never pulled back. A text
// that is no whole number (or too large for one) leaves the field as it stands.
void NumberEdit::addValue() {
    const std::optional<int> number = WholeNumber::parse(text());
    if (!number) return;
    int value = *number;
    if (value < maxValue) ++value;
    setText(QString::number(value));
}

void NumberEdit::minusValue() {
    const std::optional<int> number = WholeNumber::parse(text());
    if (!number) return;
    int value = *number;
    if (value > minValue) --value;
    setText(QString::number(value));
}

void NumberEdit::keyPressEvent(QKeyEvent *event) {
    // The base field's key handling is bypassed entirely: only these keys do anything, and
    // every key is consumed so none reaches the window.
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        insert(QString::number(key - Qt::Key_0));
    } else {
        switch (key) {
        case Qt::Key_Backspace:
            backspace();
            break;
        case Qt::Key_Left:
            cursorBackward(false);
            break;
        case Qt::Key_Right:
            cursorForward(false);
            break;
        case Qt::Key_Up:
            addValue();
            break;
        case Qt::Key_Down:
            minusValue();
            break;
        default:
            break;
        }
    }
    event->accept();
}

void NumberEdit::wheelEvent(QWheelEvent *event) {
    // One step per event, by the sign of the vertical turn only.
    if (event->angleDelta().y() > 0)
        addValue();
    else
        minusValue();
    event->accept();
}
