#include "Arm.h"

#include "ActionFile.h"
#include "Console.h"
#include "MotionRecorder.h"
#include "PortEnumerator.h"
#include "PromptExchange.h"
#include "SerialLink.h"
#include "Statements.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kSilentRepliesBeforeFailure = 3;
// A read whose answer held no position is asked again this many times in all.
constexpr int kReadAttempts = 3;
// Where the arm is assumed to be when its origin could not be read.
constexpr ArmPosition kFallbackOrigin{0, -163, 213};
// Recording: a read every kSamplePeriodMs; one not complete within kSampleAnswerMs counts as
// silent, and kSilentReadsToEnd silent reads in a row end the recording.
constexpr int kSamplePeriodMs = 200;
constexpr int kSampleAnswerMs = 150;
constexpr int kSilentReadsToEnd = 4;
// While a stored group plays and the worker has nothing else to do, it looks at the line this
// often for the group's end marker; a task put meanwhile wakes it at once.
constexpr int kGroupWatchMs = 20;
const QByteArray kEndMarker = Replies::endMarkerBytes();

const QString kRobSuffix = QStringLiteral(".rob");
const QString kRunOnlineName = QStringLiteral("runonline");
const QString kRunOnlineFile = QStringLiteral("runonline.rob");
const QString kTempPath = QStringLiteral("temp");

QString taskName(ArmTask::Kind kind) {
    switch (kind) {
    case ArmTask::Kind::Wake:
        return QStringLiteral("wake");
    case ArmTask::Kind::SetPosition:
        return QStringLiteral("set position");
    case ArmTask::Kind::GoHome:
        return QStringLiteral("go home");
    case ArmTask::Kind::ReadPosition:
        return QStringLiteral("read position");
    case ArmTask::Kind::Download:
        return QStringLiteral("download");
    case ArmTask::Kind::EraseOne:
        return QStringLiteral("erase one");
    case ArmTask::Kind::EraseAll:
        return QStringLiteral("erase all");
    case ArmTask::Kind::OnlineRun:
        return QStringLiteral("online run");
    case ArmTask::Kind::FollowRun:
        return QStringLiteral("follow run");
    case ArmTask::Kind::Record:
        return QStringLiteral("record");
    case ArmTask::Kind::RunGroup:
        return QStringLiteral("run group");
    }
    return QString();
}

ArmPosition fromReply(const Replies::Position &p) {
    return {p.x, p.y, p.z};
}

// Runs its action when the scope ends, also when a read of the line throws.
template <typename F> struct AtExit {
    F action;
    ~AtExit() { action(); }
};
template <typename F> AtExit(F) -> AtExit<F>;
} // namespace

Arm::Arm(QObject *parent)
    : QObject(parent), m_link(new SerialLink(this)), m_portCheck(new QTimer(this)) {
    qRegisterMetaType<ArmPosition>();
    qRegisterMetaType<Replies::PositionReply>();
    qRegisterMetaType<TransferResult::Failure>();
    qRegisterMetaType<ArmModes::Mode>();
    m_link->setStopSignal(&m_stop);
    connect(this, &Arm::setPositionAnswered, this, &Arm::applyPositionReply, Qt::QueuedConnection);
    connect(this, &Arm::homeRead, this, &Arm::applyHome, Qt::QueuedConnection);
    connect(this, &Arm::downloadDone, this, &Arm::finishDownload, Qt::QueuedConnection);
    connect(this, &Arm::runUploadDone, this, &Arm::finishRunUpload, Qt::QueuedConnection);
    connect(this, &Arm::runUploaded, this, &Arm::applyRunUploaded, Qt::QueuedConnection);
    connect(this, &Arm::moveEnded, this, &Arm::finishMove, Qt::QueuedConnection);
    connect(this, &Arm::readAnswered, this, &Arm::applyRead, Qt::QueuedConnection);
    connect(this, &Arm::groupEndSeen, this, &Arm::applyGroupEnd, Qt::QueuedConnection);
    m_link->setReadWatch([this](const QByteArray &bytes) { watchForGroupEnd(bytes); });
    // The display follows the hand while recording.
    connect(
        this, &Arm::sampleRead, this,
        [this](const ArmPosition &p) {
            m_working = m_confirmed = p;
            emit positionKnown(p);
        },
        Qt::QueuedConnection);
    connect(
        this, &Arm::eraseDone, this,
        [this] {
            m_erasing = false;
            updateMode();
        },
        Qt::QueuedConnection);
    // The device can also vanish under a read before the port check sees it.
    connect(m_link, &SerialLink::portLost, this, &Arm::linkLost, Qt::QueuedConnection);
    m_portCheck->setInterval(kPortCheckMs);
    connect(m_portCheck, &QTimer::timeout, this, &Arm::checkPortPresence);
    m_portCheck->start();
    m_worker.reset(QThread::create([this] { runWorker(); }));
    m_worker->setObjectName(QStringLiteral("arm-worker"));
    m_worker->start();
}

