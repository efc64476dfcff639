#pragma once

#include <QWidget>

class ControlButton;

// The 176 x 176 direction pad: a centre reset button and four arrows, reporting clicks,
// presses and releases with the jog index (0 centre, 1 Y+, 2 Y-, 3 X+, 4 X-).
class ControlView final : public QWidget {
    Q_OBJECT
public:
    explicit ControlView(QWidget *parent = nullptr);

    // "cn" shows the Chinese reset text on the centre button, any other code "Reset".
    // The centre button's label, in the window's language.
    void setResetText(const QString &text);

    void controlClick(int index);
    void controlPressed(int index);
    void controlReleased(int index);

    ControlButton *centerBtn = nullptr;
    ControlButton *upBtn = nullptr;
    ControlButton *downBtn = nullptr;
    ControlButton *leftBtn = nullptr;
    ControlButton *rightBtn = nullptr;

signals:
    void controlClickSignal(int index);
    void controlPressedSignal(int index);
    void controlReleasedSignal(int index);
};
