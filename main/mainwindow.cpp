// The window's state, its start and its end, and the wiring of the cross-thread notices.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "ComboBox.h"
#include "Console.h"
#include "ControlView.h"
#include "Dialogs.h"
#include "KeyboardJog.h"
#include "LanguageTool.h"
#include "RecoveryStore.h"
#include "SerialLink.h"
#include "SwitchButton.h"
#include "ToastTip.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QFont>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {
// How long closing waits for the worker and the tick; both wait only on the stop signal,
// so they end within a few milliseconds unless something is badly wrong.
constexpr int kShutdownGraceMs = 2000;
constexpr int kStuckExitCode = 3;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_dialogs(std::make_unique<SystemDialogs>()),
      m_document(std::make_unique<ActionDocument>()) {
    initVaries();
    initWindow();
    initKeyboardJog();
    initUndo();
    initSingals();
    timer.reset(QThread::create([this] {
        while (m_stop.waitFor(kTickMs) && running.load())
            handleTimer();
    }));
    timer->setObjectName(QStringLiteral("tick"));
    timer->start();
    handleTask.reset(QThread::create([this] { handleTaskThread(); }));
    handleTask->setObjectName(QStringLiteral("worker"));
    handleTask->start();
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

void MainWindow::initVaries() {
    comPort = new SerialLink(this);
    comPort->setStopSignal(&m_stop);
    toolTip = new ToastTip();
    // A notice on screen must not keep the program alive after the window closed.
    toolTip->setAttribute(Qt::WA_QuitOnClose, false);
}

void MainWindow::initSingals() {
    qRegisterMetaType<TransferResult::Failure>();
    connect(this, &MainWindow::disconnectSignal, this, &MainWindow::handleDisconnect,
            Qt::QueuedConnection);
    connect(this, &MainWindow::downloadStatusSignal, this, &MainWindow::downloadStatusShow,
            Qt::QueuedConnection);
    connect(this, &MainWindow::tooltipShowSignal, toolTip, &ToastTip::showText,
            Qt::QueuedConnection);
    connect(this, &MainWindow::runonlineOverSignal, this, &MainWindow::handleRunonlineOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::runonlineUploadFailedSignal, this,
            &MainWindow::runonlineUploadFailed, Qt::QueuedConnection);
    connect(this, &MainWindow::runonlineSetIndexSignal, this, &MainWindow::runonlineRowStarted,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readAngleOverSignal, this, &MainWindow::readAngleOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readResetAngleOverSignal, this, &MainWindow::readResetAngleOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readSetPosSignal, this, &MainWindow::readSetPos,
            Qt::QueuedConnection);
    connect(this, &MainWindow::showXYZValueSetStatusSignal, this,
            &MainWindow::showXYZValueSetStatus, Qt::QueuedConnection);
    connect(this, &MainWindow::recordedRowSignal, this, &MainWindow::recordedRow,
            Qt::QueuedConnection);
    connect(this, &MainWindow::recordingEndedSignal, this, &MainWindow::handleRecordingEnded,
            Qt::QueuedConnection);
    // The device can also vanish under a read before the tick's port check sees it.
    connect(comPort, &SerialLink::portLost, this, &MainWindow::handlePortLost,
            Qt::QueuedConnection);
}

void MainWindow::setDialogs(std::unique_ptr<Dialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

QString MainWindow::_translate(const char *key) const {
    return LanguageTool::getTranslateStr(language(), QString::fromLatin1(key));
}

bool MainWindow::waitUnlessStopping(int ms) {
    return m_stop.waitFor(ms) && running.load();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // Asked before anything stops, so Cancel leaves the window as it was. A second close
    // while the question is open waits for its answer.
    if (m_askingToClose) {
        event->ignore();
        return;
    }
    m_askingToClose = true;
    const bool mayClose = mayDiscardChanges();
    m_askingToClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_document->endRecovery();
    requestStop();
    toolTip->close();
    event->accept();
}

void MainWindow::requestStop() {
    if (m_stop.stopping()) return; // once is enough
    running = false;
    m_stop.requestStop();
    taskQueue.put(QString()); // wakes the worker if it waits for a task
}

bool MainWindow::stopBackgroundThreads(int timeoutMs) {
    requestStop();
    const QDeadlineTimer deadline(timeoutMs);
    // Both waits share the one deadline; a thread that never started counts as ended.
    const bool tickEnded = !timer || timer->wait(deadline);
    const bool workerEnded = !handleTask || handleTask->wait(deadline);
    return tickEnded && workerEnded;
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
