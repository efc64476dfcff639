/*
 * Fits the scroll area's content to its viewport on each resize. The first fit or naturalSize()
 * measures the content as built, and it is measured only once, so every register call must come
 * before it. Each fit then derives the height left for the two columns and decides whether the
 * other column goes short. It asks ScreenFit for a picture row height and narrows widths and
 * margins when the width falls short. Each register call stores the built value beside its
 * alternative, so switching back restores what was built, and each apply step acts only when its
 * state changes.
 */
#include "ContentFit.h"

#include "ScreenFit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>

// The area's own resizes reach fit() through this filter; the area is also the parent that owns
// this object.
ContentFit::ContentFit(QScrollArea *area) : QObject(area), m_area(area) {
    area->installEventFilter(this);
}

void ContentFit::setPictureRow(const QVector<QWidget *> &pictures, QLayout *pictureColumn,
                               QLayout *otherColumn) {
    m_pictures.clear();
    // The full height is the minimum height at this moment, so the row must be registered before a
    // fit has shrunk it.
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

void ContentFit::setStretchingWidget(QWidget *widget, std::function<int()> wantedHeight) {
    m_stretching = widget;
    m_wantedHeight = std::move(wantedHeight);
}

void ContentFit::addShortSize(QWidget *widget, QSize size) {
    m_shortSizes.append({widget, widget->minimumSize(), size});
}

void ContentFit::addShortSpacing(QLayout *layout, const QMargins &margins, int spacing) {
    m_shortSpacings.append(
        {layout, layout->contentsMargins(), layout->spacing(), margins, spacing});
}

QSize ContentFit::naturalSize() {
    measure();
    return m_natural;
}

// Measured once, before anything is changed, so it describes the content as built.
void ContentFit::measure() {
    // Without a content widget nothing is marked as measured, so a later call measures once the
    // widget exists.
    if (m_measured || !m_area->widget()) return;
    m_measured = true;
    m_natural = m_area->widget()->minimumSizeHint();
    m_rowHeight = 0;
    for (const Picture &picture : m_pictures)
        m_rowHeight = qMax(m_rowHeight, picture.full);
    m_fullRow = m_rowHeight;
    if (!m_pictureColumn || !m_otherColumn) return;
    m_spacing = m_pictureColumn->spacing();
    // For example, a column of minimum height 500 with a 300 row and spacing 6 leaves 194 beside
    // the row.
    m_besideRow = m_pictureColumn->minimumSize().height() - m_fullRow - m_spacing;
    m_otherHeight = m_otherColumn->minimumSize().height();
    if (!m_stretching) return;
    const int index = m_otherColumn->indexOf(m_stretching);
    // The hint stays 0 unless the widget is a direct item of the other column.
    if (index >= 0) m_stretchingHint = m_otherColumn->itemAt(index)->sizeHint().height();
    m_otherHint = m_otherColumn->sizeHint().height();
    m_wanted = m_wantedHeight ? m_wantedHeight() : 0;
}

namespace {
// Sizes cached anywhere in the tree are computed afresh on the next question.
void invalidateTree(QLayout *layout) {
    // Child layouts keep their own cached sizes, hence the recursion.
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *child = layout->itemAt(i)->layout()) invalidateTree(child);
}
} // namespace

// Taken only after applyShort has set the short sizes, so the fresh measurement reflects them;
// once cached it is never measured again.
int ContentFit::otherShortHeight() {
    if (m_otherShort < 0) {
        invalidateTree(m_otherColumn);
        m_otherShort = m_otherColumn->minimumSize().height();
    }
    return m_otherShort;
}

void ContentFit::fit() {
    measure();
    // Without content or a picture row (full height 0) there is nothing to fit.
    if (!m_measured || m_fullRow == 0) return;
    const QSize room = m_area->maximumViewportSize();
    // What the content needs beyond its two columns (its own margins).
    const int columnsAtFull = qMax(m_besideRow + m_spacing + m_fullRow, m_otherHeight);
    // For example, natural height 540 with columns needing 500 leaves 40 outside; a 400 room then
    // gives the columns 360.
    const int outside = m_natural.height() - columnsAtFull;
    const int columns = room.height() - outside;
    // The stretching widget gets what its column leaves of the columns' height (at least the
    // picture column's without the row) once the rest have their preferred heights; with less
    // than that, it gets less than its own preferred height.
    applyShort(m_stretching &&
               qMax(columns, m_besideRow) - (m_otherHint - m_stretchingHint) < m_wanted);
    const int other = m_short ? otherShortHeight() : m_otherHeight;
    // A 300 row gives qCeil(120.0) = 120.
    const int smallest = qCeil(m_fullRow * kSmallestPictureShare);
    int row =
        ScreenFit::pictureRowHeight(columns, m_besideRow, other, m_spacing, m_fullRow, smallest);
    // A row height of 0 from ScreenFit is taken as the room alone hiding the row.
    const bool crowdedOut = row == 0;
    // Kept at its smallest even though the content then scrolls.
    if (crowdedOut && m_keepRow) row = smallest;
    // With outside 40, beside 194, spacing 6, row 120 and other 280, the content is 40 + max(320,
    // 280) = 360 high.
    const int height =
        outside + (row > 0 ? qMax(m_besideRow + m_spacing + row, other) : qMax(m_besideRow, other));
    // Content that still scrolls loses the scroll bar's width as well.
    int width = room.width();
    if (height > room.height()) width -= m_area->verticalScrollBar()->sizeHint().width();
    // Compact only while the usable width is below the width the content was built for.
    applyCompact(width < m_natural.width());
    applyPictureRow(row);
    // The signal fires only on a change, not on every fit.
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

void ContentFit::applyShort(bool isShort) {
    if (isShort == m_short) return;
    m_short = isShort;
    for (const ShortSize &entry : qAsConst(m_shortSizes)) {
        const QSize size = isShort ? entry.low : entry.built;
        // A negative part of the short size leaves that dimension alone in both states.
        if (entry.low.width() >= 0) entry.widget->setFixedWidth(size.width());
        if (entry.low.height() >= 0) entry.widget->setFixedHeight(size.height());
    }
    for (const ShortSpacing &entry : qAsConst(m_shortSpacings)) {
        entry.layout->setContentsMargins(isShort ? entry.lowMargins : entry.builtMargins);
        entry.layout->setSpacing(isShort ? entry.lowSpacing : entry.builtSpacing);
    }
    // Emitted after the short sizes are set, so the window rearranges on the new sizes.
    emit shortChanged(isShort);
}

void ContentFit::applyPictureRow(int height) {
    // measure() set the row height to the full height, so a fit with room enough changes no
    // picture.
    if (height == m_rowHeight) return;
    m_rowHeight = height;
    for (const Picture &picture : qAsConst(m_pictures)) {
        if (height == 0) {
            picture.widget->hide();
            continue;
        }
        // Scaled in proportion and truncated: a 200 picture in a row at 120 of 300 becomes 80.
        picture.widget->setFixedHeight(height == m_fullRow ? picture.full
                                                           : picture.full * height / m_fullRow);
        picture.widget->show();
    }
}

bool ContentFit::eventFilter(QObject *watched, QEvent *event) {
    // The event goes on to the area, never consumed here.
    if (watched == m_area && event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
}
