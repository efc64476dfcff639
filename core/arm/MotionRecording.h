#pragma once

#include "ArmTypes.h"
#include "Replies.h"

#include <QObject>
#include <atomic>
#include <optional>

class ArmMode;
class ArmMotion;
class ArmWorker;

// Recording a motion taught by hand: the arm in teach mode, its position read about five
// times a second, and every move of at least 2 mm a row with the time it took (MotionRecorder).
// A stop, a lost port or an arm that stops answering ends it; the rows so far stay. It holds
// the arm's mode while it lasts. Interface thread; its signals are emitted there.
class MotionRecording final : public QObject {
    Q_OBJECT
public:
    MotionRecording(ArmWorker &worker, ArmMode &mode, ArmMotion &motion, QObject *parent = nullptr);

    // Puts the arm in teach mode and starts reading; returns the recording's number, 0 when
    // the mode allows no recording now.
    int start(int firstDurationMs);
    void stop();
    // A recording is current from its start until it ends. Any thread.
    bool isCurrent(int session) const { return session != 0 && m_current.load() == session; }
    bool active() const { return m_current.load() != 0; }

    // ---- for the arm's owner ----
    // The port went: the recording ends with it, its rows kept.
    void portLost();

signals:
    void recordedRow(const ArmPosition &position, int durationMs, int session);
    // The recording ended by itself. silent: the arm stopped answering; otherwise the port
    // closed or vanished under a read.
    void ended(int session, bool silent);

private:
    void finish(int session);
    // ---- worker thread ----
    void record(int session, int firstDurationMs);
    std::optional<Replies::Position> sample();

    ArmWorker &m_worker;
    ArmMode &m_mode;
    ArmMotion &m_motion;
    std::atomic<int> m_current{0}; // the recording under way; 0: none
    int m_sessions = 0;
};
