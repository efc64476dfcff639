#pragma once

#include "ArmModes.h"

#include <QMetaType>

// Where the nozzle tip is, in whole millimetres.
struct ArmPosition {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const ArmPosition &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ArmPosition &o) const { return !(*this == o); }
};

// The work a lost port ended, so the user can be told what stopped.
enum class ArmWork {
    None,
    Download,
    Erase,
    RunUpload, // the table was being typed for an online run
    OnlineRun,
    Recording,
    StoredGroup, // a group stored on the controller was playing
    Motion,      // a jog, a move to a row or the way home was sent or waiting, not yet answered
};

Q_DECLARE_METATYPE(ArmPosition)
Q_DECLARE_METATYPE(ArmWork)
Q_DECLARE_METATYPE(ArmModes::Mode)
