#include "ContentFit.h"

#include "ScreenFit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

ContentFit::ContentFit(QScrollArea *area) : QObject(area), m_area(area) {
    area->installEventFilter(this);
}

void ContentFit::setPictureRow(const QVector<QWidget *> &pictures, QLayout *pictureColumn,
                               QLayout *otherColumn) {
    m_pictures.clear();
    for (QWidget *widget : pictures)
        m_pictures.append({widget, widget->minimumHeight()});
    m_pictureColumn = pictureColumn;
    m_otherColumn = otherColumn;
}

void ContentFit::addCompactWidth(QWidget *widget, int width) {
    m_widths.append({widget, widget->minimumWidth(), width});
}

void ContentFit::addCompactMargins(QLayout *layout, const QMargins &margins) {
    m_margins.append({layout, layout->contentsMargins(), margins});
}

QSize ContentFit::naturalSize() {
    measure();
    return m_natural;
}

// Measured once, before anything is changed, so it describes the content as built.
void ContentFit::measure() {
    if (m_measured || !m_area->widget()) return;
    m_measured = true;
    m_natural = m_area->widget()->minimumSizeHint();
    m_rowHeight = 0;
    for (const Picture &picture : m_pictures)
        m_rowHeight = qMax(m_rowHeight, picture.full);
    m_fullRow = m_rowHeight;
    if (!m_pictureColumn || !m_otherColumn) return;
    m_spacing = m_pictureColumn->spacing();
    m_besideRow = m_pictureColumn->minimumSize().height() - m_fullRow - m_spacing;
    m_otherHeight = m_otherColumn->minimumSize().height();
}

void ContentFit::fit() {
    measure();
    if (!m_measured || m_fullRow == 0) return;
    const QSize room = m_area->maximumViewportSize();
    // What the content needs beyond its two columns (its own margins).
    const int columnsAtFull = qMax(m_besideRow + m_spacing + m_fullRow, m_otherHeight);
    const int outside = m_natural.height() - columnsAtFull;
    const int smallest = qCeil(m_fullRow * kSmallestPictureShare);
    int row = ScreenFit::pictureRowHeight(room.height() - outside, m_besideRow, m_otherHeight,
                                          m_spacing, m_fullRow, smallest);
    const bool crowdedOut = row == 0;
    if (crowdedOut && m_keepRow) row = smallest;
    const int height = outside + (row > 0 ? qMax(m_besideRow + m_spacing + row, m_otherHeight)
                                          : qMax(m_besideRow, m_otherHeight));
    // Content that still scrolls loses the scroll bar's width as well.
    int width = room.width();
    if (height > room.height()) width -= m_area->verticalScrollBar()->sizeHint().width();
    applyCompact(width < m_natural.width());
    applyPictureRow(row);
    if (crowdedOut != m_crowdedOut) {
        m_crowdedOut = crowdedOut;
        emit pictureRowCrowded(crowdedOut);
    }
}

void ContentFit::setKeepPictureRow(bool keep) {
    if (keep == m_keepRow) return;
    m_keepRow = keep;
    fit();
}

void ContentFit::applyCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    for (const Width &entry : qAsConst(m_widths))
        entry.widget->setFixedWidth(compact ? entry.compact : entry.built);
    for (const Margins &entry : qAsConst(m_margins))
        entry.layout->setContentsMargins(compact ? entry.compact : entry.built);
}

void ContentFit::applyPictureRow(int height) {
    if (height == m_rowHeight) return;
    m_rowHeight = height;
    for (const Picture &picture : qAsConst(m_pictures)) {
        if (height == 0) {
            picture.widget->hide();
            continue;
        }
        picture.widget->setFixedHeight(height == m_fullRow ? picture.full
                                                           : picture.full * height / m_fullRow);
        picture.widget->show();
    }
}

bool ContentFit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_area && event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
}
