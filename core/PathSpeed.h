#pragma once

#include <QVector3D>
#include <QVector>

// One row of an action group as the workspace view sees it: where the nozzle tip goes and how
// long the move there takes.
struct PathPoint {
    QVector3D at; // mm
    int ms = 0;
};

// How fast the nozzle tip moves into each row, and which moves the arm cannot follow. A row's
// move starts at the row before it, so the first row has no move of its own.
namespace PathSpeed {

// Above this the arm cannot keep to a row's time. The controller takes any duration without a
// word (and the virtual arm jumps at once), so the figure is the fastest move the program itself
// asks of the arm: a 10 mm jog step in 50 ms.
constexpr double kWarningMmPerS = 200.0;
// Colour steps below the warning, each an equal share of it.
constexpr int kSteps = 4;

// mm/s of a move from one point to another in ms milliseconds: 0 when the points are the same,
// infinite when they differ and the move has no time (0 ms, or less from a hand-made file).
double speed(const QVector3D &from, const QVector3D &to, int ms);

// Beyond kWarningMmPerS, so also every move in no time.
bool isWarning(double mmPerS);

// The colour step of a speed, 0 (slowest) to kSteps - 1; kSteps for a warning.
int step(double mmPerS);

// The step of every row's move into it, in row order; the first row, which has no move, gets
// step 0.
QVector<int> rowSteps(const QVector<PathPoint> &path);

} // namespace PathSpeed
