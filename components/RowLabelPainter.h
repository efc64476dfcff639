#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

class LabelRoom;
class QPainter;

// The rows' numbers beside their points, where there is room: the selected and the marked
// row's number always (bold), then the first and the last row's (these four moved farther out
// with a line to their point when the places beside it are taken), then the others in order
// while they find room beside their point, up to a limit. A number never lands on another one or on what took its room before (the
// nozzle's marks, the axes' names): where the path crowds, numbers are left out.
class RowLabelPainter final {
public:
    struct Label {
        int row;
        QRectF area; // where its number was written, in widget pixels
    };

    void paint(QPainter &painter, const QVector<QPointF> &screen, int selectedRow, int markedRow,
               LabelRoom &room);
    // The numbers of the last paint.
    const QVector<Label> &placed() const { return m_placed; }

private:
    QVector<Label> m_placed;
};
