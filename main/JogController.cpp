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
    m_arm.motion().jog(index, m_step);
}

void JogController::press(int index) {
    m_held = index;
    m_cut = false;
    m_repeat->stop();
    m_confirm->start();
}

void JogController::release() {
    m_held = 0;
    m_confirm->stop();
    m_repeat->stop();
}

void JogController::cut() {
    if (m_held == 0) return;
    release();
    m_cut = true;
}

bool JogController::takeCutClick() {
    const bool cut = m_cut;
    m_cut = false;
    return cut;
}

void JogController::confirmPress() {
    if (m_held != 0) m_repeat->start();
}

void JogController::repeat() {
    // A mode that refuses jogs ends the hold (the port gone, a run, a transfer, a recording):
    // steps that cannot be sent would move the working position away from the arm, and a hold
    // left running would step again once the mode is over.
    if (!m_arm.allows(ArmModes::Command::Jog)) {
        cut();
        return;
    }
    // At the line's pace: the next step only once the last one was answered, so a slow line
    // builds no backlog and a release stops within one step.
    if (m_arm.motion().jogBusy()) return;
    stepOnce(m_held);
}
