#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <functional>

// Bytes received from the line and not read yet: the I/O thread appends, the worker takes.
// Its open state is the link's: closing it wakes every waiting reader at once.
class ReceiveBuffer final {
public:
    // Received bytes nobody reads are capped here; the oldest go first.
    static constexpr int kLimit = 4 * 1024 * 1024;

    enum class Take { Quiet, Closed, Stopped };

    ReceiveBuffer() = default;
    Q_DISABLE_COPY_MOVE(ReceiveBuffer)

    // Empties the buffer and lets readers in again.
    void open();
    // Readers fail at once, those waiting now and those to come, until the next open.
    void close();
    bool isOpen() const { return m_open.load(); }

    void append(const QByteArray &bytes);

    // Appends everything received to out, then keeps taking until a wait of quietMs brings
    // nothing. Closed or Stopped when the buffer closes or stopping() holds before that.
    Take takeOnceQuiet(int quietMs, const std::function<bool()> &stopping, QByteArray &out);

    // Appends what has been received to out; when nothing has, waits until the first bytes
    // come or the deadline passes (Quiet either way). Closed or Stopped as above.
    Take takeSome(QDeadlineTimer deadline, const std::function<bool()> &stopping, QByteArray &out);

    // Wakes every waiting reader to look at stopping() again.
    void wakeReaders();
    // Readers waiting for bytes now; a test waits on it instead of on the clock.
    int waitingReaders() const { return m_waiting.load(); }

private:
    std::atomic<bool> m_open{false};
    std::atomic<int> m_waiting{0};
    QMutex m_mutex;
    QWaitCondition m_arrived;
    QByteArray m_bytes;
};
