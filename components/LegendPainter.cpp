/*
 * Lays out and draws the view's legend. arrange measures the speed scale, the too-fast line and
 * the refused line in the legend font, and places the box beside or below the corner buttons.
 * paint later draws the grid text at the bottom right and the box's contents, using only what
 * arrange stored. arrange must therefore run before paint.
 */
#include "LegendPainter.h"

#include "PathSpeed.h"
#include "ViewStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using namespace ViewStyle;

namespace {
constexpr qreal kInset = 8;
constexpr qreal kSwatchWidth = 14;
constexpr qreal kSwatchHeight = 4;
constexpr qreal kSwatchGap = 6;
constexpr qreal kDashWidth = 16;        // the too-fast pen: dash, gap, dash
constexpr qreal kRefusedDashWidth = 25; // the refused pen's longer dashes: dash, gap, dash
constexpr qreal kPad = 5;
constexpr qreal kBelowButtons = 4;
constexpr qreal kScaleWidth = kSwatchWidth * PathSpeed::kSteps;

QFont legendFont() {
    return smallFont(10);
}
QString topSpeed() {
    return QString::number(PathSpeed::kWarningMmPerS) + QStringLiteral(" mm/s");
}
} // namespace

void LegendPainter::arrange(const QSize &size, qreal buttonsLeft, qreal buttonsBottom,
                            const Texts &texts, bool speeds, bool refused) {
    m_size = size;
    m_texts = texts;
    m_speeds = speeds;
    m_refused = refused;
    // Cleared first, so with neither speeds nor refused the box stays empty and paint draws only
    // the grid text.
    m_box = QRectF();
    if (!speeds && !refused) return;

    // [grey][light][orange][deep] - - - Too fast
    // 0        100        200 mm/s
    // ---- ---- Refused by the arm
    const QFontMetricsF metrics(legendFont());
    qreal width = 0;
    int lines = 0;
    if (speeds) {
        // The top speed label starts half its number's width before the scale's end, so the number
        // is centred on that end and the unit trails after it.
        const qreal topHalf =
            metrics.horizontalAdvance(QString::number(PathSpeed::kWarningMmPerS)) / 2;
        // The box takes the wider of the two rows: scale, gap, dash, 4 px and the too-fast text;
        // or the numbers row, which ends where the top speed label ends.
        width = std::max(kScaleWidth + kSwatchGap + kDashWidth + 4 +
                             metrics.horizontalAdvance(texts.tooFast),
                         kScaleWidth - topHalf + metrics.horizontalAdvance(topSpeed()));
        lines += 2;
    }
    if (refused) {
        width = std::max(width, kRefusedDashWidth + 4 + metrics.horizontalAdvance(texts.refused));
        ++lines;
    }
    // The one extra pad splits into half a pad above the first line and half a pad below the last,
    // matching the first baseline in paintScale.
    const QSizeF box(width + 2 * kPad, lines * metrics.height() + kPad);
    // For example, a 180 px box fits beside buttons starting at 200, since 8 + 180 + 8 = 196;
    // otherwise the box sits 4 px under buttonsBottom.
    const bool besideButtons = kInset + box.width() + kInset <= buttonsLeft;
    m_box = QRectF(QPointF(kInset, besideButtons ? kInset : buttonsBottom + kBelowButtons), box);
}

void LegendPainter::paint(QPainter &painter) const {
    const QFont font = legendFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    if (!m_texts.grid.isEmpty()) {
        const qreal w = metrics.horizontalAdvance(m_texts.grid);
        painter.setPen(kLegendText);
        // Right-aligned 12 px from the right edge, with the baseline raised by the descent so that
        // descenders end 8 px above the bottom.
        painter.drawText(
            QPointF(m_size.width() - kInset - 4 - w, m_size.height() - kInset - metrics.descent()),
            m_texts.grid);
    }
    if (m_box.isEmpty()) return;
    painter.setPen(Qt::NoPen);
    // White at alpha 225 is nearly opaque, so the path shows only faintly through the box.
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRoundedRect(m_box, 4, 4);
    paintScale(painter);
}

void LegendPainter::paintScale(QPainter &painter) const {
    const QFontMetricsF metrics(painter.font());
    const qreal left = m_box.left() + kPad;
    const qreal line = metrics.height();
    qreal baseline = m_box.top() + kPad / 2 + metrics.ascent();
    // The middle of a line's ascent, moved 1 px down; the dashes and swatches are centred on it.
    const auto middleOf = [&](qreal base) { return base - metrics.ascent() / 2 + 1; };
    const auto dashThenText = [&](qreal dashLeft, qreal length, const QPen &pen,
                                  const QString &text) {
        painter.setPen(pen);
        const qreal middle = middleOf(baseline);
        painter.drawLine(QPointF(dashLeft, middle), QPointF(dashLeft + length, middle));
        painter.setPen(kLegendText);
        painter.drawText(QPointF(dashLeft + length + 4, baseline), text);
    };
    if (m_speeds) {
        // One swatch per speed step; kScaleWidth is kSteps swatches wide, so they fill the scale
        // exactly.
        for (int step = 0; step < PathSpeed::kSteps; ++step)
            painter.fillRect(QRectF(left + step * kSwatchWidth,
                                    middleOf(baseline) - kSwatchHeight / 2, kSwatchWidth,
                                    kSwatchHeight),
                             kStepColours[step]);
        dashThenText(left + kScaleWidth + kSwatchGap, kDashWidth, warningPen(), m_texts.tooFast);
        baseline += line;
        // The scale's middle value, centred under the scale's middle.
        const QString middle = QString::number(PathSpeed::kWarningMmPerS / 2);
        const qreal topHalf =
            metrics.horizontalAdvance(QString::number(PathSpeed::kWarningMmPerS)) / 2;
        painter.drawText(QPointF(left, baseline), QStringLiteral("0"));
        painter.drawText(
            QPointF(left + kScaleWidth / 2 - metrics.horizontalAdvance(middle) / 2, baseline),
            middle);
        painter.drawText(QPointF(left + kScaleWidth - topHalf, baseline), topSpeed());
        baseline += line;
    }
    // The refused line starts at the box's left edge: on the third line after the speed rows, or
    // on the first when there are none.
    if (m_refused) dashThenText(left, kRefusedDashWidth, refusedPen(), m_texts.refused);
}
