// Teach mode and reading the arm's position back into a new row.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "Statements.h"
#include "TaskCodes.h"
#include "UndoCommands.h"

#include <QUndoStack>

void MainWindow::manualClick() {
    if (!portOpenOrNotice()) return;
    writeComData(Statements::teachingMode());
}

void MainWindow::readAngleClick() {
    if (refusedWhileRecording()) return; // its row would land in the middle of the recording
    if (!portOpenOrNotice()) return;
    taskQueue.put(TaskCodes::READ_ANGLE);
}

void MainWindow::readAngleOver(int x, int y, int z) {
    std::optional<ActionRow> row = actionFromControls();
    if (!row) return;
    // The row records where the arm was taught; the working position stays where it was.
    row->action.xValue = x;
    row->action.yValue = y;
    row->action.zValue = z;
    document().undoStack().push(new AddRowCommand(group(), *row));
}
