#pragma once

#include "ArmModes.h"
#include "ArmTypes.h"

#include <QObject>
#include <memory>

class Transfer;

// The arm's mode, stored: one place changes it, and every change is checked against what the
// mode it leaves allows (ArmModes::changeAllowed). A transfer under way is held with its mode,
// so what is cancelled is always the transfer the mode says runs. Interface thread.
class ArmMode final : public QObject {
    Q_OBJECT
public:
    explicit ArmMode(QObject *parent = nullptr);

    ArmModes::Mode mode() const { return m_mode; }
    bool allows(ArmModes::Command command) const { return ArmModes::allowed(command, m_mode); }

    // Changes the mode; false, with nothing changed, when the change is not allowed. Leaving a
    // transfer's mode lets go of the transfer.
    bool set(ArmModes::Mode mode);
    // A transfer starts: the mode becomes Transfer (RunUpload for an online run's upload)
    // with it. False, with nothing changed, when no transfer may start now.
    bool begin(const std::shared_ptr<Transfer> &transfer);
    // The transfer under way, or null.
    Transfer *transfer() const { return m_transfer.get(); }
    // Whether this transfer is the one under way.
    bool holds(const Transfer *transfer) const { return transfer && m_transfer.get() == transfer; }

signals:
    void changed(ArmModes::Mode mode);

private:
    ArmModes::Mode m_mode = ArmModes::Mode::Disconnected;
    std::shared_ptr<Transfer> m_transfer;
};
