/*
 * Records a motion taught by hand. start() takes the Recording mode, puts the arm in teach mode
 * and queues record() on the worker thread, which reads the position every 200 ms until the
 * recording is no longer current, the worker stops, a read throws, or the arm goes silent. Each
 * answered read is handed back to the interface thread through a queued call. That call does
 * nothing once its session is no longer current, so a read made just before a stop changes
 * nothing. stop() and finish() clear the current session and return the mode to Idle, while
 * ended() is emitted only when the loop itself ends the recording.
 */
#include "MotionRecording.h"

#include "ArmMode.h"
#include "ArmMotion.h"
#include "ArmWorker.h"
#include "Console.h"
#include "MotionRecorder.h"
#include "PromptExchange.h"
#include "SerialLink.h"
#include "Statements.h"
#include "StopSignal.h"

#include <QElapsedTimer>

namespace {
// A read every kSamplePeriodMs; one not answered within kSampleAnswerMs counts as silent, and
// kSilentReadsToEnd silent reads in a row end the recording.
constexpr int kSamplePeriodMs = 200;
// A read gets at most 150 ms of the 200 ms period, so a silent read still leaves about 50 ms of
// rest. Four silent reads in a row end the recording after roughly 800 ms with no answer.
constexpr int kSampleAnswerMs = 150;
constexpr int kSilentReadsToEnd = 4;

ArmPosition fromReply(const Replies::Position &p) {
    return {p.x, p.y, p.z};
}
} // namespace

MotionRecording::MotionRecording(ArmWorker &worker, ArmMode &mode, ArmMotion &motion,
                                 QObject *parent)
    : QObject(parent), m_worker(worker), m_mode(mode), m_motion(motion) {}

int MotionRecording::start(int firstDurationMs) {
    // The mode must be Idle and must also accept Recording; otherwise 0 is returned and nothing is
    // queued.
    if (m_mode.mode() != ArmModes::Mode::Idle || !m_mode.set(ArmModes::Mode::Recording)) return 0;
    // Numbers start at 1, so 0 stays free to mean "no recording".
    const int session = ++m_sessions;
    m_current = session;
    m_motion.teach();
    m_worker.put({ArmTask::Kind::Record,
                  [this, session, firstDurationMs] { record(session, firstDurationMs); }});
    return session;
}

void MotionRecording::stop() {
    const int session = m_current.load();
    if (session == 0) return;
    finish(session);
    m_motion.refreshPosition(); // where the hand left it
}

void MotionRecording::finish(int session) {
    if (!isCurrent(session)) return;
    m_current = 0;
    // The mode is put back only while it is still Recording, so a mode set since then is left as
    // it is.
    if (m_mode.mode() == ArmModes::Mode::Recording) m_mode.set(ArmModes::Mode::Idle);
}

void MotionRecording::portLost() {
    // The worker loop sees this at its next isCurrent check and returns. Any report still queued
    // finds the session not current and emits no ended.
    m_current = 0;
}

void MotionRecording::record(int session, int firstDurationMs) {
    MotionRecorder recorder(firstDurationMs);
    QElapsedTimer clock;
    clock.start();
    int silentReads = 0;
    // A report runs on the interface thread. One that arrives after a user stop finds the session
    // not current and does nothing.
    const auto report = [this, session](bool silent) {
        QMetaObject::invokeMethod(
            this,
            [this, session, silent] {
                if (!isCurrent(session)) return;
                finish(session);
                emit ended(session, silent);
            },
            Qt::QueuedConnection);
    };
    while (isCurrent(session) && m_worker.running()) {
        const qint64 readAt = clock.elapsed();
        std::optional<Replies::Position> position;
        try {
            position = sample();
        } catch (const std::exception &error) {
            // The port closed or vanished: the rows so far stay, the recording ends.
            Console::printLine(
                QStringLiteral("recording ended: %1").arg(QString::fromUtf8(error.what())));
            // When the worker itself is stopping, the failed read ends the loop without an ended
            // signal.
            if (m_worker.running()) report(false);
            return;
        }
        if (position) {
            silentReads = 0;
            const ArmPosition at = fromReply(*position);
            // take() may give no row, while the display is still told the position of every
            // answered read.
            std::optional<MotionRecorder::Row> row = recorder.take(*position, readAt);
            QMetaObject::invokeMethod(
                this,
                [this, at, row, session] {
                    if (!isCurrent(session)) return; // read just before the user stopped
                    m_motion.seen(at);               // the display follows the hand
                    if (row) emit recordedRow(fromReply(row->position), row->durationMs, session);
                },
                Qt::QueuedConnection);
        } else if (++silentReads >= kSilentReadsToEnd) {
            report(true);
            return;
        }
        // The time the read took is subtracted from the period: a read taking 120 ms leaves an 80
        // ms wait. When waitFor returns false, the loop ends with no report.
        const qint64 rest = kSamplePeriodMs - (clock.elapsed() - readAt);
        if (rest > 0 && !m_worker.stopSignal().waitFor(int(rest))) return;
    }
}

std::optional<Replies::Position> MotionRecording::sample() {
    const QString statement = Statements::readPosition();
    const Answer answer = m_worker.prompt().ask(statement, kSampleAnswerMs);
    if (!answer.answered()) return std::nullopt;
    const Replies::PositionParse parsed =
        Replies::parseReadPosition(statement + QStringLiteral("\r\n") + answer.text);
    // An answer that yields no position returns nullopt, so record() counts it as a silent read
    // just as if there had been no answer.
    if (!parsed.position && !parsed.error.isEmpty()) Console::printLine(parsed.error);
    return parsed.position;
}
