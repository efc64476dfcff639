#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

// A flag that background threads wait on instead of sleeping, so that closing the window
// cuts every pause short at once.
class StopSignal final {
public:
    StopSignal() = default;
    Q_DISABLE_COPY_MOVE(StopSignal)

    // Waits up to ms milliseconds; returns false at once when stopping was requested.
    bool waitFor(int ms);
    void requestStop();
    bool stopping() const { return m_stopping.load(); }

private:
    std::atomic<bool> m_stopping{false};
    QMutex m_mutex;
    QWaitCondition m_changed;
};
