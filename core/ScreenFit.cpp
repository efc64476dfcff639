#include "ScreenFit.h"

namespace ScreenFit {

QSize windowSize(QSize natural, const QRect &area) {
    if (!area.isValid()) return natural;
    return natural.boundedTo(area.size());
}

QRect placedInside(const QRect &window, const QRect &area) {
    if (!area.isValid()) return window;
    QRect placed = window;
    // Right and bottom first, so that a window larger than the area keeps its top left
    // corner on screen, where the title bar and its buttons are.
    if (placed.right() > area.right()) placed.moveRight(area.right());
    if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
    if (placed.left() < area.left()) placed.moveLeft(area.left());
    if (placed.top() < area.top()) placed.moveTop(area.top());
    return placed;
}

int pictureRowHeight(int height, int besideRow, int otherColumn, int spacing, int full,
                     int smallest) {
    if (otherColumn > height) return 0; // the content scrolls anyway: no room for decoration
    const int room = height - besideRow - spacing;
    if (room >= full) return full;
    return room >= smallest ? room : 0;
}

} // namespace ScreenFit
