#include "ScreenFit.h"

namespace ScreenFit {

QSize openingSize(QSize natural, const QRect &area) {
    if (!area.isValid()) return natural;
    return area.size().boundedTo(natural.expandedTo(kLargestOpening));
}

QSize windowSize(QSize wanted, const QRect &area) {
    if (!area.isValid()) return wanted;
    return wanted.boundedTo(area.size());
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

Layout chooseLayout(int height, const PanelHeights &built, int viewLeast) {
    const bool columnFits = built.leftBesideView + built.console + viewLeast <= height &&
                            built.rightBesideTable + built.tableWanted <= height;
    if (columnFits) return {Arrangement::Column, false};
    const bool tabsFit = built.rightBesidePage + viewLeast <= height &&
                         built.leftAlone + built.consoleTabs <= height;
    if (tabsFit) return {Arrangement::Tabs, false};
    // Lower still: the lowest sizes, and whatever does not fit then scrolls.
    return {Arrangement::Tabs, true};
}

bool consoleFits(int height, const PanelHeights &heights, Arrangement arrangement) {
    if (arrangement == Arrangement::Column) return true; // chosen only where it fits
    return heights.leftAlone + heights.console <= height;
}

} // namespace ScreenFit
