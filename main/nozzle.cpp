// Nozzle angle and suction, nothing else.
#include "MainWindow.h"

#include "Statements.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

QString suckButtonStyle(bool on) {
    return QStringLiteral("QPushButton{background:%1;border-style:solid;border-radius:10px;"
                          "color:white;font-family:'Microsoft YaHei';font-size:18px;"
                          "font-weight:bold;}")
        .arg(on ? QStringLiteral("rgb(231, 97, 32)") : QStringLiteral("rgb(249, 144, 0)"));
}

void MainWindow::nozzleValueChange(int value) {
    if (refused(ArmModes::Command::NozzleAngle)) {
        const QSignalBlocker quiet(nozzleSlider); // the slider goes back without a statement
        nozzleSlider->setValue(m_arm->nozzleAngle());
        return;
    }
    sliderValueLabel->setText(QString::number(value));
    m_arm->setNozzleAngle(value);
    writeComData(Statements::setNozzleAngle(value));
}

void MainWindow::suckUpClick() {
    if (refused(ArmModes::Command::Suction)) return;
    setSuckStatus(m_arm->suctionOn() ? 0 : 1);
}

void MainWindow::setSuckStatus(int value) {
    m_arm->setSuctionOn(value == 1);
    applySuckLook();
    writeComData(m_arm->suctionOn() ? Statements::nozzleOn() : Statements::nozzleOff());
}

void MainWindow::applySuckLook() {
    suckUpBtn->setText(m_arm->suctionOn() ? translated("click_release") : translated("click_suck"));
    suckUpBtn->setStyleSheet(suckButtonStyle(m_arm->suctionOn()));
}
