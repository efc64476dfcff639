#pragma once

#include "ActionInfo.h"
#include "ArmModes.h"
#include "FileTransfer.h"
#include "Replies.h"
#include "StopSignal.h"
#include "TaskQueue.h"

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <memory>
#include <optional>

class QThread;
class QTimer;
class SerialLink;

// Where the nozzle tip is, in whole millimetres.
struct ArmPosition {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const ArmPosition &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ArmPosition &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(ArmPosition)
Q_DECLARE_METATYPE(ArmModes::Mode)

// One piece of work for the arm's worker, in the order queued.
struct ArmTask {
    enum class Kind {
        Wake,         // nothing: wakes the worker when it is told to end
        SetPosition,  // argument: the statement; its answer confirms or refuses the position
        GoHome,       // reads the origin, then sends the arm there
        ReadPosition, // reads where the arm is
        Download,     // actions: stored under the group number chosen when the task runs
        EraseOne,     // argument: the file name
        EraseAll,
        OnlineRun, // actions, session: uploads the run's file and starts it
        FollowRun, // session: follows the run's progress markers until it ends
        Record,    // session, firstDurationMs: reads the position until the recording ends
        RunGroup,  // argument: the group's name, its statement sent; session: the group run.
                   // The answer is read, then the group followed until its end marker
    };
    // Why a position is read: to know where the arm is, for a new row, or to see that an arm
    // answers on a port just opened.
    enum class ReadFor { Knowing, Row, Connect };
    Kind kind = Kind::Wake;
    ReadFor readFor = ReadFor::Knowing;
    QString argument;
    QVector<ActionInfo> actions;
    int session = 0;
    int firstDurationMs = 0;
};

// The arm as the program knows it: the serial link, the worker that runs typed tasks in
// order, the working and the last confirmed position, the transfers, the online run and the
// recording, and the mode they make. It lives on the interface thread; its worker touches no
// widget and reports through queued signals, which arrive in the order they were emitted.
// Notices are typed outcomes: the window turns them into texts.
class Arm final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPortCheckMs = 250;
    static constexpr int kJogDurationMs = 50;
    static constexpr ArmPosition kStartPosition{0, -160, 210};
    // How long an arm may take to answer the position read after its port was opened.
    static constexpr int kConnectAnswerMs = 1000;
    // Clicks waiting behind a jog in flight; more are dropped, not piled up.
    static constexpr int kMaxWaitingJogs = 3;

    explicit Arm(QObject *parent = nullptr);
    ~Arm() override;
    Q_DISABLE_COPY_MOVE(Arm)

    ArmModes::Mode mode() const;
    bool allows(ArmModes::Command command) const { return ArmModes::allowed(command, mode()); }

    // ---- the port (interface thread) ----
    // Empty text on success, otherwise the system's message. deviceName is what the port check
    // looks for among the ports present.
    QString open(const QString &location, const QString &deviceName);
    void close();
    bool isOpen() const;
    // The device name of the port last opened, kept after a loss so the check keeps watching
    // for it; empty after a close by the user.
    QString currentPort() const { return m_currentPort; }
    SerialLink &link() const { return *m_link; }
    // The port check the timer runs every kPortCheckMs: a watched port that is no longer
    // present is dropped.
    void checkPortPresence();
    // Sends a statement that waits for no answer; skipped silently when closed.
    void write(const QString &statement);

    // ---- the position (interface thread) ----
    ArmPosition working() const { return m_working; }
    ArmPosition confirmed() const { return m_confirmed; }
    void setWorking(const ArmPosition &position) { m_working = position; }
    // The nozzle as last set: its angle in degrees and whether suction is on. New rows take
    // them; the statements that set them are the caller's.
    int nozzleAngle() const { return m_nozzleAngle; }
    void setNozzleAngle(int degrees) { m_nozzleAngle = degrees; }
    bool suctionOn() const { return m_suctionOn; }
    void setSuctionOn(bool on) { m_suctionOn = on; }
    // One jog step of index (1 to 6: +y, -y, +x, -x, +z, -z) of step mm from the last position
    // read or confirmed. At most one is in flight: a step waits until the one before it was
    // answered, and when the arm may have moved without the program (teach mode, a stored
    // group) its position is read first.
    void jog(int index, int step);
    // A jog or a position read is in flight or waiting to be sent.
    bool jogBusy() const { return m_inFlight > 0 || !m_waitingJogs.isEmpty(); }
    // Puts the arm in teach mode: a hand may move it until the next motion, which reads where
    // it was left first.
    void teach();
    bool teaching() const { return m_teaching; }
    // Stops a group stored on the controller (runGroup starts one); where it left the arm is
    // read.
    void stopStoredGroup();
    // Sends the arm to position in durationMs; the answer confirms or refuses it.
    void moveTo(const ArmPosition &position, int durationMs);
    void goHome();
    // Reads the position for a new row (positionRead); the display follows it too.
    void readPosition();
    // Reads where the arm is, so that the next jog starts there (positionKnown).
    void refreshPosition();
    // Replies in a row that held neither yes nor no.
    int silentReplies() const { return m_silentReplies; }