Arm::~Arm() {
    // The owner ends the worker first (shutdown); a worker still running here is left to the
    // process rather than destroyed while it runs.
    if (m_worker && m_worker->isRunning()) (void)m_worker.release();
}

ArmModes::Mode Arm::mode() const {
    using ArmModes::Mode;
    if (m_recording.load()) return Mode::Recording;
    if (m_runMarked.load()) return isOpen() ? Mode::OnlineRun : Mode::OnlineRunUnlinked;
    if (!isOpen()) return Mode::Disconnected;
    if (m_downloading || m_erasing) return Mode::Transfer;
    return Mode::Idle;
}

void Arm::updateMode() {
    const ArmModes::Mode now = mode();
    if (now == m_reportedMode) return;
    m_reportedMode = now;
    emit modeChanged(now);
}

// ---- the port ----

QString Arm::open(const QString &location, const QString &deviceName) {
    const QString error = m_link->open(location);
    if (!error.isEmpty()) return error;
    m_currentPort = deviceName;
    m_currentLocation = QFileInfo::exists(location) ? location : QString();
    // Steps still unconfirmed when the last link ended were never taken by the arm: the next
    // jog starts from the last confirmed position, one step away, not from where they led.
    m_working = m_confirmed;
    ++m_openings;
    m_waitingJogs.clear();
    updateMode();
    // Where the arm is, and whether an arm answers at all.
    positionUnknown();
    queueRead(ArmTask::ReadFor::Connect);
    return QString();
}

void Arm::close() {
    if (m_recording) stopRecording();
    forgetStoredGroup();
    m_link->close();
    m_currentPort.clear();
    m_currentLocation.clear();
    m_waitingJogs.clear();
    setTeaching(false);
    updateMode();
}

bool Arm::isOpen() const {
    return m_link->isOpen();
}

void Arm::checkPortPresence() {
    // A failing check is skipped; the timer keeps running until the end.
    try {
        if (m_currentPort.isEmpty()) return;
        if (!PortEnumerator::isPresent({m_currentPort, m_currentLocation})) dropLostPort();
    } catch (const std::exception &error) {
        Console::printLine(QString::fromUtf8(error.what()));
    }
}

// A loss reported by the link can arrive after the user has picked another port; it must not
// close that one.
void Arm::linkLost(const QString &location) {
    if (isOpen() && location != m_link->location()) return;
    dropLostPort();
}

// The port closes; its name stays, so the check keeps watching for it.
void Arm::dropLostPort() {
    const bool wasRecording = m_recording;
    if (wasRecording) stopRecording(); // the rows so far stay
    forgetStoredGroup();
    m_link->close();
    m_waitingJogs.clear();
    setTeaching(false);
    updateMode();
    emit portLost(wasRecording);
}

void Arm::write(const QString &statement) {
    m_link->write(statement);
}

// ---- the position ----

void Arm::jog(int index, int step) {
    if (m_waitingJogs.size() >= kMaxWaitingJogs) return;
    m_waitingJogs.append({index, step});
    sendWaitingJog();
}

void Arm::sendWaitingJog() {
    if (m_inFlight > 0 || m_waitingJogs.isEmpty()) return;
    if (!isOpen()) {
        m_waitingJogs.clear();
        return;
    }
    // A hand or a group may have moved the arm: the step starts from where it is.
    if (m_teaching || !m_positionKnown) {
        setTeaching(false);
        queueRead(ArmTask::ReadFor::Knowing);
        return;
    }
    const WaitingJog jog = m_waitingJogs.takeFirst();
    const int step = jog.step;
    switch (jog.index) {
    case 1:
        m_working.y += step;
        break;
    case 2:
        m_working.y -= step;
        break;
    case 3:
        m_working.x += step;
        break;
    case 4:
        m_working.x -= step;
        break;
    case 5:
        m_working.z += step;
        break;
    case 6:
        m_working.z -= step;
        break;
    default:
        break;
    }
    ++m_inFlight;
    ArmTask task;
    task.kind = ArmTask::Kind::SetPosition;
    task.argument = Statements::setPosition(m_working.x, m_working.y, m_working.z, kJogDurationMs);
    put(std::move(task));
}

