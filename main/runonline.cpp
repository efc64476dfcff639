// The online run: upload the table as "runonline.rob", start it, and follow the controller's
// progress markers row by row, looping when asked.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "SwitchButton.h"
#include "TaskCodes.h"

#include <QMutexLocker>
#include <QPushButton>

#include <utility>

namespace {
const QString kRunOnlineName = QStringLiteral("runonline");
const QString kRunOnlineFile = QStringLiteral("runonline.rob");

QString runButtonStyle(const QString &picture) {
    return QStringLiteral("QPushButton{border-image:url(resources/%1);font-family:'Microsoft "
                          "YaHei';font-size:17px;font-weight:bold;color:white;}"
                          "QPushButton:hover{border-image:url(resources/%1);}")
        .arg(picture);
}
} // namespace

void MainWindow::showRunOnlinePicture(bool running) {
    runOnlineBtn->setStyleSheet(runButtonStyle(running ? QStringLiteral("pause-online.png")
                                                       : QStringLiteral("play-online.png")));
}

void MainWindow::runOnlineClick() {
    if (refusedWhileRecording()) return;
    if (!portOpenOrNotice()) return;
    if (group().size() == 0) {
        dialogs().information(this, _translate("runonline"), _translate("add_action_first"));
        return;
    }
    if (runningOnline) {
        writeComData(Statements::stopActionGroup());
        runningOnline = false;
        showRunOnlinePicture(false);
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = generateActionsJson();
    if (!actions) return;
    const int run = ++m_onlineRun;
    {
        QMutexLocker lock(&m_handoverMutex);
        m_runOnlineActions = *actions;
        m_runOnlineHandover = run;
    }
    runningOnline = true;
    showRunOnlinePicture(true);
    taskQueue.put(TaskCodes::RUN_ONLINE);
}

void MainWindow::runonlineSetIndex(int index) {
    if (index < 0 || index >= group().size()) return;
    const std::optional<int> x = cellNumber(index, 3);
    const std::optional<int> y = cellNumber(index, 4);
    const std::optional<int> z = cellNumber(index, 5);
    if (x && y && z) {
        {
            QMutexLocker lock(&posMutex);
            xValue = *x;
            yValue = *y;
            zValue = *z;
        }
        showPositionLabels(*x, *y, *z);
    }
    setSelectCurrentRow(index);
}

bool MainWindow::isCurrentRun(int run) const {
    return runningOnline.load() && run == m_onlineRun.load();
}

void MainWindow::runonlineRowStarted(int row, int run) {
    if (isCurrentRun(run)) runonlineSetIndex(row);
}

void MainWindow::handleRunonlineOver(int run) {
    // The end of a run the user has stopped, or of an earlier one, arrives late: it changes
    // nothing and starts nothing.
    if (!isCurrentRun(run)) return;
    if (!comPort->isOpen()) {
        runningOnline = false;
        dialogs().information(this, _translate("runonline_stop"), _translate("disconnect_to_stop"));
        showRunOnlinePicture(false);
        return;
    }
    if (loopSwitch->state()) {
        writeComData(Statements::runActionGroup(kRunOnlineName));
        emit runonlineSetIndexSignal(0, run);
        return;
    }
    runningOnline = false;
    showRunOnlinePicture(false);
    dialogs().information(this, _translate("runonline_over"), _translate("runonline_over"));
}

void MainWindow::runonlineUploadFailed(int run, TransferResult::Failure failure) {
    downloadStatusShow(false, failure);
    // Nothing was started: left marked as running, the window would refuse editing without a
    // word until the run button is pressed.
    if (!isCurrentRun(run)) return;
    runningOnline = false;
    showRunOnlinePicture(false);
}

void MainWindow::loopChange(bool state) {
    Console::printLine(state ? QStringLiteral("开启循环") : QStringLiteral("关闭循环"));
}

void MainWindow::downloadRunonline() {
    QVector<ActionInfo> actions;
    int run = 0;
    {
        // Taken once: a second run task queued by a quick stop and start finds nothing left.
        QMutexLocker lock(&m_handoverMutex);
        actions = m_runOnlineActions;
        run = std::exchange(m_runOnlineHandover, 0);
    }
    if (run == 0) return;
    const TransferResult uploaded = uploadActions(actions, kRunOnlineFile);
    if (!uploaded) {
        if (reportsTransfer(uploaded)) emit runonlineUploadFailedSignal(run, uploaded.failure);
        return;
    }
    // The upload ended on the controller's prompt, so it is ready: the group starts at once.
    if (!running.load()) return;
    // Stopped by the user while the file was still being typed: starting the arm now would
    // move it after it was told to stop.
    if (!isCurrentRun(run)) return;
    writeComData(Statements::runActionGroup(kRunOnlineName));
    m_followedRun = run;
    taskQueue.put(TaskCodes::RUN_ONLINE_START);
}

void MainWindow::runOnlineProgressLoop() {
    const int run = m_followedRun;
    while (isCurrentRun(run) && running.load()) {
        // Noise on the line must not end the run's follow-up: markers are plain ASCII.
        const QString text = Replies::decodeLossy(comPort->readAll());
        if (text.isEmpty()) continue;
        Console::printLine(text);
        const std::optional<QString> marker = Replies::firstMarker(text);
        if (!marker) continue;
        Console::printLine(QStringLiteral("runonline:%1").arg(*marker));
        if (Replies::isEndMarker(*marker)) {
            emit runonlineOverSignal(run);
            continue;
        }
        if (const std::optional<int> row = Replies::markerRow(*marker))
            emit runonlineSetIndexSignal(*row, run);
        // Only the first marker of a read moves the display, but an end marker that arrived
        // in the same read must still end the run; lost, it would leave the run active for good.
        if (Replies::holdsEndMarker(text)) emit runonlineOverSignal(run);
    }
}
