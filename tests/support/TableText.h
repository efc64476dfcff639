#pragma once

// The action table as text, read from its model the way the view shows it: the one helper
// for every test that checks what the table holds.
#include "ActionGroup.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

namespace TableText {

// The texts of one column, top to bottom.
inline QStringList column(const QAbstractItemModel &model, int column) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, column).data().toString());
    return texts;
}

// The rows that show the current-row marker.
inline QList<int> markedRows(const QAbstractItemModel &model) {
    QList<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, ActionGroup::Marker).data(ActionGroup::MarkedRole).toBool())
            rows.append(r);
    return rows;
}

// Every cell from the index column on, row by row, one text per cell.
inline QStringList cells(const QAbstractItemModel &model) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = ActionGroup::Index; c < model.columnCount(); ++c)
            texts.append(model.index(r, c).data().toString());
    return texts;
}

// One line per row, "|"-joined from the index column on; the marked row starts with ">".
inline QStringList rows(const QAbstractItemModel &model) {
    QStringList lines;
    const QList<int> marked = markedRows(model);
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList texts;
        for (int c = ActionGroup::Index; c < model.columnCount(); ++c)
            texts.append(model.index(r, c).data().toString());
        lines.append((marked.contains(r) ? QStringLiteral(">") : QString()) +
                     texts.join(QLatin1Char('|')));
    }
    return lines;
}

} // namespace TableText
