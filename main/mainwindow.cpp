// The window's state, its start and its end, and the wiring of the cross-thread notices.
#include "MainWindow.h"

#include "ComboBox.h"
#include "Console.h"
#include "ControlView.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "RecoveryStore.h"
#include "SerialLink.h"
#include "SwitchButton.h"
#include "ToastTip.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <chrono>
#include <cstdlib>

namespace {
// How long closing waits for the worker and the tick; both wait only on the stop signal,
// so they end within a few milliseconds unless something is badly wrong.
constexpr int kShutdownGraceMs = 2000;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_dialogs(std::make_unique<SystemDialogs>()) {
    initVaries();
    initWindow();
    initUndo();
    initRecovery();
    initSingals();
    timer = std::thread([this] {
        while (m_stop.waitFor(kTickMs) && running.load())
            handleTimer();
        m_tickEnded = true;
    });
    handleTask = std::thread([this] { handleTaskThread(); });
}

MainWindow::~MainWindow() {
    if (!stopBackgroundThreads(kShutdownGraceMs)) {
        // A thread still inside a call that ignores the stop signal would touch this window
        // after it is gone; ending the process is the only safe way out.
        Console::printLine(QStringLiteral("background work did not stop; exiting"));
        std::_Exit(0);
    }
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
    connect(this, &MainWindow::disconnectSignal, this, &MainWindow::handleDisconnect,
            Qt::QueuedConnection);
    connect(this, &MainWindow::saveTipStatusSignal, this, &MainWindow::saveTipStatus,
            Qt::QueuedConnection);
    connect(this, &MainWindow::downloadStatusSignal, this, &MainWindow::downloadStatusShow,
            Qt::QueuedConnection);
    connect(this, &MainWindow::tooltipShowSignal, toolTip, &ToastTip::showText,
            Qt::QueuedConnection);
    connect(this, &MainWindow::runonlineOverSignal, this, &MainWindow::handleRunonlineOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::runonlineSetIndexSignal, this, &MainWindow::runonlineSetIndex,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readAngleOverSignal, this, &MainWindow::readAngleOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readResetAngleOverSignal, this, &MainWindow::readResetAngleOver,
            Qt::QueuedConnection);
    connect(this, &MainWindow::readSetPosSignal, this, &MainWindow::readSetPos,
            Qt::QueuedConnection);
    connect(this, &MainWindow::showXYZValueSetStatusSignal, this,
            &MainWindow::showXYZValueSetStatus, Qt::QueuedConnection);
    // The device can also vanish under a read before the tick's port check sees it.
    connect(comPort, &SerialLink::portLost, this, &MainWindow::handleDisconnect,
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
    endRecovery();
    running = false;
    m_stop.requestStop();
    taskQueue.put(QString()); // wakes the worker if it waits for a task
    toolTip->close();
    event->accept();
}

bool MainWindow::stopBackgroundThreads(int timeoutMs) {
    running = false;
    m_stop.requestStop();
    taskQueue.put(QString());
    QElapsedTimer clock;
    clock.start();
    while (!(m_workerEnded.load() && m_tickEnded.load()) && clock.elapsed() < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = m_workerEnded.load() && m_tickEnded.load();
    if (ended) {
        if (handleTask.joinable()) handleTask.join();
        if (timer.joinable()) timer.join();
    }
    return ended;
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
