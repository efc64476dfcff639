#pragma once

#include <QString>

// The kinds of work the device worker does. A task is a code alone, or a code, the
// separator and one argument (a file name or a statement).
namespace TaskCodes {
inline const QString RUN_ONLINE = QStringLiteral("CMD_2");
inline const QString READ_ANGLE = QStringLiteral("CMD_3");
inline const QString ERASE_SINGLE = QStringLiteral("CMD_5");
inline const QString ERASE_ALL = QStringLiteral("CMD_6");
inline const QString DOWNLOAD_ACTION = QStringLiteral("CMD_9");
inline const QString RUN_ONLINE_START = QStringLiteral("CMD_10");
inline const QString SET_XYZ_VALUE = QStringLiteral("CMD_11");
inline const QString RESET_ANGLE_READ = QStringLiteral("CMD_12");
// Reads the position again and again while a hand moves the arm, until the recording ends.
inline const QString RECORD_MOTION = QStringLiteral("CMD_13");

inline const QString separator = QStringLiteral(":::");

inline QString withArgument(const QString &code, const QString &argument) {
    return code + separator + argument;
}
} // namespace TaskCodes

// What the worker does with one task text.
enum class TaskKind {
    None,
    DownloadAction,
    EraseAll,
    ReadAngle,
    RunOnline,
    ResetAngleRead,
    RunOnlineStart,
    RecordMotion,
    EraseSingle,
    SetXyzValue
};

struct TaskRoute {
    TaskKind kind = TaskKind::None;
    QString argument; // only for EraseSingle and SetXyzValue
};

// A separator after the first character splits code and argument (the argument ends at any
// further separator); only ERASE_SINGLE and SET_XYZ_VALUE take one. Otherwise the whole text
// must be a bare code. Anything else is None and is dropped.
TaskRoute route(const QString &task);
