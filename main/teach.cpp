// Teach mode and reading the arm's position back into a new row.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "ImagButton.h"
#include "Statements.h"
#include "ToastTip.h"
#include "UndoCommands.h"

#include <QLabel>
#include <QUndoStack>

void MainWindow::manualClick() {
    if (refused(ArmModes::Command::Teach)) return;
    m_arm->motion().teach();
}

void MainWindow::showTeachingLook(bool on) {
    manualBtn->setBackground(on ? QStringLiteral("yellow") : QStringLiteral("white"));
    if (on)
        showXYZValueSetStatus(true, translated("teach_note"));
    else if (xyzSetStatusLabel->text() == translated("teach_note"))
        xyzSetStatusLabel->clear();
}

void MainWindow::readAngleClick() {
    // Refused while recording: its row would land in the middle of the recording.
    if (refused(ArmModes::Command::ReadPosition)) return;
    m_arm->motion().readPosition();
}

void MainWindow::readAngleOver(const ArmPosition &position) {
    const int x = position.x, y = position.y, z = position.z;
    std::optional<ActionRow> row = actionFromControls();
    if (!row) return;
    // The row records where the arm was taught; the arm object starts the next jog there.
    row->action.xValue = x;
    row->action.yValue = y;
    row->action.zValue = z;
    document().undoStack().push(new AddRowCommand(group(), *row));
}
