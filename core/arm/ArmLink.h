#pragma once

#include "LinkTraffic.h"

#include <QObject>
#include <QString>
#include <atomic>

class QTimer;
class SerialLink;
class StopSignal;

// The arm's port: opening and closing it, and watching that it is still there. A port that
// goes away (its link removed, its device vanished under a read) is closed and reported once;
// its name is kept, so the check goes on watching for it. Interface thread, but for what the
// worker reads through serial().
class ArmLink final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPortCheckMs = 250;

    ArmLink(StopSignal &stop, QObject *parent = nullptr);
    ~ArmLink() override;
    Q_DISABLE_COPY_MOVE(ArmLink)

    // Empty text on success, otherwise the system's message. deviceName is what the port check
    // looks for among the ports present.
    QString open(const QString &location, const QString &deviceName);
    // Closed by the user: the port is forgotten.
    void close();
    bool isOpen() const;
    // The device name of the port last opened, kept after a loss so the check keeps watching
    // for it; empty after a close by the user.
    QString currentPort() const { return m_currentPort; }
    // Ports opened so far; any thread. A read answered on an earlier opening is told apart.
    int openings() const { return m_openings.load(); }
    SerialLink &serial() const { return *m_serial; }
    // Sends a statement that waits for no answer; skipped silently when closed. Any thread.
    void write(const QString &statement);

    // The check the timer runs every kPortCheckMs: a watched port that is no longer present
    // is dropped.
    void checkPresence();
    // Closing: no more checks.
    void stopWatching();

    // Tells every statement sent and every chunk received, in the order they crossed the
    // line, as traffic (a console shows them); off unless asked for, since it costs a queued
    // call per crossing.
    void setTrafficTap(bool on);

signals:
    void opened();
    // The watched port went away, or its device vanished under a read; closed by then.
    void lost();
    // One crossing of the line, while the tap is on.
    void traffic(const LinkTraffic &crossing);

private:
    void serialLost(const QString &location);
    void dropLost();

    SerialLink *m_serial;
    QTimer *m_check;
    QString m_currentPort;
    QString m_currentLocation; // the file opened, kept with m_currentPort; empty for no file
    bool m_watching = false;   // opened, and neither closed nor lost since
    std::atomic<int> m_openings{0};
};
