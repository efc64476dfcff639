// Editing the action table: add, insert, update, delete, and moving the arm to a row.
#include "MainWindow.h"

#include "Console.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "ToastTip.h"
#include "UndoCommands.h"

#include <QMutexLocker>
#include <QSlider>
#include <QTableWidget>
#include <QUndoStack>

std::optional<MainWindow::TableRow> MainWindow::actionFromControls() {
    const QString durationText = actionTimeEdit->text();
    const std::optional<int> duration = parseWholeNumber(durationText);
    if (!duration) {
        // An empty field would otherwise become a zero-length move in the group.
        toolTip->showText(QStringLiteral("info"), _translate("duration_invalid"));
        return std::nullopt;
    }
    TableRow row;
    row.action.duration = *duration;
    const ArmPosition at = m_arm->working();
    row.action.xValue = at.x;
    row.action.yValue = at.y;
    row.action.zValue = at.z;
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

// Every change goes through the undo stack; the commands do the work (UndoCommands.h).
void MainWindow::appendActionRow(const TableRow &row) {
    const int r = actionList->rowCount();
    actionList->setRowCount(r + 1);
    setSelectCurrentRow(r);
    setIndexCell(r);
    fillRow(r, row.cells);
    actionList->scrollToBottom();
    actionsInfo.append(row.action);
    updateTotalDuration();
}

void MainWindow::addAction() {
    if (refused(ArmModes::Command::AddRow)) return;
    if (const std::optional<TableRow> row = actionFromControls())
        undoStack->push(new AddRowCommand(*this, *row));
}

void MainWindow::insertAction() {
    if (refused(ArmModes::Command::EditTable)) return;
    const std::optional<TableRow> row = actionFromControls();
    if (!row) return;
    undoStack->push(new InsertRowCommand(*this, std::max(actionList->currentRow(), 0), *row));
}

void MainWindow::updateAction() {
    if (refused(ArmModes::Command::EditTable)) return;
    const int r = actionList->currentRow();
    if (r < 0) return;
    const std::optional<TableRow> row = actionFromControls();
    if (!row) return;
    undoStack->push(new UpdateRowCommand(*this, r, *row));
}

// Without a current row nothing is removed, yet the markers are cleared and the group counts
// as changed, as ever; so that too is a command.
void MainWindow::deleteAction() {
    if (refused(ArmModes::Command::EditTable)) return;
    undoStack->push(new DeleteRowCommand(*this, actionList->currentRow()));
}

void MainWindow::actionSelect(QTableWidgetItem *item) {
    if (!item) return;
    const int r = actionList->currentRow();
    Console::printLine(QString::number(actionList->currentColumn()));
    // The marker's click moves the arm: not while a hand moves it for a recording, nor while
    // a run moves it.
    if (item->column() == 0 && r >= 0 && !refused(ArmModes::Command::MoveToRow)) moveArmToRow(r);
    setSelectCurrentRow(r);
}

void MainWindow::moveArmToRow(int r) {
    const std::optional<ActionInfo> row = readRow(r);
    if (!row) return;
    showPositionLabels(row->xValue, row->yValue, row->zValue);
    m_arm->moveTo({row->xValue, row->yValue, row->zValue}, row->duration);
    nozzleSlider->setValue(row->nozzleValue);
    setSuckStatus(row->suck);
}
