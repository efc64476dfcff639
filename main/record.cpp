// Recording a motion taught by hand: in teach mode the worker reads the arm's position about
// five times a second, and every move of at least 2 mm becomes a row with the time it took.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "Console.h"
#include "ImagButton.h"
#include "MotionRecorder.h"
#include "NumberEdit.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TaskCodes.h"
#include "ToastTip.h"
#include "UndoCommands.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QUndoStack>
#include <utility>

namespace {
constexpr int kSamplePeriodMs = 200;
// A read-back not complete within this counts as a silent read.
constexpr int kSampleAnswerMs = 150;
constexpr int kSilentReadsToEnd = 4;
} // namespace

void MainWindow::recordClick() {
    if (recording) {
        stopRecording();
        return;
    }
    if (runningOnline) return;
    if (!portOpenOrNotice()) return;
    // The first row is the move to where the recording starts; it takes the typed time.
    const std::optional<int> firstDuration = parseWholeNumber(actionTimeEdit->text());
    if (!firstDuration) {
        toolTip->showText(QStringLiteral("info"), _translate("duration_invalid"));
        return;
    }
    const int session = ++m_recording;
    {
        QMutexLocker lock(&m_handoverMutex);
        m_recordHandover = session;
        m_recordFirstDuration = *firstDuration;
    }
    recording = true;
    showRecordingLook(true);
    writeComData(Statements::teachingMode());
    taskQueue.put(TaskCodes::RECORD_MOTION);
}

void MainWindow::stopRecording() {
    recording = false;
    showRecordingLook(false);
}

void MainWindow::showRecordingLook(bool on) {
    recordBtn->setImg(on ? QStringLiteral("stop-run.png") : QStringLiteral("record.png"));
    recordBtn->setBackground(on ? QStringLiteral("yellow") : QStringLiteral("white"));
    recordBtn->setText(_translate(on ? "stop_record" : "record"));
}

bool MainWindow::refusedWhileRecording() {
    if (!recording) return false;
    toolTip->showText(QStringLiteral("info"), _translate("recording_busy"));
    return true;
}

bool MainWindow::isCurrentRecording(int session) const {
    return recording.load() && session == m_recording.load();
}

// The nozzle's angle and suction are those the panel shows when the row arrives, so a user
// can switch suction while moving the arm.
void MainWindow::recordedRow(int x, int y, int z, int durationMs, int session) {
    if (!isCurrentRecording(session)) return; // read just before the user stopped
    const ActionRow row = ActionGroup::make({durationMs, x, y, z, nozzleValue, suck});
    document().undoStack().push(new RecordedRowsCommand(group(), row, session));
}

void MainWindow::handleRecordingEnded(int session) {
    if (isCurrentRecording(session)) stopRecording();
}

void MainWindow::recordMotion() {
    int session = 0;
    int firstDuration = 0;
    {
        // Taken once: a second task queued by a quick stop and start finds nothing left.
        QMutexLocker lock(&m_handoverMutex);
        session = std::exchange(m_recordHandover, 0);
        firstDuration = m_recordFirstDuration;
    }
    if (session == 0) return;
    MotionRecorder recorder(firstDuration);
    QElapsedTimer clock;
    clock.start();
    int silentReads = 0;
    while (isCurrentRecording(session) && running.load()) {
        const qint64 readAt = clock.elapsed();
        std::optional<Replies::Position> position;
        try {
            position = samplePosition();
        } catch (const std::exception &error) {
            // The port closed or vanished: the rows so far stay, the recording ends.
            Console::printLine(
                QStringLiteral("recording ended: %1").arg(QString::fromUtf8(error.what())));
            emit recordingEndedSignal(session);
            return;
        }
        if (position) {
            silentReads = 0;
            if (const std::optional<MotionRecorder::Row> row = recorder.take(*position, readAt))
                emit recordedRowSignal(row->position.x, row->position.y, row->position.z,
                                       row->durationMs, session);
        } else if (++silentReads >= kSilentReadsToEnd) {
            if (isCurrentRecording(session))
                emit tooltipShowSignal(QStringLiteral("error"), _translate("read_angle_fail"));
            emit recordingEndedSignal(session);
            return;
        }
        const qint64 rest = kSamplePeriodMs - (clock.elapsed() - readAt);
        if (rest > 0 && !waitUnlessStopping(int(rest))) return;
    }
}

std::optional<Replies::Position> MainWindow::samplePosition() {
    comPort->drain();
    writeComData(Statements::readPosition());
    // Read until the answer is complete, not for a fixed time: each read waits for the line
    // to fall quiet.
    const QDeadlineTimer deadline(kSampleAnswerMs);
    QString reply;
    for (;;) {
        reply += Replies::decodeLossy(comPort->readAll());
        const Replies::PositionParse parsed = Replies::parseReadPosition(reply);
        if (parsed.position || deadline.hasExpired()) {
            Console::printLine(reply);
            if (!parsed.position && !parsed.error.isEmpty()) Console::printLine(parsed.error);
            return parsed.position;
        }
    }
}
