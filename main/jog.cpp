// Jogging the nozzle tip, the step size, the controller's answers and the position display.
#include "MainWindow.h"

#include "Console.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "KeyboardJog.h"
#include "Replies.h"
#include "Statements.h"
#include "TaskCodes.h"

#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QSlider>

namespace {
constexpr int kJogDurationMs = 50;
constexpr int kSilentRepliesBeforeFailure = 3;
} // namespace

QString MainWindow::stepAndStatement(int index) {
    QMutexLocker lock(&posMutex);
    switch (index) {
    case 1:
        yValue += stepValue;
        break;
    case 2:
        yValue -= stepValue;
        break;
    case 3:
        xValue += stepValue;
        break;
    case 4:
        xValue -= stepValue;
        break;
    case 5:
        zValue += stepValue;
        break;
    case 6:
        zValue -= stepValue;
        break;
    default:
        break;
    }
    return Statements::setPosition(xValue, yValue, zValue, kJogDurationMs);
}

void MainWindow::handleControl(int index) {
    if (runningOnline) return;
    if (refusedWhileRecording()) return;
    if (!portOpenOrNotice()) return;
    Console::printLine(QString::number(index));
    if (index == 0) {
        nozzleValue = 0;
        nozzleSlider->setValue(0);
        taskQueue.put(TaskCodes::RESET_ANGLE_READ);
        return;
    }
    taskQueue.put(TaskCodes::withArgument(TaskCodes::SET_XYZ_VALUE, stepAndStatement(index)));
}

void MainWindow::handleXYZChange(int index) {
    taskQueue.put(TaskCodes::withArgument(TaskCodes::SET_XYZ_VALUE, stepAndStatement(index)));
}

void MainWindow::stepChoose(int position) {
    for (QPushButton *button : qAsConst(stepBtns))
        button->setEnabled(true);
    stepBtns.at(position)->setEnabled(false);
    QMutexLocker lock(&posMutex);
    stepValue = 2 * position + 2;
}

void MainWindow::readSetPos(const QString &text) {
    switch (Replies::parsePosition(text)) {
    case Replies::PositionReply::Accepted: {
        noResponseCnt = 0;
        int x, y, z;
        {
            QMutexLocker lock(&posMutex);
            xValueTemp = x = xValue;
            yValueTemp = y = yValue;
            zValueTemp = z = zValue;
        }
        showPositionLabels(x, y, z);
        showXYZValueSetStatus(true, _translate("set_success"));
        break;
    }
    case Replies::PositionReply::Refused: {
        noResponseCnt = 0;
        {
            QMutexLocker lock(&posMutex);
            xValue = xValueTemp;
            yValue = yValueTemp;
            zValue = zValueTemp;
        }
        showXYZValueSetStatus(false, _translate("pos_exceeded"));
        break;
    }
    case Replies::PositionReply::Silent:
        if (++noResponseCnt > kSilentRepliesBeforeFailure)
            showXYZValueSetStatus(false, _translate("pos_set_fail"));
        break;
    }
}

void MainWindow::readResetAngleOver(int x, int y, int z) {
    {
        QMutexLocker lock(&posMutex);
        xValue = xValueTemp = x;
        yValue = yValueTemp = y;
        zValue = zValueTemp = z;
    }
    showPositionLabels(x, y, z);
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
