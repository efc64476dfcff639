#pragma once

#include <QRect>
#include <QSize>

// How the window fits a screen smaller than the window was drawn for: the window never grows
// past the screen's free area, and inside it the decorative picture row gives way first
// (shrinking, then hidden) before anything has to scroll.
namespace ScreenFit {

// Why the window fits itself to an area again.
enum class Reason {
    Shown,         // first shown: the screen it opens on
    ScreenChanged, // moved onto another screen, maybe being dragged there
    AreaChanged,   // its screen's free area changed (resolution, panels)
};

// The window's size in an area: its natural size, cut to the area. An invalid area sets no
// limit.
QSize windowSize(QSize natural, const QRect &area);

// window moved by as little as possible to lie inside area; where it is larger than the area,
// its top left corner goes to the area's. An invalid area leaves it where it is.
QRect placedInside(const QRect &window, const QRect &area);

// The height of the picture row when the content may take height pixels: full when the row
// fits whole, less when only a smaller row fits and it is at least smallest, else 0 (hidden).
// The row sits in a column that needs besideRow pixels without it, plus spacing above the row;
// the other column needs otherColumn pixels whatever the row does.
int pictureRowHeight(int height, int besideRow, int otherColumn, int spacing, int full,
                     int smallest);

} // namespace ScreenFit
