#pragma once

#include "ActionInfo.h"
#include "ArmTypes.h"
#include "Replies.h"

#include <QObject>
#include <QVector>
#include <optional>

class ArmLink;
class ArmMode;
class ArmWorker;

// The arm's motion as the program knows it: the working and the last confirmed position, jogs
// (at most one in flight), moves to a row, going home, teach mode, position reads, and the
// nozzle's angle and suction, whose statements it builds. A move that gets no answer in time
// is interrupted, its outcome unknown: the position is read before the next move. It refuses
// what the arm's mode does not allow. Interface thread; its signals are emitted there.
class ArmMotion final : public QObject {
    Q_OBJECT
public:
    static constexpr int kJogDurationMs = 50;
    static constexpr ArmPosition kStartPosition{0, -160, 210};
    // How long an arm may take to answer the position read after its port was opened.
    static constexpr int kConnectAnswerMs = 1000;
    // Clicks waiting behind a jog in flight; more are dropped, not piled up.
    static constexpr int kMaxWaitingJogs = 3;

    ArmMotion(ArmLink &link, ArmWorker &worker, const ArmMode &mode, QObject *parent = nullptr);

    ArmPosition working() const { return m_working; }
    ArmPosition confirmed() const { return m_confirmed; }
    // Where the next step starts and a new row is taken from (an online run's row shows
    // there).
    void setWorking(const ArmPosition &position) { m_working = position; }

    // The nozzle as last set: its angle in degrees and whether suction is on. Setting either
    // sends its statement (skipped without a port) and tells the change.
    int nozzleAngle() const { return m_nozzleAngle; }
    bool suctionOn() const { return m_suctionOn; }
    void setNozzleAngle(int degrees);
    void setSuction(bool on);

    // One jog step of index (1 to 6: +y, -y, +x, -x, +z, -z) of step mm from the last position
    // read or confirmed. At most one is in flight: a step waits until the one before it was
    // answered, and when the arm may have moved without the program (teach mode, a stored
    // group, a move whose answer never came) its position is read first.
    void jog(int index, int step);
    // A jog or a position read is in flight or waiting to be sent.
    bool jogBusy() const { return m_inFlight > 0 || !m_waitingJogs.isEmpty(); }
    // A jog, a move or the way home is waiting or sent and not yet answered: the arm may be
    // moving.
    bool moving() const { return m_movesInFlight > 0 || !m_waitingJogs.isEmpty(); }
    // Puts the arm in teach mode: a hand may move it until the next motion, which reads where
    // it was left first.
    void teach();
    bool teaching() const { return m_teaching; }
    // Reads the origin, then sends the arm there.
    void goHome();
    // Sends the arm to position in durationMs; the answer confirms or refuses it.
    void moveTo(const ArmPosition &position, int durationMs);
    // Sends the arm to a row: its position in its time, then, once the arm has taken the move,
    // the row's nozzle angle and suction. A refused move sends neither.
    void moveToRow(const ActionInfo &row);
    // Reads the position for a new row (positionRead); the display follows it too.
    void readPosition();
    // Reads where the arm is, so that the next jog starts there (positionKnown).
    void refreshPosition();
    // Replies in a row that held neither yes nor no.
    int silentReplies() const { return m_silentReplies; }

    // ---- for the arm's owner ----
    // A port opened: the position is read, which also tells whether an arm answers.
    void portOpened();
    // The port closed or went away: waiting steps are dropped, teach mode is over.
    void portClosed();
    // A group, a run or a hand may have moved the arm: its position is read before the next
    // motion, or now.
    void movedAlone(bool readNow);
    // The arm left teach mode by itself (a group played, a run started).
    void leaveTeaching() { setTeaching(false); }
    // Another part read where the arm is (a recording's sample).
    void seen(const ArmPosition &position);

signals:
    // After a move was answered.
    void positionConfirmed(const ArmPosition &position);
    // The arm refused the move (out of reach); it stands at confirmed.
    void positionRefused(const ArmPosition &confirmed);
    // A move got no answer in time, or several replies in a row held nothing.
    void positionUnanswered();
    // The arm went home; read is false when its origin could not be read and a usual one is
    // assumed.
    void homeReached(const ArmPosition &position, bool read);
    void positionRead(const ArmPosition &position);
    void positionUnread();
    // Where the arm is, as last read or confirmed, whatever told it: what the position display
    // and the view show.
    void positionKnown(const ArmPosition &position);
    // Teach mode began, or the next motion ended it.
    void teachingChanged(bool on);
    void nozzleAngleChanged(int degrees);
    void suctionChanged(bool on);
    // The position read on a port just opened: answered or not.
    void connectRead(bool answered);

private:
    enum class ReadFor { Knowing, Row, Connect };
    enum class MoveAnswer { Accepted, Refused, Empty, Unknown, NotSent };
    struct WaitingJog {
        int index;
        int step;
    };
    struct FollowUp { // what a row's move brings once the arm has taken it
        int move;
        int angle;
        bool suction;
    };

    bool allows(ArmModes::Command command) const;
    // Sets the nozzle as a row has it: its angle, then its suction, each statement sent.
    void applyNozzle(int degrees, bool suction);
    // Sends the first waiting jog when nothing is in flight.
    void sendWaitingJog();
    int queueMove(const ArmPosition &to, int durationMs);
    void queueRead(ReadFor readFor);
    void setTeaching(bool on);
    // The arm may have moved without the program: read before the next jog.
    void positionUnknown() { m_positionKnown = false; }
    void applyMove(int move, const ArmPosition &target, MoveAnswer answer);
    void applyRead(ReadFor readFor, int opening, const std::optional<Replies::Position> &at);
    void applyHome(const ArmPosition &position, bool read);

    // ---- worker thread ----
    MoveAnswer askMove(const QString &statement);
    std::optional<Replies::Position> askPosition(const QString &statement,
                                                 Replies::PositionParse (*parse)(const QString &),
                                                 int attempts, int waitMs);

    ArmLink &m_link;
    ArmWorker &m_worker;
    const ArmMode &m_mode;

    ArmPosition m_working = kStartPosition;
    ArmPosition m_confirmed = kStartPosition;
    int m_nozzleAngle = 0;
    bool m_suctionOn = false;
    int m_silentReplies = 0;
    bool m_teaching = false;
    bool m_positionKnown = false; // read or confirmed since the arm may last have moved alone
    int m_inFlight = 0;           // moves and position reads queued and not yet answered
    int m_movesInFlight = 0;      // of them, the moves (and the ways home)
    int m_moves = 0;              // moves queued so far, so an answer finds its follow-up
    QVector<WaitingJog> m_waitingJogs;
    std::optional<FollowUp> m_followUp;
};
