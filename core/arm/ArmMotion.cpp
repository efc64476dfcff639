#include "ArmMotion.h"

#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmWorker.h"
#include "Console.h"
#include "PromptExchange.h"
#include "SerialLink.h"
#include "Statements.h"

#include <algorithm>

namespace {
constexpr int kSilentRepliesBeforeFailure = 3;
// A read whose answer held no position is asked again this many times in all.
constexpr int kReadAttempts = 3;
// Where the arm is assumed to be when its origin could not be read.
constexpr ArmPosition kFallbackOrigin{0, -163, 213};

ArmPosition fromReply(const Replies::Position &p) {
    return {p.x, p.y, p.z};
}
} // namespace

ArmMotion::ArmMotion(ArmLink &link, ArmWorker &worker, const ArmMode &mode, QObject *parent)
    : QObject(parent), m_link(link), m_worker(worker), m_mode(mode) {
    qRegisterMetaType<ArmPosition>();
}

bool ArmMotion::allows(ArmModes::Command command) const {
    if (m_mode.allows(command)) return true;
    Console::printLine(QStringLiteral("refused in mode %1").arg(int(m_mode.mode())));
    return false;
}

// ---- the nozzle ----

void ArmMotion::setNozzleAngle(int degrees) {
    if (!allows(ArmModes::Command::NozzleAngle)) return;
    m_nozzleAngle = degrees;
    m_worker.type(Statements::setNozzleAngle(degrees));
    emit nozzleAngleChanged(degrees);
}

void ArmMotion::setSuction(bool on) {
    if (!allows(ArmModes::Command::Suction)) return;
    m_suctionOn = on;
    m_worker.type(on ? Statements::nozzleOn() : Statements::nozzleOff());
    emit suctionChanged(on);
}

// ---- jogs and moves ----

void ArmMotion::jog(int index, int step) {
    if (!allows(ArmModes::Command::Jog)) return;
    if (m_waitingJogs.size() >= kMaxWaitingJogs) return;
    m_waitingJogs.append({index, step});
    sendWaitingJog();
}

void ArmMotion::sendWaitingJog() {
    // One jog in flight: a step leaves from where the one before it ended, never from a
    // position still being read or moved to.
    if (m_inFlight > 0 || m_waitingJogs.isEmpty()) return;
    if (!m_link.isOpen()) {
        m_waitingJogs.clear();
        return;
    }
    // A hand or a group may have moved the arm: the step starts from where it is.
    if (m_teaching || !m_positionKnown) {
        setTeaching(false);
        queueRead(ReadFor::Knowing);
        return;
    }
    const WaitingJog jog = m_waitingJogs.takeFirst();
    ArmPosition to = m_working;
    switch (jog.index) {
    case 1:
        to.y += jog.step;
        break;
    case 2:
        to.y -= jog.step;
        break;
    case 3:
        to.x += jog.step;
        break;
    case 4:
        to.x -= jog.step;
        break;
    case 5:
        to.z += jog.step;
        break;
    case 6:
        to.z -= jog.step;
        break;
    default:
        break;
    }
    queueMove(to, kJogDurationMs);
}

void ArmMotion::moveTo(const ArmPosition &position, int durationMs) {
    if (!allows(ArmModes::Command::MoveToRow)) return;
    setTeaching(false);
    queueMove(position, durationMs);
}

void ArmMotion::moveToRow(const ActionInfo &row) {
    if (!allows(ArmModes::Command::MoveToRow)) return;
    if (!m_link.isOpen()) {
        // Nothing can confirm or refuse it: the controls take the row, as they would after
        // the move (its statements are printed, not sent).
        m_working = {row.xValue, row.yValue, row.zValue};
        applyNozzle(row.nozzleValue, row.suck == 1);
        return;
    }
    setTeaching(false);
    const int move = queueMove({row.xValue, row.yValue, row.zValue}, row.duration);
    m_followUp = FollowUp{move, row.nozzleValue, row.suck == 1};
}

void ArmMotion::applyNozzle(int degrees, bool suction) {
    m_nozzleAngle = degrees;
    m_worker.type(Statements::setNozzleAngle(degrees));
    emit nozzleAngleChanged(degrees);
    m_suctionOn = suction;
    m_worker.type(suction ? Statements::nozzleOn() : Statements::nozzleOff());
    emit suctionChanged(suction);
}

