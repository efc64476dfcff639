#include "RecordingController.h"

#include "ActionDocument.h"
#include "Arm.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "Language.h"
#include "NumberEdit.h"
#include "PanelContext.h"
#include "UndoCommands.h"
#include "WholeNumber.h"

#include <QUndoStack>

RecordingController::RecordingController(PanelContext &context, ActionDocument &document,
                                         ImagButton *button, NumberEdit *firstDuration,
                                         QObject *parent)
    : QObject(parent), m_context(context), m_document(document), m_button(button),
      m_firstDuration(firstDuration) {
    Arm &arm = context.arm();
    // The rows and the end come from the arm's worker, in the order it read them.
    connect(&arm.recording(), &MotionRecording::recordedRow, this,
            &RecordingController::rowRecorded);
    connect(&arm.recording(), &MotionRecording::ended, this, &RecordingController::ended);
    connect(&arm, &Arm::modeChanged, this, &RecordingController::modeChanged);
}

void RecordingController::toggle() {
    if (m_context.arm().mode() == ArmModes::Mode::Recording) {
        stop();
        return;
    }
    if (m_context.refused(ArmModes::Command::Record)) return;
    // The first row is the move to where the recording starts; it takes the typed time.
    const std::optional<int> firstDuration = WholeNumber::parse(m_firstDuration->text());
    if (!firstDuration) {
        m_context.tellInfo(m_context.language().text("duration_invalid"));
        return;
    }
    m_context.arm().recording().start(*firstDuration); // the look follows the mode
}

void RecordingController::stop() {
    m_context.arm().recording().stop();
}

void RecordingController::modeChanged(ArmModes::Mode mode) {
    const bool recording = mode == ArmModes::Mode::Recording;
    if (recording == m_shown) return;
    m_shown = recording;
    showLook(recording);
}

void RecordingController::relabel() {
    m_button->setText(m_context.language().text(m_shown ? "stop_record" : "record"));
}

void RecordingController::showLook(bool on) {
    m_button->setImg(on ? QStringLiteral("stop-run.png") : QStringLiteral("record.png"));
    m_button->setBackground(on ? QStringLiteral("yellow") : QStringLiteral("white"));
    relabel();
}

// The nozzle's angle and suction are those the panel shows when the row arrives, so a user
// can switch suction while moving the arm.
void RecordingController::rowRecorded(const ArmPosition &position, int durationMs, int session) {
    const Arm &arm = m_context.arm();
    if (!arm.recording().isCurrent(session)) return; // read just before the user stopped
    const ArmMotion &motion = arm.motion();
    const ActionRow row = ActionGroup::make({durationMs, position.x, position.y, position.z,
                                             motion.nozzleAngle(), motion.suctionOn() ? 1 : 0});
    m_document.undoStack().push(new RecordedRowsCommand(m_document.group(), row, session));
}

void RecordingController::ended(int, bool silent) {
    // The recording has ended by then; the look follows the mode.
    // Not silent: the port failed under a read. The loss of the port may be reported after
    // this, with the recording already ended, so the user is told here.
    const Language &language = m_context.language();
    if (silent)
        m_context.tellError(language.text("read_angle_fail"));
    else
        m_context.dialogs().information(&m_context.window(), language.text("record"),
                                        language.text("record_port_lost"));
}
