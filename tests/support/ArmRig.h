#pragma once

// One part of the arm with only what it stands on (the port, the mode, the worker), without the
// Arm that wires all parts together, for tests of that part alone against the virtual arm.
// Header-only.
#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmWorker.h"
#include "SerialLink.h"
#include "StopSignal.h"
#include "VirtualArm.h"

#include <QDebug>
#include <memory>

template <typename Part> class ArmRig final {
public:
    template <typename... Extra> explicit ArmRig(Extra &&...extra) {
        m_part = std::make_unique<Part>(link, worker, mode, std::forward<Extra>(extra)...);
    }
    // The worker ends before the part its tasks belong to.
    ~ArmRig() {
        worker.shutdown(5000);
        m_part.reset();
    }
    Q_DISABLE_COPY_MOVE(ArmRig)

    Part &part() { return *m_part; }

    // Opens the virtual arm's port as the arm does: the mode becomes idle.
    bool open(const VirtualArm &arm) {
        const QString error = link.open(arm.portPath(), arm.portName());
        if (!error.isEmpty()) qWarning() << "cannot open the virtual arm:" << error;
        return error.isEmpty() && mode.set(ArmModes::Mode::Idle);
    }

    StopSignal stop;
    ArmLink link{stop};
    ArmMode mode;
    ArmWorker worker{link, stop};

private:
    std::unique_ptr<Part> m_part;
};