void Arm::finishMove() {
    m_inFlight = std::max(0, m_inFlight - 1);
    sendWaitingJog();
}

void Arm::queueRead(ArmTask::ReadFor readFor) {
    ++m_inFlight;
    ArmTask task;
    task.kind = ArmTask::Kind::ReadPosition;
    task.readFor = readFor;
    task.session = m_openings;
    put(std::move(task));
}

void Arm::applyRead(int readFor, int opening, bool ok, const ArmPosition &position) {
    m_inFlight = std::max(0, m_inFlight - 1);
    const auto purpose = ArmTask::ReadFor(readFor);
    if (opening != m_openings) { // the port it was read on has closed since
        sendWaitingJog();
        return;
    }
    if (ok) {
        m_confirmed = position;
        // A move queued behind the read leads on from there; its answer confirms it.
        if (m_inFlight == 0) m_working = position;
        // In teach mode a hand may move it on: the next jog reads again.
        m_positionKnown = !m_teaching;
        emit positionKnown(position);
        if (purpose == ArmTask::ReadFor::Row) emit positionRead(position);
    } else if (purpose == ArmTask::ReadFor::Connect) {
        if (isOpen()) {
            m_waitingJogs.clear();
            m_link->close();
            m_currentPort.clear();
            m_currentLocation.clear();
            updateMode();
            emit noArmAnswers();
        }
        return;
    } else {
        if (purpose == ArmTask::ReadFor::Row) emit positionUnread();
        // Steps from a position never read would jump: they are dropped.
        if (!m_positionKnown && !m_waitingJogs.isEmpty()) {
            m_waitingJogs.clear();
            emit positionUnanswered();
        }
    }
    sendWaitingJog();
}

void Arm::setTeaching(bool on) {
    if (on) positionUnknown();
    if (m_teaching == on) return;
    m_teaching = on;
    emit teachingChanged(on);
}

void Arm::teach() {
    write(Statements::teachingMode());
    setTeaching(true);
}

void Arm::stopStoredGroup() {
    write(Statements::stopActionGroup());
    forgetStoredGroup();
    positionUnknown();
    if (isOpen()) refreshPosition();
}

void Arm::moveTo(const ArmPosition &position, int durationMs) {
    setTeaching(false);
    ++m_inFlight;
    m_working = position;
    ArmTask task;
    task.kind = ArmTask::Kind::SetPosition;
    task.argument = Statements::setPosition(position.x, position.y, position.z, durationMs);
    put(std::move(task));
}

void Arm::goHome() {
    setTeaching(false);
    ++m_inFlight; // until the origin is read
    ArmTask task;
    task.kind = ArmTask::Kind::GoHome;
    put(std::move(task));
    refreshPosition(); // where the move home ended
}

void Arm::readPosition() {
    queueRead(ArmTask::ReadFor::Row);
}

void Arm::refreshPosition() {
    queueRead(ArmTask::ReadFor::Knowing);
}

void Arm::applyPositionReply(Replies::PositionReply reply) {
    switch (reply) {
    case Replies::PositionReply::Accepted:
        m_silentReplies = 0;
        m_confirmed = m_working;
        emit positionConfirmed(m_confirmed);
        break;
    case Replies::PositionReply::Refused:
        m_silentReplies = 0;
        m_working = m_confirmed;
        emit positionRefused();
        break;
    case Replies::PositionReply::Silent:
        if (++m_silentReplies > kSilentRepliesBeforeFailure) emit positionUnanswered();
        break;
    }
}

void Arm::applyHome(const ArmPosition &position, bool read) {
    m_inFlight = std::max(0, m_inFlight - 1);
    m_working = m_confirmed = position;
    emit homeReached(position, read);
    sendWaitingJog();
}

// ---- stored groups ----

void Arm::setGroupNumber(const QString &number) {
    QMutexLocker lock(&m_groupMutex);
    m_groupNumber = number;
}

