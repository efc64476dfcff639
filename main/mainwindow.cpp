// The window's state, its start and its end, and the wiring of the cross-thread notices.
#include "MainWindow.h"

#include "RecordingController.h"

#include "ActionDocument.h"
#include "ComboBox.h"
#include "Console.h"
#include "ControlView.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "JogController.h"
#include "KeyboardJog.h"
#include "LanguageTool.h"
#include "RecoveryStore.h"
#include "SettingsController.h"
#include "SwitchButton.h"
#include "ToastTip.h"
#include "ToolkitLanguage.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {
// How long closing waits for the arm's worker; it waits only on its stop signal,
// so they end within a few milliseconds unless something is badly wrong.
constexpr int kShutdownGraceMs = 2000;
// How long the end waits for a cancelled transfer to remove its temporary file: the program
// still ends within a second, leaving the file (Erase All removes it) on a slow controller.
constexpr int kCleanupMs = 800;
constexpr int kStuckExitCode = 3;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_dialogs(std::make_unique<SystemDialogs>()),
      m_document(std::make_unique<ActionDocument>()) {
    createArmAndNotice();
    initWindow();
    initKeyboardJog();
    initUndo();
    wireArm();
    initRemembered();
}

MainWindow::~MainWindow() {
    // A key still held would be let go as the base class hides the window, when none of this
    // window's handlers may run any more.
    delete keyboardJog;
    keyboardJog = nullptr;
    if (!stopBackgroundThreads(kShutdownGraceMs)) {
        // A thread still inside a call that ignores the stop signal would touch this window
        // after it is gone, and a running QThread must not be destroyed: end the process, and
        // say by the exit code that it did not end cleanly.
        Console::printLine(QStringLiteral("background work did not stop; exiting"));
        std::fflush(stdout);
        std::_Exit(kStuckExitCode);
    }
    // The group goes with the document, before the table that shows it.
    actionList->setModel(nullptr);
    delete toolTip;
}

void MainWindow::createArmAndNotice() {
    m_arm = new Arm(this);
    m_jog = new JogController(*m_arm, this);
    toolTip = new ToastTip();
    toolTip->setObjectName(QStringLiteral("toolTip"));
    // A notice on screen must not keep the program alive after the window closed.
    toolTip->setAttribute(Qt::WA_QuitOnClose, false);
}

void MainWindow::wireArm() {
    // The arm's reports from its worker arrive queued, in the order they were sent.
    Arm *arm = m_arm;
    ArmMotion *motion = &arm->motion();
    connect(arm, &Arm::modeChanged, this, &MainWindow::modeChanged);
    connect(arm, &Arm::portLost, this, &MainWindow::handlePortLost);
    connect(motion, &ArmMotion::positionConfirmed, this, [this](const ArmPosition &p) {
        showPositionLabels(p.x, p.y, p.z);
        showXYZValueSetStatus(true, translated("set_success"));
    });
    connect(motion, &ArmMotion::positionRefused, this, [this](const ArmPosition &confirmed) {
        showPositionLabels(confirmed.x, confirmed.y, confirmed.z);
        showXYZValueSetStatus(false, translated("pos_exceeded"));
    });
    connect(motion, &ArmMotion::positionUnanswered, this,
            [this] { showXYZValueSetStatus(false, translated("pos_set_fail")); });
    connect(motion, &ArmMotion::homeReached, this, &MainWindow::homeReached);
    connect(motion, &ArmMotion::positionKnown, this,
            [this](const ArmPosition &p) { showPositionLabels(p.x, p.y, p.z); });
    connect(motion, &ArmMotion::teachingChanged, this, &MainWindow::showTeachingLook);
    // The nozzle is the arm's: the controls show it as it is set, by the user or by a row.
    connect(motion, &ArmMotion::nozzleAngleChanged, this, &MainWindow::showNozzleAngle);
    connect(motion, &ArmMotion::suctionChanged, this, &MainWindow::applySuckLook);
    connect(arm, &Arm::noArmAnswers, this, &MainWindow::handleNoArmAnswers);
    // After the choice, if one was made, has been taken.
    connect(comCombox, &ComboBox::listClosed, this,
            [this] { QTimer::singleShot(0, this, &MainWindow::showOpenPort); });
    // A hold ends when the window loses the focus: its release may never reach it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this, hadFocus = false](QWindow *focus) mutable {
                const bool has = focus && focus == windowHandle();
                if (hadFocus && !has) endHold();
                hadFocus = has;
            });
    connect(motion, &ArmMotion::positionRead, this, &MainWindow::readAngleOver);
    connect(motion, &ArmMotion::positionUnread, this,
            [this] { toolTip->showText(QStringLiteral("error"), translated("read_angle_fail")); });
    GroupStore *groups = &arm->groups();
    connect(groups, &GroupStore::downloadFinished, this, &MainWindow::downloadStatusShow);
    connect(groups, &GroupStore::eraseFinished, this, &MainWindow::eraseFinished);
    connect(groups, &GroupStore::groupNotStored, this, [this](const QString &name) {
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("run_group_not_stored"), name));
    });
    OnlineRun *run = &arm->onlineRun();
    connect(run, &OnlineRun::rowStarted, this, &MainWindow::runonlineRowStarted);
    connect(run, &OnlineRun::runOver, this, &MainWindow::handleRunonlineOver);
    connect(run, &OnlineRun::uploadFailed, this, &MainWindow::runonlineUploadFailed);
}