int ArmMotion::queueMove(const ArmPosition &to, int durationMs) {
    ++m_inFlight;
    ++m_movesInFlight;
    const int move = ++m_moves;
    m_working = to;
    const QString statement = Statements::setPosition(to.x, to.y, to.z, durationMs);
    m_worker.put({ArmTask::Kind::Move, [this, statement, move, to] {
                      const MoveAnswer answer = askMove(statement);
                      QMetaObject::invokeMethod(
                          this, [this, move, to, answer] { applyMove(move, to, answer); },
                          Qt::QueuedConnection);
                  }});
    return move;
}

void ArmMotion::applyMove(int move, const ArmPosition &target, MoveAnswer answer) {
    m_inFlight = std::max(0, m_inFlight - 1);
    m_movesInFlight = std::max(0, m_movesInFlight - 1);
    const std::optional<FollowUp> followUp = m_followUp && m_followUp->move == move
                                                 ? std::exchange(m_followUp, std::nullopt)
                                                 : std::nullopt;
    switch (answer) {
    case MoveAnswer::Accepted:
        m_silentReplies = 0;
        m_confirmed = target;
        emit positionConfirmed(target);
        emit positionKnown(target);
        // The row's nozzle follows only the move the arm took.
        if (followUp) applyNozzle(followUp->angle, followUp->suction);
        break;
    case MoveAnswer::Refused:
        m_silentReplies = 0;
        m_working = m_confirmed;
        emit positionRefused(m_confirmed);
        break;
    case MoveAnswer::Empty:
        if (++m_silentReplies > kSilentRepliesBeforeFailure) emit positionUnanswered();
        break;
    case MoveAnswer::Unknown:
        // Interrupted: it may have moved, partly or not at all. Where it is gets read before
        // the next move.
        m_working = m_confirmed;
        positionUnknown();
        emit positionUnanswered();
        break;
    case MoveAnswer::NotSent:
        m_working = m_confirmed;
        break;
    }
    sendWaitingJog();
}

ArmMotion::MoveAnswer ArmMotion::askMove(const QString &statement) {
    try {
        if (!m_worker.serial().isOpen()) return MoveAnswer::NotSent;
        // Read up to the prompt after the statement's own echo: confirmed as soon as the
        // answer is there, and on a slow line not taken for silent.
        PromptExchange &prompt = m_worker.prompt();
        prompt.discardWaiting();
        const Answer answer = prompt.ask(statement);
        if (!answer.answered()) return MoveAnswer::Unknown;
        switch (Replies::parsePosition(answer.text)) {
        case Replies::PositionReply::Accepted:
            return MoveAnswer::Accepted;
        case Replies::PositionReply::Refused:
            return MoveAnswer::Refused;
        case Replies::PositionReply::Silent:
            return MoveAnswer::Empty;
        }
    } catch (const std::exception &error) { // the port closed or went away, or stopping
        Console::printLine(
            QStringLiteral("position statement failed: %1").arg(QString::fromUtf8(error.what())));
    }
    return MoveAnswer::NotSent;
}

// ---- reads ----

void ArmMotion::readPosition() {
    if (!allows(ArmModes::Command::ReadPosition)) return;
    queueRead(ReadFor::Row);
}

void ArmMotion::refreshPosition() {
    if (m_link.isOpen()) queueRead(ReadFor::Knowing);
}

void ArmMotion::queueRead(ReadFor readFor) {
    ++m_inFlight;
    const int opening = m_link.openings();
    m_worker.put({ArmTask::Kind::Read, [this, readFor, opening] {
                      std::optional<Replies::Position> at;
                      try {
                          // On a port just opened one question decides whether an arm
                          // answers at all.
                          const bool connecting = readFor == ReadFor::Connect;
                          if (m_worker.serial().isOpen())
                              at = askPosition(
                                  Statements::readPosition(), Replies::parseReadPosition,
                                  connecting ? 1 : kReadAttempts,
                                  connecting ? kConnectAnswerMs : PromptExchange::kAnswerMs);
                      } catch (const std::exception &error) {
                          Console::printLine(QStringLiteral("position read failed: %1")
                                                 .arg(QString::fromUtf8(error.what())));
                      }
                      if (!m_worker.running()) return;
                      QMetaObject::invokeMethod(
                          this, [this, readFor, opening, at] { applyRead(readFor, opening, at); },
                          Qt::QueuedConnection);
                  }});
}

