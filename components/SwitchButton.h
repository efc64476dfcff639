#pragma once

#include <QWidget>

// A painted 60 x 25 on/off switch; every mouse press flips it, and so do Space and Enter while
// it has the focus (Tab reaches it; a ring shows the focus). The press travels on to the
// parent, so the frameless window can still be dragged by it.
class SwitchButton final : public QWidget {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget *parent = nullptr);

    bool state() const { return m_state; }

signals:
    void stateChangeSignal(bool state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void flip();

    bool m_state = false;
};
