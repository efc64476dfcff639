#pragma once

#include "Replies.h"

#include <QtGlobal>
#include <optional>

// Turns the positions read while a hand moves the arm into the rows of a recording. The first
// position read is the first row; after it, a position becomes a row once the tip is at least
// kMinDistanceMm (straight line) from the last row, and takes the time since that row, at
// least kMinDurationMs. Jitter below the distance adds nothing.
class MotionRecorder final {
public:
    static constexpr int kMinDistanceMm = 2;
    static constexpr int kMinDurationMs = 50;

    struct Row {
        Replies::Position position;
        int durationMs;
    };

    // firstDurationMs: the first row's time, the move from wherever the arm stands when the
    // group is played.
    explicit MotionRecorder(int firstDurationMs) : m_firstDurationMs(firstDurationMs) {}

    // A position read atMs milliseconds after recording started; the row it makes, if any.
    std::optional<Row> take(const Replies::Position &position, qint64 atMs);

private:
    int m_firstDurationMs;
    std::optional<Replies::Position> m_lastRow;
    qint64 m_lastRowMs = 0;
};
