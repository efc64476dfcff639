#include "OnlineRun.h"

#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmWorker.h"
#include "Console.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TableUpload.h"
#include "Transfer.h"

namespace {
const QString kRunOnlineName = QStringLiteral("runonline");
const QString kRunOnlineFile = QStringLiteral("runonline.rob");
} // namespace

OnlineRun::OnlineRun(ArmLink &link, ArmWorker &worker, ArmMode &mode, QObject *parent)
    : QObject(parent), m_link(link), m_worker(worker), m_mode(mode) {
    qRegisterMetaType<TransferResult>();
}

int OnlineRun::start(const QVector<ActionInfo> &actions) {
    auto transfer = std::make_shared<Transfer>(Transfer::Kind::RunUpload, kRunOnlineFile);
    if (!m_mode.allows(ArmModes::Command::OnlineRun) || !m_mode.begin(transfer)) return 0;
    const int run = ++m_runs;
    m_current = run;
    m_worker.put(
        {ArmTask::Kind::RunUpload, [this, run, actions, transfer] {
             TransferResult result = TableUpload::store(
                 m_worker, actions, kRunOnlineFile, *transfer, [this](int sent, int total) {
                     QMetaObject::invokeMethod(
                         this, [this, sent, total] { emit transferProgress(sent, total); },
                         Qt::QueuedConnection);
                 });
             if (result.outcome == TransferResult::Outcome::Stopped) return;
             // Cancelled after the file was in place: starting the arm now would move
             // it after it was told to stop.
             const bool start = result && !transfer->cancelled() && isCurrent(run);
             if (start) {
                 // The upload ended on the controller's prompt, so it is ready.
                 m_worker.serial().write(Statements::runActionGroup(kRunOnlineName));
                 m_worker.put({ArmTask::Kind::FollowRun, [this, run] { follow(run); }});
             } else if (result) {
                 result = TransferResult::failed(QStringLiteral("cancelled by the user"),
                                                 TransferResult::Failure::Cancelled);
             }
             if (!result) Console::printLine(result.reason);
             QMetaObject::invokeMethod(
                 this, [this, run, transfer, result] { applyUploaded(run, transfer, result); },
                 Qt::QueuedConnection);
         }});
    return run;
}

void OnlineRun::applyUploaded(int run, const std::shared_ptr<Transfer> &transfer,
                              const TransferResult &result) {
    transfer->setResult(result);
    const bool held = m_mode.holds(transfer.get());
    if (!result) {
        // Nothing played: the arm stands where it stood.
        if (held) m_mode.set(ArmModes::Mode::Idle);
        if (isCurrent(run)) m_current = 0;
        emit uploadFailed(result);
        return;
    }
    if (!held || !isCurrent(run) || transfer->cancelled()) {
        // Stopped (or the port lost) in the moment the run was starting: it stops at once.
        if (m_link.isOpen()) m_link.write(Statements::stopActionGroup());
        if (held) m_mode.set(ArmModes::Mode::Idle);
        finish(run);
        return;
    }
    m_mode.set(ArmModes::Mode::OnlineRun);
    emit runStarted(run);
}

void OnlineRun::stop() {
    switch (m_mode.mode()) {
    case ArmModes::Mode::RunUpload:
        // Final for this upload; the mode goes once it has cleaned up.
        if (Transfer *transfer = m_mode.transfer()) transfer->cancel();
        return;
    case ArmModes::Mode::OnlineRun:
        m_link.write(Statements::stopActionGroup());
        end();
        return;
    default:
        return;
    }
}

void OnlineRun::end() {
    if (m_mode.mode() == ArmModes::Mode::OnlineRun) m_mode.set(ArmModes::Mode::Idle);
    finish(m_current.load());
}

void OnlineRun::finish(int run) {
    if (run == 0) return;
    if (isCurrent(run)) m_current = 0;
    emit ended(run);
}

void OnlineRun::repeat(int run) {
    if (!isCurrent(run)) return;
    m_worker.type(Statements::runActionGroup(kRunOnlineName));
    emit rowStarted(0, run);
}

void OnlineRun::portLost() {
    m_current = 0; // the follow ends at its next read; the upload fails on its own
}

void OnlineRun::follow(int run) {
    // A notice read just before the run ended arrives after it: it is dropped there.
    const auto tell = [this, run](auto emitIt) {
        QMetaObject::invokeMethod(
            this,
            [this, run, emitIt] {
                if (isCurrent(run)) emitIt();
            },
            Qt::QueuedConnection);
    };
    m_markers.reset();
    while (isCurrent(run) && m_worker.running()) {
        const QByteArray bytes = m_worker.serial().readAll();
        if (bytes.isEmpty()) continue;
        // Noise on the line must not end the run's follow-up: markers are plain ASCII.
        Console::printLine(Replies::decodeLossy(bytes));
        for (const MarkerWatch::Progress &progress : m_markers.feedProgress(bytes)) {
            const std::optional<int> row = Replies::markerRow(progress.marker);
            if (progress.kind == MarkerWatch::Progress::Kind::Refused) {
                if (row) tell([this, run, row = *row] { emit rowRefused(row, run); });
                continue;
            }
            Console::printLine(QStringLiteral("runonline:%1").arg(progress.marker));
            // A lost end marker would leave the run active for good: every one is told.
            if (Replies::isEndMarker(progress.marker))
                tell([this, run] { emit runOver(run); });
            else if (row)
                tell([this, run, row = *row] { emit rowStarted(row, run); });
        }
    }
}
