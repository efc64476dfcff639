#pragma once

#include <QRect>
#include <QSize>

// How the window fits the screen it gets: the size it opens at, its place, and where the
// workspace view goes so that it keeps its room while every button stays in view.
namespace ScreenFit {

// Why the window fits itself to an area again.
enum class Reason {
    Shown,         // first shown: the screen it opens on
    ScreenChanged, // moved onto another screen, maybe being dragged there
    AreaChanged,   // its screen's free area changed (resolution, panels)
};

// Larger than this a window opened by itself is unwieldy; the user may still make it larger.
inline constexpr QSize kLargestOpening{1920, 1200};

// The size the window opens at in an area: the room there is, up to kLargestOpening (or
// natural, when that is larger). An invalid area (no real screen) gives natural.
QSize openingSize(QSize natural, const QRect &area);

// wanted, cut to the area. An invalid area sets no limit.
QSize windowSize(QSize wanted, const QRect &area);

// window moved by as little as possible to lie inside area; where it is larger than the area,
// its top left corner goes to the area's. An invalid area leaves it where it is.
QRect placedInside(const QRect &window, const QRect &area);

// Where the workspace view goes.
enum class Arrangement {
    Column, // at the head of the left column, above the jog and nozzle panels
    Tabs,   // sharing the action table's place, behind a tab
};

// The heights the panels need besides the view and the table, in pixels, at one set of sizes
// (margins and spacings included).
struct PanelHeights {
    int leftBesideView = 0;   // the left column under the view (Column)
    int rightBesideTable = 0; // the right column without the table (Column)
    int tableWanted = 0;      // the table with rows enough to work with
    int rightBesidePage = 0;  // the right column without the shared page (Tabs)
    int leftAlone = 0;        // the left column without the view (Tabs)
    // A console shown: at its least under the left column, and the tabs that let it share the
    // left column's place instead; both 0 while it is hidden.
    int console = 0;
    int consoleTabs = 0;
};

struct Layout {
    Arrangement arrangement = Arrangement::Column;
    bool low = false; // the panels at their low sizes
    bool operator==(const Layout &o) const { return arrangement == o.arrangement && low == o.low; }
};

// The layout for content of this height: the view heads the left column where both columns
// keep their room with it (the table its wanted rows); else it shares the table's place, with
// the panels as drawn (built) where they fit, else at their low sizes. viewLeast is the least
// height the view may have. A console shown closes the left column beside the view; without
// the view there, it may share the left column's place (consoleFits tells where it goes).
Layout chooseLayout(int height, const PanelHeights &built, int viewLeast);

// Whether a console shown keeps a place of its own under the left column, with the panels at
// these heights; otherwise it shares the left column's place behind a tab.
bool consoleFits(int height, const PanelHeights &heights, Arrangement arrangement);

} // namespace ScreenFit