QString Arm::groupNumber() const {
    QMutexLocker lock(&m_groupMutex);
    return m_groupNumber;
}

void Arm::download(const QVector<ActionInfo> &actions) {
    m_cancelTransfer = false;
    m_downloading = true;
    updateMode();
    ArmTask task;
    task.kind = ArmTask::Kind::Download;
    task.actions = actions;
    put(std::move(task));
}

void Arm::finishDownload(bool ok, TransferResult::Failure failure) {
    m_downloading = false;
    updateMode();
    emit downloadFinished(ok, failure);
}

void Arm::eraseOne(const QString &fileName) {
    m_erasing = true;
    updateMode();
    ArmTask task;
    task.kind = ArmTask::Kind::EraseOne;
    task.argument = fileName;
    put(std::move(task));
}

void Arm::eraseAll() {
    m_erasing = true;
    updateMode();
    ArmTask task;
    task.kind = ArmTask::Kind::EraseAll;
    put(std::move(task));
}

void Arm::runGroup(const QString &name) {
    if (!isOpen()) return;
    setTeaching(false);
    // Where the group leaves the arm is read before the next jog.
    positionUnknown();
    ArmTask task;
    task.kind = ArmTask::Kind::RunGroup;
    task.argument = name;
    // A group playing before is stopped by the controller when this one starts.
    task.session = ++m_groupRuns;
    m_groupPlaying = true;
    write(Statements::runActionGroup(name));
    put(std::move(task));
}

void Arm::forgetStoredGroup() {
    ++m_groupRuns;
    m_groupPlaying = false;
}

void Arm::applyGroupEnd(int groupRun) {
    if (groupRun != m_groupRuns.load() || !m_groupPlaying) return;
    m_groupPlaying = false;
    if (!isOpen()) return;
    // Where the group's last row took the arm: the display shows it and the next jog starts
    // there.
    positionUnknown();
    refreshPosition();
}

// ---- the online run ----

int Arm::startOnlineRun(const QVector<ActionInfo> &actions) {
    const int run = ++m_onlineRun;
    m_cancelTransfer = false;
    m_runUploading = true;
    setTeaching(false);
    forgetStoredGroup(); // the run replaces it on the controller, and has end markers of its own
    m_runMarked = true;
    updateMode();
    ArmTask task;
    task.kind = ArmTask::Kind::OnlineRun;
    task.actions = actions;
    task.session = run;
    put(std::move(task));
    return run;
}

void Arm::stopOnlineRun() {
    write(Statements::stopActionGroup());
    endOnlineRun();
}

void Arm::endOnlineRun() {
    m_runMarked = false;
    updateMode();
    // Where the run left the arm, or where it stopped.
    positionUnknown();
    if (isOpen()) refreshPosition();
}

void Arm::repeatOnlineRun(int run) {
    write(Statements::runActionGroup(kRunOnlineName));
    emit rowStarted(0, run);
}

bool Arm::isCurrentRun(int run) const {
    return m_runMarked.load() && run == m_onlineRun.load();
}

void Arm::finishRunUpload(int run, TransferResult::Failure failure) {
    // Nothing was started: left marked as running, the window would refuse editing without a
    // word until the run button is pressed.
    const bool current = isCurrentRun(run);
    if (run == m_onlineRun.load()) m_runUploading = false;
    if (current) { // the arm has not moved: no read needed
        m_runMarked = false;
        updateMode();
    }
    emit runUploadFailed(failure, current);
}

void Arm::applyRunUploaded(int run) {
    if (run != m_onlineRun.load()) return;
    m_runUploading = false;
    if (isCurrentRun(run)) emit runStarted(run);
}

// ---- recording ----

int Arm::startRecording(int firstDurationMs) {
    const int session = ++m_recordings;
    m_recording = true;
    updateMode();
    write(Statements::teachingMode());
    setTeaching(true);
    ArmTask task;
    task.kind = ArmTask::Kind::Record;
    task.session = session;
    task.firstDurationMs = firstDurationMs;
    put(std::move(task));
    return session;
}

void Arm::stopRecording() {
    if (!m_recording) return;
    m_recording = false;
    updateMode();
    if (isOpen()) refreshPosition(); // where the hand left it
}

bool Arm::isCurrentRecording(int session) const {
    return m_recording.load() && session == m_recordings.load();
}

