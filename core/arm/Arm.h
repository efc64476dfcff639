#pragma once

#include "ArmConsole.h"
#include "ArmLink.h"
#include "ArmModes.h"
#include "ArmMotion.h"
#include "ArmTypes.h"
#include "ArmWorker.h"
#include "GroupStore.h"
#include "MotionRecording.h"
#include "OnlineRun.h"
#include "Transfer.h"

#include <QObject>
#include <QString>
#include <memory>

class ArmMode;
class StopSignal;

// The arm as the program knows it, in parts, each with one job and tested alone: the port
// (ArmLink), the worker and its exchange with the controller's prompt (ArmWorker), motion and
// the nozzle (ArmMotion), the stored groups (GroupStore), the online run (OnlineRun) and
// recording (MotionRecording). The arm owns them, wires them to one another and stores the
// mode they share (ArmMode): what each command may do is read from it alone. It lives on the
// interface thread; every signal of it and of its parts is emitted there, in the order the
// worker reported.
class Arm final : public QObject {
    Q_OBJECT
public:
    explicit Arm(QObject *parent = nullptr);
    ~Arm() override;
    Q_DISABLE_COPY_MOVE(Arm)

    ArmModes::Mode mode() const;
    bool allows(ArmModes::Command command) const;
    // The transfer under way (a download, an online run's upload, an erase), or null.
    Transfer *transfer() const;
    // Cancels the transfer under way, for good: it stops before its next statement and removes
    // what it stored.
    void cancelTransfer();

    // Empty text on success, otherwise the system's message. deviceName is what the port check
    // looks for among the ports present.
    QString open(const QString &location, const QString &deviceName);
    // Closed by the user: whatever runs ends (a recording's rows stay), the port is forgotten.
    void close();
    bool isOpen() const;

    ArmLink &link() const { return *m_link; }
    ArmWorker &worker() const { return *m_worker; }
    ArmMotion &motion() const { return *m_motion; }
    GroupStore &groups() const { return *m_groups; }
    OnlineRun &onlineRun() const { return *m_run; }
    MotionRecording &recording() const { return *m_recording; }
    ArmConsole &console() const { return *m_console; }

    // Every wait of the worker returns at once; the worker then ends.
    void requestStop();
    bool stopping() const;
    // Ends the worker; true when it ended within timeoutMs. A transfer cancelled just before
    // is given cleanupMs first to remove what it stored.
    bool shutdown(int timeoutMs, int cleanupMs = 0);

signals:
    void modeChanged(ArmModes::Mode mode);
    // The watched port went away, or its device vanished under a read; it is closed by then,
    // and ended is the work that ended with it.
    void portLost(ArmWork ended);
    // Nothing answered the position read on the port just opened; it is closed again.
    void noArmAnswers();
    // Pieces of a download's or a run's upload typed so far, of the total.
    void transferProgress(int sent, int total);

private:
    void wire();
    // The work under way, as a lost port would end it.
    ArmWork work() const;
    // Ends whatever runs on a port that is closed by now.
    void endWork();
    void portLostNow();
    void connectRead(bool answered);

    std::unique_ptr<StopSignal> m_stop;
    ArmLink *m_link;
    ArmMode *m_mode;
    std::unique_ptr<ArmWorker> m_worker;
    ArmMotion *m_motion;
    GroupStore *m_groups;
    OnlineRun *m_run;
    MotionRecording *m_recording;
    ArmConsole *m_console;
};
