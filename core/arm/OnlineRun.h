#pragma once

#include "ActionInfo.h"
#include "FileTransfer.h"
#include "MarkerWatch.h"

#include <QObject>
#include <QVector>
#include <atomic>
#include <memory>

class ArmLink;
class ArmMode;
class ArmWorker;
class Transfer;

// The online run: the table typed onto the controller as "runonline.rob" (a transfer, with its
// own cancel, holding the arm's mode while it runs), started, and followed row by row through
// the controller's progress markers until the window ends it or plays it again. Interface
// thread; its signals are emitted there.
class OnlineRun final : public QObject {
    Q_OBJECT
public:
    OnlineRun(ArmLink &link, ArmWorker &worker, ArmMode &mode, QObject *parent = nullptr);

    // Uploads the table and starts it; returns the run's number, 0 when the mode allows no run
    // now.
    int start(const QVector<ActionInfo> &actions);
    // While the table is typed: cancels the upload, for good; the run never starts, and the
    // mode stays until the upload has cleaned up. While it plays: tells the arm to stop, and
    // the run ends.
    void stop();
    // Ends the run without a word to the arm (it played to its end).
    void end();
    // Plays the run's file again from its first row.
    void repeat(int run);
    // A run is current from its start until it ends; the notices of any other are late and
    // change nothing. Any thread.
    bool isCurrent(int run) const { return run != 0 && m_current.load() == run; }

    // ---- for the arm's owner ----
    // The port went: the run ends with it.
    void portLost();

signals:
    void transferProgress(int sent, int total);
    // The run's file is on the controller and the run started.
    void runStarted(int run);
    // The upload failed or was cancelled; the run has ended before it began.
    void uploadFailed(const TransferResult &result);
    void rowStarted(int row, int run);
    // The controller answered False to the move of the row: it is out of the arm's reach.
    void rowRefused(int row, int run);
    // The run's end marker came: the owner ends it (end) or plays it again (repeat).
    void runOver(int run);
    // The run ended (stopped, or played out) and the arm may have moved. A run whose upload
    // failed never played: uploadFailed says so instead.
    void ended(int run);

private:
    void applyUploaded(int run, const std::shared_ptr<Transfer> &transfer,
                       const TransferResult &result);
    void finish(int run);
    // ---- worker thread ----
    void follow(int run);

    ArmLink &m_link;
    ArmWorker &m_worker;
    ArmMode &m_mode;
    std::atomic<int> m_current{0}; // the run under way; 0: none
    int m_runs = 0;                // runs started
    MarkerWatch m_markers;         // worker thread
};
