// Recording a motion taught by hand: in teach mode the arm's worker reads its position about
// five times a second, and every move of at least 2 mm becomes a row with the time it took.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "Console.h"
#include "ImagButton.h"
#include "NumberEdit.h"
#include "ToastTip.h"
#include "UndoCommands.h"
#include "WholeNumber.h"

#include <QUndoStack>

void MainWindow::recordClick() {
    if (m_arm->recording()) {
        stopRecording();
        return;
    }
    if (refused(ArmModes::Command::Record)) return;
    // The first row is the move to where the recording starts; it takes the typed time.
    const std::optional<int> firstDuration = WholeNumber::parse(actionTimeEdit->text());
    if (!firstDuration) {
        toolTip->showText(QStringLiteral("info"), _translate("duration_invalid"));
        return;
    }
    m_arm->startRecording(*firstDuration); // the look follows the mode
}

void MainWindow::stopRecording() {
    m_arm->stopRecording();
}

void MainWindow::showRecordingLook(bool on) {
    recordBtn->setImg(on ? QStringLiteral("stop-run.png") : QStringLiteral("record.png"));
    recordBtn->setBackground(on ? QStringLiteral("yellow") : QStringLiteral("white"));
    recordBtn->setText(_translate(on ? "stop_record" : "record"));
}

// The nozzle's angle and suction are those the panel shows when the row arrives, so a user
// can switch suction while moving the arm.
void MainWindow::recordedRow(const ArmPosition &position, int durationMs, int session) {
    if (!m_arm->isCurrentRecording(session)) return; // read just before the user stopped
    const ActionRow row =
        ActionGroup::make({durationMs, position.x, position.y, position.z, nozzleValue, suck});
    document().undoStack().push(new RecordedRowsCommand(group(), row, session));
}

void MainWindow::handleRecordingEnded(int session, bool silent) {
    if (!m_arm->isCurrentRecording(session)) return;
    stopRecording();
    // Not silent: the port failed under a read. The loss of the port may be reported after
    // this, with the recording already ended, so the user is told here.
    if (silent)
        toolTip->showText(QStringLiteral("error"), _translate("read_angle_fail"));
    else
        dialogs().information(this, _translate("record"), _translate("record_port_lost"));
}