// Asks for a position up to attempts times, each read up to its prompt; parse reads the
// statement's echo with its answer. The first position found, or nullopt.
std::optional<Replies::Position>
ArmMotion::askPosition(const QString &statement, Replies::PositionParse (*parse)(const QString &),
                       int attempts, int waitMs) {
    PromptExchange &prompt = m_worker.prompt();
    prompt.discardWaiting();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Answer answer = prompt.ask(statement, waitMs);
        if (answer.kind == Answer::Kind::NotSent) return std::nullopt; // nobody answers
        if (!answer.answered()) continue;
        const Replies::PositionParse parsed =
            parse(statement + QStringLiteral("\r\n") + answer.text);
        if (parsed.position) return parsed.position;
        if (!parsed.error.isEmpty()) Console::printLine(parsed.error);
    }
    return std::nullopt;
}

void ArmMotion::applyRead(ReadFor readFor, int opening,
                          const std::optional<Replies::Position> &at) {
    m_inFlight = std::max(0, m_inFlight - 1);
    if (opening != m_link.openings()) { // the port it was read on has closed since
        sendWaitingJog();
        return;
    }
    if (readFor == ReadFor::Connect) emit connectRead(bool(at));
    if (at) {
        const ArmPosition position = fromReply(*at);
        m_confirmed = position;
        // A move queued behind the read leads on from there; its answer confirms it.
        if (m_inFlight == 0) m_working = position;
        // In teach mode a hand may move it on: the next jog reads again.
        m_positionKnown = !m_teaching;
        emit positionKnown(position);
        if (readFor == ReadFor::Row) emit positionRead(position);
    } else if (readFor == ReadFor::Connect) {
        m_waitingJogs.clear();
        return;
    } else {
        if (readFor == ReadFor::Row) emit positionUnread();
        // Steps from a position never read would jump: they are dropped.
        if (!m_positionKnown && !m_waitingJogs.isEmpty()) {
            m_waitingJogs.clear();
            emit positionUnanswered();
        }
    }
    sendWaitingJog();
}

// ---- home and teach ----

void ArmMotion::goHome() {
    if (!allows(ArmModes::Command::Jog)) return;
    setTeaching(false);
    ++m_inFlight; // until the origin is read
    ++m_movesInFlight;
    m_worker.put(
        {ArmTask::Kind::Home, [this] {
             std::optional<Replies::Position> origin;
             try {
                 if (m_worker.serial().isOpen())
                     origin = askPosition(Statements::origin(), Replies::parseOrigin, kReadAttempts,
                                          PromptExchange::kAnswerMs);
             } catch (const std::exception &error) {
                 Console::printLine(
                     QStringLiteral("origin read failed: %1").arg(QString::fromUtf8(error.what())));
             }
             if (!m_worker.running()) return;
             const ArmPosition at = origin ? fromReply(*origin) : kFallbackOrigin;
             QMetaObject::invokeMethod(
                 this, [this, at, read = bool(origin)] { applyHome(at, read); },
                 Qt::QueuedConnection);
             // The arm is sent home even when its origin could not be read, but not behind
             // a silence: it would move whenever the controller woke.
             if (m_worker.prompt().answering()) m_worker.serial().write(Statements::goHome());
         }});
    queueRead(ReadFor::Knowing); // where the move home ended
}

void ArmMotion::applyHome(const ArmPosition &position, bool read) {
    m_inFlight = std::max(0, m_inFlight - 1);
    m_movesInFlight = std::max(0, m_movesInFlight - 1);
    // The port went on the way: nothing was read, and no usual origin is assumed for an arm
    // that is not there.
    if (!m_link.isOpen()) {
        sendWaitingJog();
        return;
    }
    m_working = m_confirmed = position;
    emit homeReached(position, read);
    emit positionKnown(position);
    sendWaitingJog();
}

void ArmMotion::teach() {
    if (!allows(ArmModes::Command::Teach)) return;
    m_worker.type(Statements::teachingMode());
    setTeaching(true);
}

void ArmMotion::setTeaching(bool on) {
    if (on) positionUnknown();
    if (m_teaching == on) return;
    m_teaching = on;
    emit teachingChanged(on);
}

// ---- for the owner ----

void ArmMotion::portOpened() {
    // Steps still unconfirmed when the last link ended were never taken by the arm: the next
    // jog starts from the last confirmed position, one step away, not from where they led.
    m_working = m_confirmed;
    m_waitingJogs.clear();
    m_followUp.reset();
    // Where the arm is, and whether an arm answers at all.
    positionUnknown();
    queueRead(ReadFor::Connect);
}

void ArmMotion::portClosed() {
    m_waitingJogs.clear();
    m_followUp.reset();
    setTeaching(false);
}

void ArmMotion::movedAlone(bool readNow) {
    positionUnknown();
    if (readNow) refreshPosition();
}

void ArmMotion::seen(const ArmPosition &position) {
    m_working = m_confirmed = position;
    emit positionKnown(position);
}
