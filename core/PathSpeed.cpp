/*
 * Turns each row's move into a speed in mm/s, then into a colour step. A speed above
 * kWarningMmPerS gets the extra warning step kSteps.
 */
#include "PathSpeed.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PathSpeed {

double speed(const QVector3D &from, const QVector3D &to, int ms) {
    const double dx = double(to.x()) - double(from.x());
    const double dy = double(to.y()) - double(from.y());
    const double dz = double(to.z()) - double(from.z());
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Distance is checked before time, so a row that does not move in 0 ms is 0, not infinite.
    if (distance == 0) return 0;
    if (ms <= 0) return std::numeric_limits<double>::infinity();
    return distance * 1000.0 / ms;
}

bool isWarning(double mmPerS) {
    // A speed that is not a number (never from speed(), maybe from a caller) warns too.
    return !(mmPerS <= kWarningMmPerS);
}

int step(double mmPerS) {
    if (isWarning(mmPerS)) return kSteps;
    // Worked case: 120 mm/s × 4 / 200 = 2.4, which gives step 2. Exactly 200 is not a warning, yet
    // gives 4, which is clamped to 3.
    const int index = int(mmPerS * kSteps / kWarningMmPerS);
    return std::clamp(index, 0, kSteps - 1);
}

QVector<int> rowSteps(const QVector<PathPoint> &path) {
    QVector<int> steps(path.size(), 0);
    // A row's ms is the time of the move into it from the previous row's point.
    for (int row = 1; row < path.size(); ++row)
        steps[row] = step(speed(path[row - 1].at, path[row].at, path[row].ms));
    return steps;
}

} // namespace PathSpeed
