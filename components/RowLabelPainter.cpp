#include "RowLabelPainter.h"

#include "LabelRoom.h"
#include "ViewStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>

using namespace ViewStyle;

namespace {
// A long recorded path gets numbers where there is room, up to this many: beyond it they are
// noise, and each costs drawing time.
constexpr int kMaxRowNumbers = 120;
constexpr qreal kBeside = 4; // pixels between a point and its number
// The selected and the marked row's number stand just clear of their ring.
constexpr qreal kOutOfRing = 7.5;
// Where the places near its point are taken (by the nozzle's mark standing on it, say), a
// number that should show goes farther out, joined to its point by a thin line.
constexpr qreal kFartherOut[] = {13, 20, 28};

// The places around at, d pixels out, for a text of size: up right first (clear of the
// segment coming in from the left on most paths), then the other corners, then the sides.
std::array<QRectF, 8> placesAround(const QPointF &at, const QSizeF &size, qreal d) {
    const qreal w = size.width(), h = size.height();
    return {QRectF(at + QPointF(d, -d - h), size),
            QRectF(at + QPointF(-d - w, -d - h), size),
            QRectF(at + QPointF(d, d), size),
            QRectF(at + QPointF(-d - w, d), size),
            QRectF(at + QPointF(d + 2, -h / 2), size),
            QRectF(at + QPointF(-d - 2 - w, -h / 2), size),
            QRectF(at + QPointF(-w / 2, -d - 2 - h), size),
            QRectF(at + QPointF(-w / 2, d + 2), size)};
}
} // namespace

void RowLabelPainter::paint(QPainter &painter, const QVector<QPointF> &screen, int selectedRow,
                            int markedRow, LabelRoom &room) {
    m_placed.clear();
    if (screen.isEmpty()) return;
    const QFont plain = smallFont(10), bold = smallFont(10, true);
    // Digits are equally wide: measuring one saves shaping every number that finds no room.
    const qreal digit = QFontMetricsF(bold).horizontalAdvance(QLatin1Char('0'));
    const qreal height = QFontMetricsF(bold).ascent();
    const auto sizeOf = [&](int row) {
        int digits = 1;
        for (int n = row + 1; n >= 10; n /= 10)
            ++digits;
        return QSizeF(digits * digit + 1, height);
    };
    const auto write = [&](int row, const QRectF &area) {
        painter.drawText(area.bottomLeft(), QString::number(row + 1));
        m_placed.append({row, area});
    };
    // Beside the point, in the first free place.
    const auto placeBeside = [&](int row) {
        const auto places = placesAround(screen[row], sizeOf(row), kBeside);
        for (int i = 0; i < 4; ++i) {
            if (room.take(places[size_t(i)])) {
                write(row, places[size_t(i)]);
                return true;
            }
        }
        return false;
    };
    // Near the point, else farther out with a thin line back to it.
    const auto placeSurely = [&](int row, qreal near) {
        const QPointF at = screen[row];
        for (qreal d : {near, kFartherOut[0], kFartherOut[1], kFartherOut[2]}) {
            for (const QRectF &place : placesAround(at, sizeOf(row), d)) {
                if (!room.take(place)) continue;
                if (d > near) {
                    const QLineF leader(at, place.center());
                    const QPen pen = painter.pen();
                    painter.setPen(QPen(kRowNumber, 0.8));
                    painter.drawLine(
                        leader.pointAt(kOutOfRing / leader.length()),
                        leader.pointAt(1 - (place.height() / 2 + 1) / leader.length()));
                    painter.setPen(pen);
                }
                write(row, place);
                return;
            }
        }
    };

    const auto shown = [&](int row) { return row >= 0 && row < screen.size(); };
    painter.setFont(bold);
    painter.setPen(kSelected);
    if (shown(selectedRow)) placeSurely(selectedRow, kOutOfRing);
    if (shown(markedRow) && markedRow != selectedRow) placeSurely(markedRow, kOutOfRing);
    painter.setFont(plain);
    painter.setPen(kRowNumber);
    const auto other = [&](int row) { return row != selectedRow && row != markedRow; };
    const int last = screen.size() - 1;
    if (other(0)) placeSurely(0, kBeside); // where the path starts and ends
    if (last > 0 && other(last)) placeSurely(last, kBeside);
    int drawn = 0;
    for (int row = 1; row < last && drawn < kMaxRowNumbers; ++row)
        if (other(row) && placeBeside(row)) ++drawn;
}
