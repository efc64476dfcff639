/*
 * Splits a task text into its kind and, for ERASE_SINGLE and SET_XYZ_VALUE, one argument; codes
 * match only by exact comparison, and anything else gives None.
 */
#include "TaskCodes.h"

#include <array>
#include <utility>

TaskRoute route(const QString &task) {
    using namespace TaskCodes;
    const int at = task.indexOf(separator);
    // Only a separator after the first character splits the text: "CMD_5:::a.py:::x" gives
    // EraseSingle with the argument "a.py".
    if (at > 0) {
        const QString code = task.left(at);
        QString argument = task.mid(at + separator.size());
        const int further = argument.indexOf(separator);
        if (further >= 0) argument.truncate(further);
        if (code == ERASE_SINGLE) return {TaskKind::EraseSingle, argument};
        if (code == SET_XYZ_VALUE) return {TaskKind::SetXyzValue, argument};
        // A split text with any other code is None, even when that code alone would match a bare
        // one.
        return {};
    }
    // A text that starts with the separator is compared whole, so it matches nothing.
    const std::array<std::pair<const QString *, TaskKind>, 7> bare{{
        {&DOWNLOAD_ACTION, TaskKind::DownloadAction},
        {&ERASE_ALL, TaskKind::EraseAll},
        {&READ_ANGLE, TaskKind::ReadAngle},
        {&RUN_ONLINE, TaskKind::RunOnline},
        {&RESET_ANGLE_READ, TaskKind::ResetAngleRead},
        {&RUN_ONLINE_START, TaskKind::RunOnlineStart},
        {&RECORD_MOTION, TaskKind::RecordMotion},
    }};
    for (const auto &[code, kind] : bare) {
        if (task == *code) return {kind, QString()};
    }
    return {};
}
