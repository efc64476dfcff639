#pragma once

#include <QMap>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <functional>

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

    // For a thread that waits on a condition of its own: wake is called, on the thread that
    // requests the stop, when stopping is requested, until unsubscribed. Once unsubscribe has
    // returned, wake is not running and will not run again.
    int subscribe(std::function<void()> wake);
    void unsubscribe(int id);

private:
    std::atomic<bool> m_stopping{false};
    QMutex m_mutex;
    QWaitCondition m_changed;
    QMap<int, std::function<void()>> m_wakes; // guarded by m_mutex
    int m_nextWake = 1;
};
