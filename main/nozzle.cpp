// Nozzle angle and suction, nothing else.
#include "MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

// Only the background differs between suction on and off; everything else in the style stays the
// same.
QString suckButtonStyle(bool on) {
    return QStringLiteral("QPushButton{background:%1;border-style:solid;border-radius:10px;"
                          "color:white;font-family:'Microsoft YaHei';font-size:18px;"
                          "font-weight:bold;}")
        .arg(on ? QStringLiteral("rgb(231, 97, 32)") : QStringLiteral("rgb(249, 144, 0)"));
}

void MainWindow::nozzleValueChange(int value) {
    // refused() shows any notice itself, so in a mode that refuses the command this only puts the
    // slider back to the arm's angle.
    if (refused(ArmModes::Command::NozzleAngle)) {
        showNozzleAngle(m_arm->motion().nozzleAngle()); // the slider goes back without a statement
        return;
    }
    // The label and slider are not set here; they follow when nozzleAngleChanged calls
    // showNozzleAngle.
    m_arm->motion().setNozzleAngle(value);
}

void MainWindow::showNozzleAngle(int degrees) {
    sliderValueLabel->setText(QString::number(degrees));
    // The blocker stops the slider from emitting valueChanged, so showing the arm's angle is not
    // taken as a new user change.
    const QSignalBlocker quiet(nozzleSlider);
    nozzleSlider->setValue(degrees);
}

void MainWindow::suckUpClick() {
    if (refused(ArmModes::Command::Suction)) return;
    // The toggle reads the arm's own suction state, and the button's look changes only when
    // suctionChanged calls applySuckLook.
    m_arm->motion().setSuction(!m_arm->motion().suctionOn());
}

void MainWindow::applySuckLook() {
    const bool on = m_arm->motion().suctionOn();
    suckUpBtn->setText(on ? translated("click_release") : translated("click_suck"));
    suckUpBtn->setStyleSheet(suckButtonStyle(on));
}
