#pragma once

#include "ActionInfo.h"

#include <QVector3D>
#include <QVector>
#include <QtGlobal>

#include <optional>

// A group played as the arm plays it, worked out for any moment without the arm: each row
// starts when the one before it has had its time, the nozzle goes straight from where it was
// to the row's point and gets there exactly when the row's time is up, and the nozzle turns
// and the suction switches as the row starts (the controller sets them before it moves).
// The first row starts from where the nozzle stands, when that is known, else at its own
// point. Times are milliseconds from the start of the first row. A time below zero (a
// hand-made file) counts as zero: the row is reached at once.
class PathPlayback final {
public:
    // Where the nozzle is and how it stands at one moment, and the row being played.
    struct Frame {
        int row = -1; // -1: there is nothing to play
        QVector3D at; // mm
        int angle = 0;
        bool suction = false;
    };

    PathPlayback() = default;
    explicit PathPlayback(const QVector<ActionInfo> &rows,
                          std::optional<QVector3D> start = std::nullopt);

    int rowCount() const { return m_rows.size(); }
    const QVector<ActionInfo> &rows() const { return m_rows; }
    qint64 duration() const { return m_ends.isEmpty() ? 0 : m_ends.last(); }
    // When the row starts and when its point is reached; rows outside the group are clamped
    // to the first or the last one (0 for an empty group).
    qint64 startOf(int row) const;
    qint64 endOf(int row) const;

    // The row being played at ms: a row is played from just after its start until its point
    // is reached, the first row from 0 on; from the end on, the last row. A row of no time in
    // between is passed at once: it is the row at no moment, it can only be jumped to
    // (frameIn). -1 for an empty group.
    int rowAt(qint64 ms) const;
    Frame frameAt(qint64 ms) const;
    // The frame at ms as it would be while row plays, with ms kept within the row's time: so
    // a row of no time can be shown at its point.
    Frame frameIn(int row, qint64 ms) const;

private:
    QVector3D pointOf(int row) const;
    QVector3D startPoint() const;

    QVector<ActionInfo> m_rows;
    QVector<qint64> m_ends; // when each row's point is reached, rising
    std::optional<QVector3D> m_start;
};
