/*
 * Holds the arm's one stored mode, refusing changes that ArmModes rejects, and keeps the running
 * transfer alongside Transfer or RunUpload.
 */
#include "ArmMode.h"

#include "Console.h"
#include "Transfer.h"

ArmMode::ArmMode(QObject *parent) : QObject(parent) {
    qRegisterMetaType<ArmModes::Mode>();
}

bool ArmMode::set(ArmModes::Mode mode) {
    if (!ArmModes::changeAllowed(m_mode, mode)) {
        Console::printLine(
            QStringLiteral("mode %1 cannot become %2").arg(int(m_mode)).arg(int(mode)));
        return false;
    }
    // This comes before the same-mode return, so setting Idle while already Idle still drops a
    // transfer.
    if (mode != ArmModes::Mode::Transfer && mode != ArmModes::Mode::RunUpload) m_transfer.reset();
    if (mode == m_mode) return true;
    m_mode = mode;
    emit changed(mode);
    return true;
}

bool ArmMode::begin(const std::shared_ptr<Transfer> &transfer) {
    using ArmModes::Mode;
    const Mode mode =
        transfer->kind() == Transfer::Kind::RunUpload ? Mode::RunUpload : Mode::Transfer;
    // Transfers start only from Idle.
    if (m_mode != Mode::Idle) return false;
    m_transfer = transfer; // before the change is told: its listeners may ask for it
    return set(mode);
}
