// Editing the action table: add, insert, update, delete, and moving the arm to a row.
#include "MainWindow.h"

#include "Console.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "TaskCodes.h"
#include "ToastTip.h"

#include <QMutexLocker>
#include <QSlider>
#include <QTableWidget>

std::optional<MainWindow::NewRow> MainWindow::actionFromControls() {
    const QString durationText = actionTimeEdit->text();
    const std::optional<int> duration = parseWholeNumber(durationText);
    if (!duration) {
        // An empty field would otherwise become a zero-length move in the group.
        toolTip->showText(QStringLiteral("info"), _translate("duration_invalid"));
        return std::nullopt;
    }
    NewRow row;
    row.action.duration = *duration;
    {
        QMutexLocker lock(&posMutex);
        row.action.xValue = xValue;
        row.action.yValue = yValue;
        row.action.zValue = zValue;
    }
    row.action.nozzleValue = nozzleValue;
    row.action.suck = suck;
    row.cells = {durationText,
                 QString::number(row.action.xValue),
                 QString::number(row.action.yValue),
                 QString::number(row.action.zValue),
                 QString::number(row.action.nozzleValue),
                 QString::number(row.action.suck)};
    return row;
}

void MainWindow::appendActionRow(const NewRow &row) {
    const int r = actionList->rowCount();
    actionList->setRowCount(r + 1);
    setSelectCurrentRow(r);
    setIndexCell(r);
    fillRow(r, row.cells);
    actionList->scrollToBottom();
    actionsInfo.append(row.action);
    updateTotalDuration();
    needSave = true;
}

void MainWindow::addAction() {
    if (const std::optional<NewRow> row = actionFromControls()) appendActionRow(*row);
}

void MainWindow::insertAction() {
    if (runningOnline) return;
    const std::optional<NewRow> row = actionFromControls();
    if (!row) return;
    const int r = std::max(actionList->currentRow(), 0);
    actionList->insertRow(r);
    setSelectCurrentRow(r);
    setIndexCell(r);
    fillRow(r, row->cells);
    updateIndexs();
    actionsInfo.insert(std::min(r, int(actionsInfo.size())), row->action);
    updateTotalDuration();
    needSave = true;
}

void MainWindow::updateAction() {
    if (runningOnline) return;
    const int r = actionList->currentRow();
    if (r < 0) return;
    const std::optional<NewRow> row = actionFromControls();
    if (!row) return;
    fillRow(r, row->cells);
    if (r < actionsInfo.size()) actionsInfo[r] = row->action;
    updateTotalDuration();
    needSave = true;
}

void MainWindow::deleteAction() {
    if (runningOnline) return;
    const int r = actionList->currentRow();
    if (r != -1) {
        actionList->removeRow(r);
        if (r < actionsInfo.size()) actionsInfo.removeAt(r);
    }
    const int rows = actionList->rowCount();
    if (rows > 0)
        setSelectCurrentRow(r >= rows ? r - 1 : r);
    else
        setSelectCurrentRow(-1);
    updateIndexs();
    updateTotalDuration();
    needSave = true;
}

void MainWindow::actionSelect(QTableWidgetItem *item) {
    if (!item) return;
    const int r = actionList->currentRow();
    Console::printLine(QString::number(actionList->currentColumn()));
    if (item->column() == 0 && r >= 0) moveArmToRow(r);
    setSelectCurrentRow(r);
}

void MainWindow::moveArmToRow(int r) {
    const std::optional<ActionInfo> row = readRow(r);
    if (!row) return;
    {
        QMutexLocker lock(&posMutex);
        xValue = row->xValue;
        yValue = row->yValue;
        zValue = row->zValue;
    }
    showPositionLabels(row->xValue, row->yValue, row->zValue);
    taskQueue.put(TaskCodes::withArgument(
        TaskCodes::SET_XYZ_VALUE,
        Statements::setPosition(row->xValue, row->yValue, row->zValue, row->duration)));
    nozzleSlider->setValue(row->nozzleValue);
    setSuckStatus(row->suck);
}
