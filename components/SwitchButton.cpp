#include "SwitchButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SwitchButton::SwitchButton(QWidget *parent) : QWidget(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // No frame and no background of its own: the parent shows around the painted shapes.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(60, 25);
    setFocusPolicy(Qt::StrongFocus);
    m_state = false;
}

void SwitchButton::mousePressEvent(QMouseEvent *event) {
    // The base handler leaves the press unaccepted, so it travels on to the parent and the
    // frameless window can still be dragged by the switch.
    QWidget::mousePressEvent(event);
    flip();
}

void SwitchButton::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) flip();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SwitchButton::flip() {
    m_state = !m_state;
    emit stateChangeSignal(m_state);
    update();
}

void SwitchButton::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const int radius = height() / 2;
    const QRect track(0, 0, width(), height());
    painter.setPen(Qt::NoPen);
    if (m_state) {
        painter.setBrush(QColor(QStringLiteral("#00E266")));
        painter.drawRoundedRect(track, radius, radius);
        painter.setBrush(QColor(QStringLiteral("#ffffff")));
        painter.drawRoundedRect(QRect(35, 2, 20, 20), 10, 10);
    } else {
        painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
        painter.drawRoundedRect(track, radius, radius);
        painter.setPen(QPen(QColor(QStringLiteral("#999999")), 1));
        painter.drawRoundedRect(QRect(3, 3, 20, 20), 10, 10);
    }
    if (hasFocus()) { // the window's orange, around the track
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(249, 144, 0), 2));
        painter.drawRoundedRect(QRectF(track).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}
