// The action table: rows, the current-row marker, numbering, the total and the read-out.
#include "MainWindow.h"

#include "LanguageTool.h"
#include "PictureLoader.h"
#include "ToastTip.h"
#include "WholeNumber.h"

#include <QLabel>
#include <QTableWidget>
#include <algorithm>

namespace {
constexpr int kMarkerColumn = 0;
constexpr int kIndexColumn = 1;
constexpr int kFirstValueColumn = 2; // duration, then x, y, z, nozzle, suck

QTableWidgetItem *valueItem(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// An empty marker cell: it takes clicks and shows the row's selection, but holds no text of
// its own to edit, since nothing typed there would belong to the group.
QTableWidgetItem *markerCell() {
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem *fixedItem() {
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
} // namespace

std::optional<int> MainWindow::cellNumber(int row, int column) const {
    const QTableWidgetItem *item = actionList->item(row, column);
    return item ? WholeNumber::parse(item->text()) : std::nullopt;
}

void MainWindow::fillRow(int row, const ActionFile::Row &cells) {
    const QString texts[] = {cells.duration, cells.x, cells.y, cells.z, cells.nozzle, cells.suck};
    for (int i = 0; i < 6; ++i)
        actionList->setItem(row, kFirstValueColumn + i, valueItem(texts[i]));
}

void MainWindow::setIndexCell(int row) {
    QTableWidgetItem *item = fixedItem();
    item->setText(QString::number(row + 1));
    actionList->setItem(row, kIndexColumn, item);
}

void MainWindow::setSelectCurrentRow(int row) {
    const int rows = actionList->rowCount();
    // Every row keeps a cell in the marker column, whatever filled the table: a row without one
    // reports no click there, so its marker could never be clicked. Unmarked cells are left as
    // they are, which keeps a marker change cheap on a long table.
    for (int r = 0; r < rows; ++r) {
        const QTableWidgetItem *cell = actionList->item(r, kMarkerColumn);
        if (!cell || !cell->icon().isNull()) actionList->setItem(r, kMarkerColumn, markerCell());
    }
    if (row < 0 || row >= rows) return;
    QTableWidgetItem *marker = fixedItem();
    marker->setIcon(PictureLoader::icon(QStringLiteral("play.png")));
    actionList->setItem(row, kMarkerColumn, marker);
    actionList->selectRow(row);
}

void MainWindow::updateIndexs() {
    for (int r = 0; r < actionList->rowCount(); ++r)
        setIndexCell(r);
}

void MainWindow::updateTotalDuration() {
    qint64 total = 0;
    for (const ActionInfo &action : qAsConst(actionsInfo))
        total += action.duration;
    totalTimeLabel->setText(QString::number(double(total) / 1000.0, 'f', 3) + QLatin1Char('s'));
}

void MainWindow::updateActionsInfo() {
    actionsInfo.clear();
    actionsInfo.reserve(actionList->rowCount());
    for (int r = 0; r < actionList->rowCount(); ++r) {
        ActionInfo action;
        int *fields[] = {&action.duration, &action.xValue,      &action.yValue,
                         &action.zValue,   &action.nozzleValue, &action.suck};
        for (int i = 0; i < 6; ++i)
            *fields[i] = cellNumber(r, kFirstValueColumn + i).value_or(0);
        actionsInfo.append(action);
    }
    updateTotalDuration();
}

std::optional<ActionInfo> MainWindow::readRow(int row) {
    ActionInfo action;
    int *fields[] = {&action.duration, &action.xValue,      &action.yValue,
                     &action.zValue,   &action.nozzleValue, &action.suck};
    for (int i = 0; i < 6; ++i) {
        const std::optional<int> value = cellNumber(row, kFirstValueColumn + i);
        if (!value) {
            // A hand-edited cell that is not a whole number must not turn into a silent 0 in
            // a saved file or on the arm.
            toolTip->showText(
                QStringLiteral("error"),
                LanguageTool::fill(_translate("cell_invalid"), QString::number(row + 1)));
            actionList->setCurrentCell(row, kFirstValueColumn + i);
            return std::nullopt;
        }
        *fields[i] = *value;
    }
    return action;
}

std::optional<QVector<ActionInfo>> MainWindow::generateActionsJson() {
    QVector<ActionInfo> actions;
    actions.reserve(actionList->rowCount());
    for (int r = 0; r < actionList->rowCount(); ++r) {
        const std::optional<ActionInfo> action = readRow(r);
        if (!action) return std::nullopt;
        actions.append(*action);
    }
    return actions;
}

void MainWindow::clearAction() {
    actionList->setRowCount(0);
}

int MainWindow::markedRow() const {
    for (int r = 0; r < actionList->rowCount(); ++r) {
        const QTableWidgetItem *cell = actionList->item(r, kMarkerColumn);
        if (cell && !cell->icon().isNull()) return r;
    }
    return -1;
}

ActionInfo MainWindow::recordOf(const ActionFile::Row &cells) {
    ActionInfo action;
    const QString *texts[] = {&cells.duration, &cells.x,      &cells.y,
                              &cells.z,        &cells.nozzle, &cells.suck};
    int *fields[] = {&action.duration, &action.xValue,      &action.yValue,
                     &action.zValue,   &action.nozzleValue, &action.suck};
    for (int i = 0; i < 6; ++i)
        *fields[i] = WholeNumber::parse(*texts[i]).value_or(0);
    return action;
}

MainWindow::TableRow MainWindow::tableRow(int row) const {
    TableRow content;
    QString *texts[] = {&content.cells.duration, &content.cells.x,      &content.cells.y,
                        &content.cells.z,        &content.cells.nozzle, &content.cells.suck};
    for (int i = 0; i < 6; ++i) {
        const QTableWidgetItem *item = actionList->item(row, kFirstValueColumn + i);
        *texts[i] = item ? item->text() : QString();
    }
    // The record can differ from the cells after an edit in place; it is kept as it is.
    content.action = row < actionsInfo.size() ? actionsInfo.at(row) : recordOf(content.cells);
    return content;
}

void MainWindow::insertTableRow(int row, const TableRow &content) {
    row = qBound(0, row, actionList->rowCount());
    actionList->insertRow(row);
    actionList->setItem(row, kMarkerColumn, markerCell());
    setIndexCell(row);
    fillRow(row, content.cells);
    actionsInfo.insert(std::min(row, int(actionsInfo.size())), content.action);
}

void MainWindow::removeTableRow(int row) {
    if (row < 0 || row >= actionList->rowCount()) return;
    actionList->removeRow(row);
    if (row < actionsInfo.size()) actionsInfo.removeAt(row);
}

void MainWindow::setTableRow(int row, const TableRow &content) {
    if (row < 0 || row >= actionList->rowCount()) return;
    fillRow(row, content.cells);
    if (row < actionsInfo.size()) actionsInfo[row] = content.action;
}

MainWindow::TableState MainWindow::tableState() const {
    TableState state;
    state.rows.reserve(actionList->rowCount());
    for (int r = 0; r < actionList->rowCount(); ++r)
        state.rows.append(tableRow(r));
    state.markedRow = markedRow();
    state.path = filePathLabel->text();
    return state;
}

void MainWindow::setTableState(const TableState &state) {
    const int rows = state.rows.size();
    actionList->setUpdatesEnabled(false);
    clearAction();
    actionList->setRowCount(rows);
    actionsInfo.clear();
    actionsInfo.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        setIndexCell(r);
        fillRow(r, state.rows.at(r).cells);
        actionsInfo.append(state.rows.at(r).action);
    }
    setSelectCurrentRow(state.markedRow);
    actionList->setUpdatesEnabled(true);
    updateTotalDuration();
    filePathLabel->setText(state.path);
}
