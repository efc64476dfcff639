#include "KeyboardJog.h"

#include "JogKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

KeyboardJog::KeyboardJog(QWidget *window)
    : QObject(window), m_window(window), m_release(new QTimer(this)) {
    m_release->setSingleShot(true);
    m_release->setInterval(kReleaseWaitMs);
    connect(m_release, &QTimer::timeout, this, [this] { letGo(true); });
    qApp->installEventFilter(this);
}

namespace {
bool takesText(const QObject *widget) {
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}
} // namespace

bool KeyboardJog::onTable(const QWidget *widget) {
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(widget)) return true;
    return false;
}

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
        if (watched != m_window) return false;
        if (m_release->isActive()) {
            m_release->stop();
            letGo(true); // the key came up before the window went
        } else if (m_heldKey != 0) {
            // The release would go to another window, or nowhere: the hold ends here, without
            // the click, as when the pointer slides off a held button.
            letGo(false);
        }
        return false;
    default:
        return false;
    }
}

bool KeyboardJog::keyPressed(const QWidget &receiver, const QKeyEvent &event) {
    const std::optional<JogKeys::Action> action = JogKeys::forKey(event.key(), event.modifiers());
    if (!action || keysAreForTyping(&receiver)) return false;
    if (m_release->isActive()) {
        m_release->stop();
        // Released and pressed again at one and the same moment: the keyboard's repeat, which
        // the platform did not mark as such. The key is still held.
        if (event.key() == m_heldKey && event.timestamp() != 0 && event.timestamp() == m_releasedAt)
            return true;
        letGo(true); // a real release, then a new press
    }
    // Taken, not passed on: the table and the buttons would otherwise move their selection or
    // the focus with the same keys.
    if (event.isAutoRepeat() || m_heldKey != 0) return true;
    if (action->kind == JogKeys::Action::Kind::Step) {
        // Typed on the table, a digit starts typing in its current cell.
        if (onTable(&receiver) || onTable(QApplication::focusWidget())) return false;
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
    if (event.isAutoRepeat() || m_release->isActive()) return true;
    // Decided a moment later: a press of the same key with the same time may follow.
    m_releasedAt = event.timestamp();
    m_release->start();
    return true;
}

void KeyboardJog::letGo(bool click) {
    const int index = m_heldIndex;
    m_heldKey = 0;
    m_heldIndex = -1;
    emit jogReleased(index);
    if (click) emit jogClicked(index);
}
