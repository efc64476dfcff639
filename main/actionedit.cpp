// Editing the action group: add, insert, update, delete, and moving the arm to a row.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "Console.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "ToastTip.h"
#include "UndoCommands.h"
#include "WholeNumber.h"

#include <QMutexLocker>
#include <QSlider>
#include <QTableView>

std::optional<ActionRow> MainWindow::actionFromControls() {
    const QString durationText = actionTimeEdit->text();
    const std::optional<int> duration = WholeNumber::parse(durationText);
    if (!duration) {
        // An empty field would otherwise become a zero-length move in the group.
        toolTip->showText(QStringLiteral("info"), translated("duration_invalid"));
        return std::nullopt;
    }
    ActionInfo action;
    action.duration = *duration;
    const ArmMotion &motion = m_arm->motion();
    const ArmPosition at = motion.working();
    action.xValue = at.x;
    action.yValue = at.y;
    action.zValue = at.z;
    action.nozzleValue = motion.nozzleAngle();
    action.suck = motion.suctionOn() ? 1 : 0;
    return ActionGroup::make(action, durationText);
}

bool MainWindow::refusesTableEdit(TableEdit edit) {
    // Rows may still be added while a run plays; every other change waits for its end.
    return refused(edit == TableEdit::Add ? ArmModes::Command::AddRow
                                          : ArmModes::Command::EditTable);
}

// Every change goes through the undo stack; the commands do the work (UndoCommands.h).
void MainWindow::addAction() {
    if (refusesTableEdit(TableEdit::Add)) return;
    if (const std::optional<ActionRow> row = actionFromControls())
        document().undoStack().push(new AddRowCommand(group(), *row));
}

void MainWindow::insertAction() {
    if (refusesTableEdit()) return;
    const std::optional<ActionRow> row = actionFromControls();
    if (!row) return;
    document().undoStack().push(new InsertRowCommand(group(), std::max(currentRow(), 0), *row));
}

void MainWindow::updateAction() {
    if (refusesTableEdit()) return;
    const int r = currentRow();
    if (r < 0) return;
    const std::optional<ActionRow> row = actionFromControls();
    if (!row) return;
    document().undoStack().push(new UpdateRowCommand(group(), r, *row));
}

// Without a current row nothing is removed, yet the markers are cleared and the group counts
// as changed, as ever; so that too is a command.
void MainWindow::deleteAction() {
    // With no row to delete nothing changes, so nothing becomes unsaved.
    const int row = currentRow();
    if (row < 0 || row >= group().size()) return;
    if (refusesTableEdit()) return;
    document().undoStack().push(new DeleteRowCommand(group(), row));
}

void MainWindow::actionSelect(const QModelIndex &index) {
    if (!index.isValid()) return;
    const int r = currentRow();
    Console::printLine(QString::number(actionList->currentIndex().column()));
    // The marker's click moves the arm: not while a hand moves it for a recording, nor while
    // a run moves it.
    if (index.column() == ActionGroup::Marker && r >= 0 && !refused(ArmModes::Command::MoveToRow))
        moveArmToRow(r);
    setSelectCurrentRow(r);
}

void MainWindow::moveArmToRow(int r) {
    if (r < 0 || r >= group().size()) return;
    const ActionInfo row = group().at(r).action;
    // With an arm, the labels and the nozzle follow its answer: a move it refuses leaves them,
    // and the nozzle, as they were. Without one, the controls simply take the row.
    if (!m_arm->isOpen()) showPositionLabels(row.xValue, row.yValue, row.zValue);
    m_arm->motion().moveToRow(row);
}
