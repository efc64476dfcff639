#include "LabelRoom.h"

#include <algorithm>

namespace {
// Small enough that a number fits snugly beside its point, large enough that a paint of
// thousands of rows asks few cells.
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 6;
// Texts keep this far from the widget's edge, clear of its rounded frame.
constexpr qreal kEdge = 2;
} // namespace

void LabelRoom::reset(const QSize &size) {
    m_inside = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(kEdge, kEdge, -kEdge, -kEdge);
    m_columns = size.width() / kCellWidth + 1;
    const int rows = size.height() / kCellHeight + 1;
    m_bounds = QRect(0, 0, m_columns * kCellWidth, rows * kCellHeight);
    m_cells.assign(size_t(m_columns * rows), false);
}

QRect LabelRoom::cellsUnder(const QRectF &area) const {
    const QRect pixels = area.toAlignedRect() & m_bounds;
    if (pixels.isEmpty()) return {};
    return QRect(QPoint(pixels.left() / kCellWidth, pixels.top() / kCellHeight),
                 QPoint(pixels.right() / kCellWidth, pixels.bottom() / kCellHeight));
}

std::vector<bool>::iterator LabelRoom::cell(int column, int row) {
    return m_cells.begin() + row * m_columns + column;
}

bool LabelRoom::take(const QRectF &area) {
    if (!inside(area)) return false;
    const QRect cells = cellsUnder(area);
    if (cells.isEmpty()) return false;
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        if (std::any_of(cell(cells.left(), row), cell(cells.right() + 1, row),
                        [](bool taken) { return taken; }))
            return false;
    force(area);
    return true;
}

void LabelRoom::force(const QRectF &area) {
    const QRect cells = cellsUnder(area);
    if (cells.isEmpty()) return;
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        std::fill(cell(cells.left(), row), cell(cells.right() + 1, row), true);
}
