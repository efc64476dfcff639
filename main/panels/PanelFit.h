#pragma once

// How much room the window leaves its panels. With room enough a panel keeps the sizes it was
// drawn with; narrow, a few wide controls narrow; low, its buttons and margins get lower. The
// pictures, colours and fonts never change.
struct PanelFit {
    bool narrow = false;
    bool low = false;
    bool operator==(const PanelFit &o) const { return narrow == o.narrow && low == o.low; }
    bool operator!=(const PanelFit &o) const { return !(*this == o); }
};

// The three panels under the table stand side by side at one height.
inline constexpr int kLowerPanelHeight = 260;
inline constexpr int kLowLowerPanelHeight = 156;
