#pragma once

#include "LinkTraffic.h"
#include "ReceiveBuffer.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <stdexcept>

class QThread;
class StopSignal;
class SerialIo;

// Thrown by reads and drains when the port is closed or the device went away; the worker
// prints it and ends the task.
class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one serial line to the arm's controller, 115200 8N1 without flow control. The port
// lives on an I/O thread of its own, started by the first open; this front forwards calls to
// it, so the interface thread never blocks on the line for longer than a hand-over.
class SerialLink final : public QObject {
    Q_OBJECT
public:
    // A read-all ends once a wait this long brings nothing.
    static constexpr int kQuietMs = 10;

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;
    Q_DISABLE_COPY_MOVE(SerialLink)

    // Interface thread. Empty text on success, otherwise the system's message.
    QString open(const QString &location);
    // Interface thread. The last open failed because the user may not use the port.
    bool openDenied() const { return m_openDenied; }
    void close();
    bool isOpen() const { return m_received.isOpen(); }
    // Interface thread. The location of the port open now; empty when closed.
    QString location() const { return isOpen() ? m_location : QString(); }

    // Any thread. Prints "command:" + statement, then sends it with CR LF as one piece, so
    // statements from two threads never interleave. Skipped silently when closed.
    void write(const QString &statement);

    // Worker only. Everything received, waiting until a 10 ms wait brings nothing more.
    // Throws LinkError when the port is closed or gone.
    QByteArray readAll();
    // Worker only. What has been received; when nothing has, waits up to waitMs for the first
    // bytes and returns them as soon as they come (empty when none came). Throws LinkError
    // when the port is closed or gone, or the stop signal stops, also while it waits.
    QByteArray readSome(int waitMs);
    // Worker only. Waits until everything written has left the port; unread input stays.
    // Throws LinkError when the port is closed or gone.
    void drain();

    // Any thread. Whether a read waits for bytes, or a drain for the line to empty, now: a
    // test waits on these instead of on the clock.
    bool readWaiting() const { return m_received.waitingReaders() > 0; }
    bool draining() const { return m_draining.load(); }

    // Worker only. Sees every byte the worker reads, in the order received, whichever read
    // takes it; set before the worker starts.
    void setReadWatch(std::function<void(const QByteArray &)> watch) {
        m_readWatch = std::move(watch);
    }

    // Any thread. Sees every statement sent (with its CR LF) and every chunk received, in the
    // order they crossed the line, under one lock: called on the sending thread and on the I/O
    // thread, so it must not block. Null: none.
    using TrafficTap = std::function<void(const LinkTraffic &)>;
    void setTrafficTap(TrafficTap tap);

    // Reads and drains return at once (throwing LinkError) once this signal stops. Set it
    // before the worker starts; a drain also gives up on a line that does not empty for
    // several seconds.
    void setStopSignal(StopSignal *stop) { m_stop = stop; }

signals:
    // The device at location vanished under the open port (cable pulled); the port is
    // closed by then.
    void portLost(const QString &location);

private:
    // Every wait on the link ends at once: reads and drains fail, writes are skipped.
    void markClosing();
    // Interface thread: starts the I/O thread and its SerialIo once, waiting for both.
    void startIoThread();
    void tap(LinkTraffic::Kind kind, const QByteArray &bytes);

    // Both null until the first open. Other threads touch m_io only while the link is open,
    // which it cannot be before they exist.
    QThread *m_thread = nullptr;
    SerialIo *m_io = nullptr;
    ReceiveBuffer m_received;
    // Held while a statement is printed and handed over, so the line carries statements
    // whole and in the order they were printed.
    QMutex m_sendMutex;
    StopSignal *m_stop = nullptr;
    std::function<void(const QByteArray &)> m_readWatch;
    QString m_location; // the last location opened; interface thread only
    std::atomic<bool> m_draining{false};
    QMutex m_tapMutex;
    TrafficTap m_tap; // guarded by m_tapMutex
    bool m_openDenied = false;
};
