#include "Arm.h"

#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmMotion.h"
#include "ArmWorker.h"
#include "GroupStore.h"
#include "MotionRecording.h"
#include "OnlineRun.h"
#include "SerialLink.h"
#include "StopSignal.h"
#include "Transfer.h"

Arm::Arm(QObject *parent)
    : QObject(parent), m_stop(std::make_unique<StopSignal>()), m_link(new ArmLink(*m_stop, this)),
      m_mode(new ArmMode(this)), m_worker(std::make_unique<ArmWorker>(*m_link, *m_stop)),
      m_motion(new ArmMotion(*m_link, *m_worker, *m_mode, this)),
      m_groups(new GroupStore(*m_link, *m_worker, *m_mode, this)),
      m_run(new OnlineRun(*m_link, *m_worker, *m_mode, this)),
      m_recording(new MotionRecording(*m_worker, *m_mode, *m_motion, this)),
      m_console(new ArmConsole(*m_link, *m_worker, *m_mode, this)) {
    qRegisterMetaType<ArmPosition>();
    qRegisterMetaType<ArmWork>();
    qRegisterMetaType<ArmModes::Mode>();
    wire();
    // Every byte the worker reads passes the stored groups' end watch, and an idle worker
    // looks at the line while a group plays.
    m_link->serial().setReadWatch([this](const QByteArray &bytes) { m_groups->watch(bytes); });
    m_worker->setIdleWatch([this] { return m_groups->readWhileFollowing(); });
    m_worker->start();
}

Arm::~Arm() {
    // The owner ends the worker first (shutdown); the parts go only after it.
    m_worker.reset();
}

void Arm::wire() {
    connect(m_mode, &ArmMode::changed, this, &Arm::modeChanged);
    connect(m_link, &ArmLink::lost, this, &Arm::portLostNow);
    connect(m_link, &ArmLink::opened, this, [this] {
        m_groups->portOpened();
        m_mode->set(ArmModes::Mode::Idle);
        m_motion->portOpened();
    });
    connect(m_motion, &ArmMotion::connectRead, this, &Arm::connectRead);

    // A group playing on the controller may move the arm; its end, or a stop, leaves it
    // somewhere to be read. The group Stop ends an online run too: it is a group on the
    // controller.
    connect(m_groups, &GroupStore::started, this, [this] {
        m_motion->leaveTeaching();
        m_motion->movedAlone(false);
    });
    connect(m_groups, &GroupStore::ended, this, [this] { m_motion->movedAlone(true); });
    connect(m_groups, &GroupStore::stopped, this, [this] {
        if (mode() == ArmModes::Mode::OnlineRun)
            m_run->end();
        else
            m_motion->movedAlone(true);
    });
    connect(m_groups, &GroupStore::transferProgress, this, &Arm::transferProgress);

    // The run replaces a stored group on the controller, and has end markers of its own.
    connect(m_run, &OnlineRun::transferProgress, this, &Arm::transferProgress);
    connect(m_run, &OnlineRun::runStarted, this, [this] {
        m_groups->forget();
        m_motion->leaveTeaching();
        m_motion->movedAlone(false);
    });
    connect(m_run, &OnlineRun::ended, this, [this] { m_motion->movedAlone(true); });

    // Where the hand left the arm once a recording ended by itself.
    connect(m_recording, &MotionRecording::ended, this, [this] { m_motion->refreshPosition(); });
}

ArmModes::Mode Arm::mode() const {
    return m_mode->mode();
}

bool Arm::allows(ArmModes::Command command) const {
    return m_mode->allows(command);
}

Transfer *Arm::transfer() const {
    return m_mode->transfer();
}

void Arm::cancelTransfer() {
    if (Transfer *transfer = m_mode->transfer()) transfer->cancel();
}

QString Arm::open(const QString &location, const QString &deviceName) {
    return m_link->open(location, deviceName);
}

void Arm::close() {
    m_link->close();
    endWork();
}

bool Arm::isOpen() const {
    return m_link->isOpen();
}

ArmWork Arm::work() const {
    switch (mode()) {
    case ArmModes::Mode::Transfer:
        if (const Transfer *t = transfer())
            return t->kind() == Transfer::Kind::Erase ? ArmWork::Erase : ArmWork::Download;
        return ArmWork::None;
    case ArmModes::Mode::RunUpload:
        return ArmWork::RunUpload;
    case ArmModes::Mode::OnlineRun:
        return ArmWork::OnlineRun;
    case ArmModes::Mode::Recording:
        return ArmWork::Recording;
    case ArmModes::Mode::Idle:
        if (m_groups->playing()) return ArmWork::StoredGroup;
        return m_motion->moving() ? ArmWork::Motion : ArmWork::None;
    case ArmModes::Mode::Disconnected:
        return ArmWork::None;
    }
    return ArmWork::None;
}

void Arm::endWork() {
    // A transfer on the line fails on its own as its next read finds the port closed.
    if (Transfer *t = transfer()) t->cancel();
    m_recording->portLost();
    m_run->portLost();
    m_groups->forget();
    m_groups->portClosed();
    m_motion->portClosed();
    m_mode->set(ArmModes::Mode::Disconnected);
}

void Arm::portLostNow() {
    const ArmWork ended = work();
    endWork();
    emit portLost(ended);
}

void Arm::connectRead(bool answered) {
    if (answered && isOpen()) m_groups->refreshListing(); // which groups it holds
    if (answered || !isOpen()) return;
    m_link->close();
    endWork();
    emit noArmAnswers();
}

void Arm::requestStop() {
    m_link->stopWatching();
    m_worker->requestStop();
}

bool Arm::stopping() const {
    return m_stop->stopping();
}

bool Arm::shutdown(int timeoutMs, int cleanupMs) {
    m_link->stopWatching();
    const Transfer *t = transfer();
    if (t && t->cancelled() && !m_stop->stopping()) m_worker->waitUntilIdle(cleanupMs);
    return m_worker->shutdown(timeoutMs);
}
