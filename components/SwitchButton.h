#pragma once

#include <QWidget>

// A painted 60 x 25 on/off switch; every mouse press flips it. The press travels on to the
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
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_state = false;
};