    // ---- stored groups ----
    // The group number the next download is stored under, as chosen when the task runs.
    void setGroupNumber(const QString &number);
    void download(const QVector<ActionInfo> &actions);
    bool downloading() const { return m_downloading; }
    // A download, or the upload that starts an online run, is under way.
    bool transferring() const { return m_downloading || m_runUploading; }
    // The transfer under way (or queued) stops before its next statement and removes what it
    // stored; it ends as Cancelled.
    void cancelTransfer() { m_cancelTransfer = true; }
    bool erasing() const { return m_erasing; }
    void eraseOne(const QString &fileName);
    void eraseAll();
    // Plays a stored group on the arm; groupNotStored tells when there is none of that name.
    // The statement goes out at once, as a stop does, so a stop pressed just after it comes
    // after it; the worker reads the answer, then watches for the group's end marker, and
    // where the group left the arm is read once it has played to its end.
    void runGroup(const QString &name);

    // ---- the online run ----
    // Marks a run and queues its upload and start; returns its number.
    int startOnlineRun(const QVector<ActionInfo> &actions);
    // Tells the arm to stop and ends the run.
    void stopOnlineRun();
    // Ends the run without a word to the arm.
    void endOnlineRun();
    // Plays the run's file again from its first row.
    void repeatOnlineRun(int run);
    bool runningOnline() const { return m_runMarked.load(); }
    // A run is current while it is marked and no later run has started; the notices of any
    // other are late and change nothing.
    bool isCurrentRun(int run) const;

    // ---- recording ----
    // Puts the arm in teach mode and starts reading its position; returns the recording's
    // number.
    int startRecording(int firstDurationMs);
    void stopRecording();
    bool recording() const { return m_recording.load(); }
    bool isCurrentRecording(int session) const;

    // ---- the end ----
    // Every wait of the worker returns at once; the worker then ends.
    void requestStop();
    // Asked to end: no new work starts.
    bool stopping() const { return m_stop.stopping(); }
    // Ends the worker; true when it ended within timeoutMs.
    bool shutdown(int timeoutMs);
    // Tasks waiting for the worker.
    int queuedTasks() const { return m_tasks.size(); }

signals:
    void modeChanged(ArmModes::Mode mode);
    // The watched port went away, or its device vanished under a read; it is closed by then.
    // recordingEnded: a recording was running and has ended with it, its rows kept.
    void portLost(bool recordingEnded);

    // Interface thread, after a jog or a move was answered.
    void positionConfirmed(const ArmPosition &position);
    void positionRefused();
    void positionUnanswered(); // several replies in a row held nothing
    // The arm went home; read is false when its origin could not be read and a usual one is
    // assumed.
    void homeReached(const ArmPosition &position, bool read);
    void positionRead(const ArmPosition &position);
    void positionUnread();
    // Where the arm is, as last read or confirmed: what the position display shows.
    void positionKnown(const ArmPosition &position);
    // Teach mode began, or the next motion ended it.
    void teachingChanged(bool on);
    // Nothing answered the position read on the port just opened; it is closed again.
    void noArmAnswers();

    void downloadFinished(bool ok, TransferResult::Failure failure);
    // Pieces of a download's or a run's upload typed so far, of the total; from the worker,
    // queued.
    void transferProgress(int sent, int total);
    // The run's file is on the controller and the run started.
    void runStarted(int run);
    void eraseFinished(bool all, bool ok);
    // The controller refused to play the group: it has no group of that name.
    void groupNotStored(const QString &name);

    void rowStarted(int row, int run);
    void runOver(int run);
    // The run's upload failed; current tells whether the run was still the current one (it
    // has ended then).
    void runUploadFailed(TransferResult::Failure failure, bool current);

    void recordedRow(const ArmPosition &position, int durationMs, int session);
    // silent: the arm stopped answering; otherwise the port closed or vanished.
    void recordingEnded(int session, bool silent);

