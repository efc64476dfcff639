#pragma once

#include <QRect>
#include <QRectF>

#include <vector>

// The room on screen that texts and marks have taken during one paint, kept in small cells,
// so that row numbers never land on each other, on a mark or on the axes' names. What takes
// room first keeps it.
class LabelRoom final {
public:
    // Empties the room for a paint of a widget of that size.
    void reset(const QSize &size);
    // Takes the cells under area when none of them is taken yet and area lies inside the
    // room; false (nothing taken) otherwise.
    bool take(const QRectF &area);
    // Takes the cells under area whether taken or not: for what is drawn in any case.
    void force(const QRectF &area);
    bool inside(const QRectF &area) const { return m_inside.contains(area); }

private:
    QRect cellsUnder(const QRectF &area) const; // in cells; empty when outside
    std::vector<bool>::iterator cell(int column, int row);

    QRectF m_inside;
    QRect m_bounds;            // the pixels the cells cover
    std::vector<bool> m_cells; // row by row
    int m_columns = 0;
};