void MainWindow::createRecording() {
    RecordingController::Voice voice;
    voice.text = [this](const char *key) { return translated(key); };
    voice.notice = [this](const QString &kind, const QString &text) {
        toolTip->showText(kind, text);
    };
    voice.information = [this](const QString &title, const QString &text) {
        dialogs().information(this, title, text);
    };
    voice.refused = [this](ArmModes::Command command) { return refused(command); };
    m_recording =
        new RecordingController(*m_arm, *m_document, recordBtn, actionTimeEdit, voice, this);
}

bool MainWindow::refused(ArmModes::Command command) {
    const ArmModes::Mode mode = m_arm->mode();
    if (ArmModes::allowed(command, mode)) return false;
    if (const char *key = ArmModes::refusalNotice(command, mode))
        toolTip->showText(QStringLiteral("info"), translated(key));
    return true;
}

void MainWindow::modeChanged(ArmModes::Mode mode) {
    // A run, a transfer, a recording or a lost port ends a hold: its release is never ignored.
    if (mode != ArmModes::Mode::Idle) endHold();
    m_recording->modeChanged(mode);
    // The run button shows the run as the arm has it, however it ended.
    showRunOnlinePicture(mode == ArmModes::Mode::RunUpload || mode == ArmModes::Mode::OnlineRun);
}

void MainWindow::setDialogs(std::unique_ptr<Dialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

QString MainWindow::translated(const char *key) const {
    return LanguageTool::getTranslateStr(language(), QString::fromLatin1(key));
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // Asked before anything stops, so Cancel leaves the window as it was. A second close
    // while the question is open waits for its answer.
    if (m_askingToClose) {
        event->ignore();
        return;
    }
    m_askingToClose = true;
    // Work under way is asked about and stopped first; a recording still adding rows ends
    // before the unsaved-changes question, so a Save there writes every row.
    const bool mayClose = mayStopWorkToClose() && mayDiscardChanges();
    m_askingToClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_document->endRecovery();
    m_settings->setPlace(m_maximized ? m_normalGeometry : geometry(), m_maximized);
    // A transfer cancelled just now removes what it stored while the window goes; the end of
    // the program waits for that a moment at most (stopBackgroundThreads).
    if (!m_arm->transfer()) requestStop();
    toolTip->close();
    event->accept();
}

void MainWindow::requestStop() {
    if (m_stop.stopping()) return; // once is enough
    m_stop.requestStop();
    m_arm->requestStop();
}

bool MainWindow::stopBackgroundThreads(int timeoutMs) {
    const bool done = m_arm->shutdown(timeoutMs, kCleanupMs);
    requestStop();
    return done;
}

void MainWindow::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) _startPos = event->pos();
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event) {
    if (_startPos) move(pos() + event->pos() - *_startPos);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) _startPos.reset();
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::registerFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Source Han Sans SC")});
}