    // Worker to the arm itself, queued: the state they change is the interface thread's.
    void setPositionAnswered(Replies::PositionReply reply);
    void moveEnded(); // after every SetPosition task, answered or not
    void readAnswered(int readFor, int opening, bool ok, const ArmPosition &position);
    void eraseDone();
    void sampleRead(const ArmPosition &position);
    void homeRead(const ArmPosition &position, bool read);
    void downloadDone(bool ok, TransferResult::Failure failure);
    void runUploadDone(int run, TransferResult::Failure failure);
    void runUploaded(int run);
    void groupEndSeen(int groupRun);

private:
    void applyPositionReply(Replies::PositionReply reply);
    void applyRead(int readFor, int opening, bool ok, const ArmPosition &position);
    void finishMove();
    // Sends the first waiting jog when nothing is in flight.
    void sendWaitingJog();
    void queueRead(ArmTask::ReadFor readFor);
    void setTeaching(bool on);
    // The arm may have moved without the program: read before the next jog.
    void positionUnknown() { m_positionKnown = false; }
    void applyHome(const ArmPosition &position, bool read);
    void finishDownload(bool ok, TransferResult::Failure failure);
    void finishRunUpload(int run, TransferResult::Failure failure);
    void applyRunUploaded(int run);
    void applyGroupEnd(int groupRun);
    // The stored group playing, if any, is no longer followed (stopped, replaced, or the
    // port closed).
    void forgetStoredGroup();
    void linkLost(const QString &location);
    void dropLostPort();
    void updateMode();
    void put(ArmTask task) { m_tasks.put(std::move(task)); }

    // ---- worker thread ----
    void runWorker();
    void runTask(const ArmTask &task);
    void setPosition(const QString &statement);
    void readOrigin();
    void readCurrentPosition(ArmTask::ReadFor readFor, int opening);
    void storeGroup(const QVector<ActionInfo> &actions);
    void erase(const QString &fileName);
    void readRunAnswer(const QString &name, int groupRun);
    // Every byte read while a stored group is followed: its end marker ends the follow.
    void watchForGroupEnd(const QByteArray &bytes);
    // The worker has nothing to do while a group is followed: what arrived is read.
    void readWhileFollowing();
    bool followingGroup() const;
    void uploadRun(const ArmTask &task);
    void followRun(int run);
    void recordMotion(int session, int firstDurationMs);
    std::optional<Replies::Position> samplePosition();
    TransferResult uploadActions(const QVector<ActionInfo> &actions, const QString &fileName);
    bool reportsTransfer(const TransferResult &result) const;
    // Waits ms unless stopping; false when stopping.
    bool waitUnlessStopping(int ms);
    QString groupNumber() const;

    SerialLink *m_link;
    QTimer *m_portCheck;
    StopSignal m_stop;
    std::atomic<bool> m_running{true};
    TaskQueue<ArmTask> m_tasks;
    std::unique_ptr<QThread> m_worker;

    // Interface thread only.
    QString m_currentPort;
    QString m_currentLocation; // the file opened, kept with m_currentPort; empty for no file
    ArmPosition m_working = kStartPosition;
    int m_nozzleAngle = 0;
    bool m_suctionOn = false;
    ArmPosition m_confirmed = kStartPosition;
    int m_silentReplies = 0;
    bool m_downloading = false;
    bool m_runUploading = false;
    bool m_erasing = false;
    bool m_teaching = false;
    bool m_groupPlaying = false;  // a group started by runGroup has neither ended nor stopped
    bool m_positionKnown = false; // read or confirmed since the arm may last have moved alone
    int m_inFlight = 0;           // jogs and position reads queued and not yet answered
    int m_openings = 0;           // ports opened, so a late connect answer is told apart
    struct WaitingJog {
        int index;
        int step;
    };
    QVector<WaitingJog> m_waitingJogs;
    ArmModes::Mode m_reportedMode = ArmModes::Mode::Disconnected;

    // Read by the worker too.
    std::atomic<bool> m_cancelTransfer{false};
    std::atomic<bool> m_runMarked{false};
    std::atomic<int> m_onlineRun{0}; // runs started
    std::atomic<bool> m_recording{false};
    std::atomic<int> m_recordings{0}; // recordings started
    std::atomic<int> m_groupRuns{0};  // stored group runs started or ended by the user

    // Worker thread only.
    int m_followedGroup = 0; // the stored group run whose end marker is awaited; 0: none
    QByteArray m_groupTail;  // the last bytes read, where a marker cut in two begins
    mutable QMutex m_groupMutex;
    QString m_groupNumber = QStringLiteral("1");
};