// ---- the end ----

void Arm::requestStop() {
    if (m_stop.stopping()) return; // once is enough
    m_portCheck->stop();
    m_running = false;
    m_stop.requestStop();
    put(ArmTask{}); // wakes the worker if it waits for a task
}

bool Arm::shutdown(int timeoutMs) {
    requestStop();
    return !m_worker || m_worker->wait(QDeadlineTimer(timeoutMs));
}

// ---- worker thread: every wait is cut short when stopping, and a failing task ends alone ----

bool Arm::waitUnlessStopping(int ms) {
    return m_stop.waitFor(ms) && m_running.load();
}

void Arm::runWorker() {
    while (m_running.load()) {
        ArmTask task;
        if (followingGroup()) {
            std::optional<ArmTask> next = m_tasks.take(kGroupWatchMs);
            if (!next) {
                readWhileFollowing();
                continue;
            }
            task = std::move(*next);
        } else {
            task = m_tasks.take();
        }
        if (!m_running.load()) break;
        try {
            runTask(task);
        } catch (const std::exception &error) {
            Console::printLine(QStringLiteral("task %1 failed: %2")
                                   .arg(taskName(task.kind), QString::fromUtf8(error.what())));
        }
    }
}

void Arm::runTask(const ArmTask &task) {
    switch (task.kind) {
    case ArmTask::Kind::Wake:
        break;
    case ArmTask::Kind::SetPosition:
        setPosition(task.argument);
        break;
    case ArmTask::Kind::GoHome:
        readOrigin();
        write(Statements::goHome());
        break;
    case ArmTask::Kind::ReadPosition:
        readCurrentPosition(task.readFor, task.session);
        break;
    case ArmTask::Kind::Download:
        storeGroup(task.actions);
        break;
    case ArmTask::Kind::EraseOne:
        erase(task.argument);
        break;
    case ArmTask::Kind::EraseAll:
        erase(QString());
        break;
    case ArmTask::Kind::OnlineRun:
        uploadRun(task);
        break;
    case ArmTask::Kind::FollowRun:
        followRun(task.session);
        break;
    case ArmTask::Kind::Record:
        recordMotion(task.session, task.firstDurationMs);
        break;
    case ArmTask::Kind::RunGroup:
        readRunAnswer(task.argument, task.session);
        break;
    }
}

