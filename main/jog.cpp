// Jogging the nozzle tip, the step size, the controller's answers and the position display.
#include "MainWindow.h"

#include "Console.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "JogController.h"
#include "KeyboardJog.h"
#include "SettingsController.h"
#include "ToastTip.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

using ArmModes::Command;

void MainWindow::handleControl(int index) {
    if (refused(Command::Jog)) return;
    if (m_jog->takeCutClick()) return; // the release of a hold a mode change ended
    Console::printLine(QString::number(index));
    if (index == 0) {
        // The nozzle turns back too, when it was turned.
        if (m_arm->motion().nozzleAngle() != 0) m_arm->motion().setNozzleAngle(0);
        m_arm->motion().goHome();
        return;
    }
    m_jog->stepOnce(index);
}

void MainWindow::handleControlPressed(int index) {
    // Refused like a click: a hold without a port would pile up steps that nothing confirms.
    if (refused(Command::Jog)) return;
    Console::printLine(QStringLiteral("index:%1  pressed").arg(index));
    m_jog->press(index);
}

void MainWindow::handleControlReleased(int index) {
    // A hold always ends; a run playing hears nothing of it.
    m_jog->release();
    if (m_arm->mode() == ArmModes::Mode::OnlineRun) return;
    Console::printLine(QStringLiteral("index:%1  released").arg(index));
}

void MainWindow::endHold() {
    m_jog->cut();
}

void MainWindow::stepChoose(int position) {
    for (QPushButton *button : qAsConst(stepBtns))
        button->setEnabled(true);
    stepBtns.at(position)->setEnabled(false);
    m_jog->setStep(2 * position + 2);
    if (m_settings) {
        m_settings->settings().setStepPosition(position);
        tellSettingsProblem();
    }
}

void MainWindow::homeReached(const ArmPosition &position, bool read) {
    if (read)
        showXYZValueSetStatus(true, translated("set_success"));
    else
        toolTip->showText(QStringLiteral("error"), translated("read_angle_fail"));
    showPositionLabels(position.x, position.y, position.z);
}

void MainWindow::showXYZValueSetStatus(bool status, const QString &msg) {
    xyzSetStatusLabel->setText(msg);
    xyzSetStatusLabel->setStyleSheet(
        QStringLiteral("font-family:'Microsoft YaHei';font-size:14px;color:%1;")
            .arg(status ? QStringLiteral("green") : QStringLiteral("red")));
}

void MainWindow::showPositionLabels(int x, int y, int z) {
    xValueLabel->setText(QStringLiteral("X:%1mm").arg(x));
    yValueLabel->setText(QStringLiteral("Y:%1mm").arg(y));
    zValueLabel->setText(QStringLiteral("Z:%1mm").arg(z));
}

void MainWindow::initKeyboardJog() {
    keyboardJog = new KeyboardJog(this);
    connect(keyboardJog, &KeyboardJog::jogPressed, this, &MainWindow::keyJogPressed);
    connect(keyboardJog, &KeyboardJog::jogReleased, this, &MainWindow::keyJogReleased);
    connect(keyboardJog, &KeyboardJog::jogClicked, this, &MainWindow::handleControl);
    // Through the button, so a key does what a click on it does.
    connect(keyboardJog, &KeyboardJog::stepChosen, this,
            [this](int position) { stepBtns.at(position)->click(); });
}

QAbstractButton *MainWindow::jogButton(int index) const {
    switch (index) {
    case 0:
        return controlView->centerBtn;
    case 1:
        return controlView->upBtn;
    case 2:
        return controlView->downBtn;
    case 3:
        return controlView->leftBtn;
    case 4:
        return controlView->rightBtn;
    case 5:
        return zAddBtn;
    case 6:
        return zMinusBtn;
    default:
        return nullptr;
    }
}

// A key held down is the button held down: it shows pressed and takes the same path.
void MainWindow::keyJogPressed(int index) {
    if (QAbstractButton *button = jogButton(index)) button->setDown(true);
    if (index != 0) handleControlPressed(index); // the centre reports clicks only
}

void MainWindow::keyJogReleased(int index) {
    if (QAbstractButton *button = jogButton(index)) button->setDown(false);
    if (index != 0) handleControlReleased(index);
}
