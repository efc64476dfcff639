#include "JogController.h"

#include "Arm.h"

#include <QTimer>

JogController::JogController(Arm &arm, QObject *parent)
    : QObject(parent), m_arm(arm), m_confirm(new QTimer(this)), m_repeat(new QTimer(this)) {
    m_confirm->setSingleShot(true);
    m_confirm->setInterval(kPressConfirmMs);
    connect(m_confirm, &QTimer::timeout, this, &JogController::confirmPress);
    m_repeat->setInterval(kRepeatMs);
    connect(m_repeat, &QTimer::timeout, this, &JogController::repeat);
}

void JogController::stepOnce(int index) {
    m_arm.jog(index, m_step);
}

void JogController::press(int index) {
    m_held = index;
    m_repeat->stop();
    m_confirm->start();
}

void JogController::release() {
    m_held = 0;
    m_confirm->stop();
    m_repeat->stop();
}

void JogController::confirmPress() {
    if (m_held != 0) m_repeat->start();
}

void JogController::repeat() {
    // No step without a port, also when it is lost mid-hold: steps that cannot be sent would
    // move the working position away from the arm, and the next jog after a connect would
    // carry them all at once. None either once a recording has begun.
    if (m_arm.allows(ArmModes::Command::Jog)) stepOnce(m_held);
}
