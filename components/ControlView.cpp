/*
 * Builds the 176-pixel square direction pad from five picture buttons set at fixed offsets, and
 * turns their click, press and release signals into the view's own three signals, each carrying a
 * jog index. Every button signal goes through a lambda to controlClick, controlPressed or
 * controlReleased, which re-emit it unchanged, so listeners connect only to the view.
 */
#include "ControlView.h"

#include "ControlButton.h"

namespace {
constexpr int kSide = 176;
// The centre button's first label, shown until setResetText replaces it.
const QString kResetCn = QStringLiteral("复位");
} // namespace

ControlView::ControlView(QWidget *parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);

    // Created in this order so that where rectangles overlap the later button lies above;
    // the masks decide which one a press reaches.
    centerBtn = new ControlButton(kResetCn, QStringLiteral("center.png"), this);
    centerBtn->setObjectName(QStringLiteral("centerBtn"));
    centerBtn->move(58, 58);
    upBtn = new ControlButton(QStringLiteral("Y+"), QStringLiteral("up.png"), this);
    upBtn->setObjectName(QStringLiteral("upBtn"));
    upBtn->move(31, 0);
    downBtn = new ControlButton(QStringLiteral("Y-"), QStringLiteral("down.png"), this);
    downBtn->setObjectName(QStringLiteral("downBtn"));
    downBtn->move(31, 116);
    leftBtn = new ControlButton(QStringLiteral("X+"), QStringLiteral("left.png"), this);
    leftBtn->setObjectName(QStringLiteral("leftBtn"));
    leftBtn->move(0, 32);
    rightBtn = new ControlButton(QStringLiteral("X-"), QStringLiteral("right.png"), this);
    rightBtn->setObjectName(QStringLiteral("rightBtn"));
    rightBtn->move(116, 32);

    // The centre returns to the origin once per click; only the arrows repeat while held.
    connect(centerBtn, &QPushButton::clicked, this, [this] { controlClick(0); });
    // The order here fixes each arrow's index: up 1, down 2, left 3, right 4.
    const ControlButton *arrows[] = {upBtn, downBtn, leftBtn, rightBtn};
    for (int i = 0; i < 4; ++i) {
        // Copied into each lambda by value, so every connection keeps its own index.
        const int index = i + 1;
        connect(arrows[i], &QPushButton::clicked, this, [this, index] { controlClick(index); });
        connect(arrows[i], &QPushButton::pressed, this, [this, index] { controlPressed(index); });
        connect(arrows[i], &QPushButton::released, this, [this, index] { controlReleased(index); });
    }
}

// Only the label changes; the face picture and the signal wiring stay as built.
void ControlView::setResetText(const QString &text) {
    centerBtn->setText(text);
}

void ControlView::controlClick(int index) {
    emit controlClickSignal(index);
}

void ControlView::controlPressed(int index) {
    emit controlPressedSignal(index);
}

void ControlView::controlReleased(int index) {
    emit controlReleasedSignal(index);
}
