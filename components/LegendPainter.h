#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// What the path's looks mean, top left: the speed scale with the too-fast dash, and the
// refused dash when the arm refused a row; and the grid's spacing, bottom right.
class LegendPainter final {
public:
    struct Texts {
        QString tooFast;
        QString refused;
        QString grid; // already filled with the spacing
    };

    // Lays the legend out for a view of size whose corner buttons start at buttonsLeft: beside
    // them where it fits, else below them. speeds: the path has moves; refused: some row was
    // refused.
    void arrange(const QSize &size, qreal buttonsLeft, qreal buttonsBottom, const Texts &texts,
                 bool speeds, bool refused);
    // Where the top left box lies (empty when there is none): row numbers keep out of it.
    QRectF box() const { return m_box; }
    void paint(QPainter &painter) const;

private:
    void paintScale(QPainter &painter) const;

    QSize m_size;
    Texts m_texts;
    bool m_speeds = false;
    bool m_refused = false;
    QRectF m_box;
};