void Arm::setPosition(const QString &statement) {
    const AtExit ended{[this] { emit moveEnded(); }};
    if (!m_link->isOpen()) return;
    try {
        // Read up to the prompt after the statement's own echo: confirmed as soon as the
        // answer is there, and on a slow line not taken for silent.
        PromptExchange exchange(*m_link);
        exchange.discardWaiting();
        const std::optional<QString> answer = exchange.ask(statement);
        emit setPositionAnswered(answer ? Replies::parsePosition(*answer)
                                        : Replies::PositionReply::Silent);
    } catch (const std::exception &error) {
        Console::printLine(
            QStringLiteral("position statement failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

namespace {
// Asks for a position up to kReadAttempts times, each read up to its prompt; parse reads the
// statement's echo with its answer. The first position found, or nullopt.
std::optional<Replies::Position> askPosition(SerialLink &link, const QString &statement,
                                             Replies::PositionParse (*parse)(const QString &),
                                             int attempts, int waitMs) {
    PromptExchange exchange(link);
    exchange.discardWaiting();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::optional<QString> answer = exchange.ask(statement, waitMs);
        if (!answer) continue;
        const Replies::PositionParse parsed = parse(statement + QStringLiteral("\r\n") + *answer);
        if (parsed.position) return parsed.position;
        if (!parsed.error.isEmpty()) Console::printLine(parsed.error);
    }
    return std::nullopt;
}
} // namespace

void Arm::readOrigin() {
    std::optional<Replies::Position> origin;
    try {
        origin = askPosition(*m_link, Statements::origin(), Replies::parseOrigin, kReadAttempts,
                             PromptExchange::kAnswerMs);
    } catch (const std::exception &error) {
        Console::printLine(
            QStringLiteral("origin read failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!m_running.load()) return;
    if (origin)
        emit homeRead(fromReply(*origin), true);
    else
        emit homeRead(kFallbackOrigin, false);
}

void Arm::readCurrentPosition(ArmTask::ReadFor readFor, int opening) {
    std::optional<Replies::Position> position;
    const AtExit answered{[&] {
        if (m_running.load())
            emit readAnswered(int(readFor), opening, bool(position),
                              position ? fromReply(*position) : ArmPosition{});
    }};
    // On a closed port the read fails at once, and the task says so.
    // On a port just opened one question decides whether an arm answers at all.
    const bool connecting = readFor == ArmTask::ReadFor::Connect;
    position = askPosition(*m_link, Statements::readPosition(), Replies::parseReadPosition,
                           connecting ? 1 : kReadAttempts,
                           connecting ? kConnectAnswerMs : PromptExchange::kAnswerMs);
}

bool Arm::reportsTransfer(const TransferResult &result) const {
    if (result.outcome == TransferResult::Outcome::Stopped || !m_running.load()) return false;
    if (!result) Console::printLine(result.reason);
    return true;
}

void Arm::erase(const QString &fileName) {
    const AtExit done{[this] { emit eraseDone(); }};
    FileTransfer transfer(*m_link, m_stop);
    const TransferResult result =
        fileName.isEmpty() ? transfer.deleteAll() : transfer.deleteOne(fileName);
    if (reportsTransfer(result)) emit eraseFinished(fileName.isEmpty(), bool(result));
}

// The group plays in the background on the controller; its answer is the prompt at once, or a
// Traceback when no group of that name is stored. An answer that does not come (a task before
// this one read it) says nothing, and the group is not followed: where it ends is then read
// before the next jog only.
void Arm::readRunAnswer(const QString &name, int groupRun) {
    m_followedGroup = 0;
    if (!m_link->isOpen()) return;
    try {
        const QString statement = Statements::runActionGroup(name);
        QString received;
        const std::optional<QString> answer =
            PromptExchange(*m_link).answerOf(statement, PromptExchange::kAnswerMs, &received);
        if (!answer) return;
        if (Replies::reportsFailure(*answer)) {
            emit groupNotStored(name);
            return;
        }
        // What came after the statement's echo is this group's: a short group may have ended
        // even before its prompt. Markers before the echo were a group played earlier.
        const QString echo = statement + QStringLiteral("\r\n");
        const int at = received.indexOf(echo);
        const QString after = at < 0 ? QString() : received.mid(at + echo.size());
        if (after.contains(QLatin1String(kEndMarker))) {
            emit groupEndSeen(groupRun);
            return;
        }
        m_followedGroup = groupRun;
        m_groupTail = after.right(kEndMarker.size() - 1).toUtf8();
    } catch (const std::exception &error) {
        // The port closed or vanished: its loss is reported on its own.
        Console::printLine(QString::fromUtf8(error.what()));
    }
}

bool Arm::followingGroup() const {
    return m_followedGroup != 0 && m_followedGroup == m_groupRuns.load();
}

void Arm::watchForGroupEnd(const QByteArray &bytes) {
    if (m_followedGroup == 0) return;
    if (!followingGroup()) { // stopped, replaced by another run, or the port closed
        m_followedGroup = 0;
        return;
    }
    const QByteArray seen = m_groupTail + bytes;
    if (seen.contains(kEndMarker)) {
        const int run = m_followedGroup;
        m_followedGroup = 0;
        emit groupEndSeen(run);
        return;
    }
    m_groupTail = seen.right(kEndMarker.size() - 1);
}

void Arm::readWhileFollowing() {
    try {
        // The watch sees what is read here as it sees every read.
        const QByteArray bytes = m_link->readSome(0);
        if (!bytes.isEmpty()) Console::printLine(Replies::decodeLossy(bytes));
    } catch (const std::exception &) {
        // The port closed or vanished: its loss is reported on its own; the follow ends.
        m_followedGroup = 0;
    }
}

TransferResult Arm::uploadActions(const QVector<ActionInfo> &actions, const QString &fileName) {
    QDir().mkpath(kTempPath);
    const QString path = kTempPath + QLatin1Char('/') + fileName;
    const QString error = ActionFile::saveAtomically(path, ActionFile::write(actions));
    if (!error.isEmpty())
        return TransferResult::failed(QStringLiteral("cannot write %1: %2").arg(path, error));
    FileTransfer transfer(*m_link, m_stop);
    transfer.setCancel(&m_cancelTransfer);
    transfer.setProgress([this](int sent, int total) { emit transferProgress(sent, total); });
    return transfer.upload(path, fileName);
}

void Arm::storeGroup(const QVector<ActionInfo> &actions) {
    if (!m_link->isOpen()) {
        emit downloadDone(false, TransferResult::Failure::Other);
        return;
    }
    const TransferResult uploaded = uploadActions(actions, groupNumber() + kRobSuffix);
    if (reportsTransfer(uploaded)) emit downloadDone(bool(uploaded), uploaded.failure);
}

void Arm::uploadRun(const ArmTask &task) {
    // A quick stop and start queues a second run: only the latest is uploaded.
    const int run = task.session;
    if (run != m_onlineRun.load()) return;
    if (!m_link->isOpen()) {
        emit runUploadDone(run, TransferResult::Failure::Other);
        return;
    }
    const TransferResult uploaded = uploadActions(task.actions, kRunOnlineFile);
    if (!uploaded) {
        if (reportsTransfer(uploaded)) emit runUploadDone(run, uploaded.failure);
        return;
    }
    // The upload ended on the controller's prompt, so it is ready: the group starts at once.
    if (!m_running.load()) return;
    emit runUploaded(run);
    // Stopped by the user while the file was still being typed: starting the arm now would
    // move it after it was told to stop.
    if (!isCurrentRun(run)) return;
    write(Statements::runActionGroup(kRunOnlineName));
    ArmTask follow;
    follow.kind = ArmTask::Kind::FollowRun;
    follow.session = run;
    put(std::move(follow));
}

void Arm::followRun(int run) {
    while (isCurrentRun(run) && m_running.load()) {
        // Noise on the line must not end the run's follow-up: markers are plain ASCII.
        const QString text = Replies::decodeLossy(m_link->readAll());
        if (text.isEmpty()) continue;
        Console::printLine(text);
        const std::optional<QString> marker = Replies::firstMarker(text);
        if (!marker) continue;
        Console::printLine(QStringLiteral("runonline:%1").arg(*marker));
        if (Replies::isEndMarker(*marker)) {
            emit runOver(run);
            continue;
        }
        if (const std::optional<int> row = Replies::markerRow(*marker)) emit rowStarted(*row, run);
        // Only the first marker of a read moves the display, but an end marker that arrived
        // in the same read must still end the run; lost, it would leave the run active for good.
        if (Replies::holdsEndMarker(text)) emit runOver(run);
    }
}

void Arm::recordMotion(int session, int firstDurationMs) {
    // A quick stop and start queues a second recording: only the latest reads.
    if (session != m_recordings.load()) return;
    MotionRecorder recorder(firstDurationMs);
    QElapsedTimer clock;
    clock.start();
    int silentReads = 0;
    while (isCurrentRecording(session) && m_running.load()) {
        const qint64 readAt = clock.elapsed();
        std::optional<Replies::Position> position;
        try {
            position = samplePosition();
        } catch (const std::exception &error) {
            // The port closed or vanished: the rows so far stay, the recording ends.
            Console::printLine(
                QStringLiteral("recording ended: %1").arg(QString::fromUtf8(error.what())));
            emit recordingEnded(session, false);
            return;
        }
        if (position) {
            silentReads = 0;
            emit sampleRead(fromReply(*position));
            if (const std::optional<MotionRecorder::Row> row = recorder.take(*position, readAt))
                emit recordedRow(fromReply(row->position), row->durationMs, session);
        } else if (++silentReads >= kSilentReadsToEnd) {
            emit recordingEnded(session, true);
            return;
        }
        const qint64 rest = kSamplePeriodMs - (clock.elapsed() - readAt);
        if (rest > 0 && !waitUnlessStopping(int(rest))) return;
    }
}

std::optional<Replies::Position> Arm::samplePosition() {
    m_link->drain();
    write(Statements::readPosition());
    // Read until the answer is complete, not for a fixed time: each read waits for the line
    // to fall quiet.
    const QDeadlineTimer deadline(kSampleAnswerMs);
    QString reply;
    for (;;) {
        reply += Replies::decodeLossy(m_link->readAll());
        const Replies::PositionParse parsed = Replies::parseReadPosition(reply);
        if (parsed.position || deadline.hasExpired()) {
            Console::printLine(reply);
            if (!parsed.position && !parsed.error.isEmpty()) Console::printLine(parsed.error);
            return parsed.position;
        }
    }
}
