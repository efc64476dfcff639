#include "KeyboardJog.h"

#include "JogKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

KeyboardJog::KeyboardJog(QWidget *window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

namespace {
bool takesText(const QObject *widget) {
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}
} // namespace

bool KeyboardJog::keysAreForTyping(const QObject *receiver) {
    // The receiver, too: a key sent straight to a field is typed, focus or not.
    return QApplication::activePopupWidget() || takesText(receiver) ||
           takesText(QApplication::focusWidget());
}

bool KeyboardJog::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (!widget || widget->window() != m_window) return false;
        const auto &key = static_cast<const QKeyEvent &>(*event);
        return event->type() == QEvent::KeyPress ? keyPressed(*widget, key) : keyReleased(key);
    }
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The release would go to another window, or nowhere: the hold ends here, without
        // the click, as when the pointer slides off a held button.
        if (watched == m_window && m_heldKey != 0) letGo(false);
        return false;
    default:
        return false;
    }
}

bool KeyboardJog::keyPressed(const QWidget &receiver, const QKeyEvent &event) {
    const std::optional<JogKeys::Action> action = JogKeys::forKey(event.key(), event.modifiers());
    if (!action || keysAreForTyping(&receiver)) return false;
    // Taken, not passed on: the table and the buttons would otherwise move their selection or
    // the focus with the same keys.
    if (event.isAutoRepeat() || m_heldKey != 0) return true;
    if (action->kind == JogKeys::Action::Kind::Step) {
        emit stepChosen(action->value);
        return true;
    }
    m_heldKey = event.key();
    m_heldIndex = action->value;
    emit jogPressed(m_heldIndex);
    return true;
}

bool KeyboardJog::keyReleased(const QKeyEvent &event) {
    // The held key's release ends the hold wherever the focus has gone meanwhile.
    if (m_heldKey == 0 || event.key() != m_heldKey) return false;
    if (!event.isAutoRepeat()) letGo(true);
    return true;
}

void KeyboardJog::letGo(bool click) {
    const int index = m_heldIndex;
    m_heldKey = 0;
    m_heldIndex = -1;
    emit jogReleased(index);
    if (click) emit jogClicked(index);
}
