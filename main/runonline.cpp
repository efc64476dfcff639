// The online run: upload the table as "runonline.rob", start it, and follow the controller's
// progress markers row by row, looping when asked.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "SwitchButton.h"

#include <QPushButton>

namespace {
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
    if (refused(ArmModes::Command::OnlineRun)) return;
    if (group().size() == 0) {
        dialogs().information(this, translated("runonline"), translated("add_action_first"));
        return;
    }
    if (m_arm->runningOnline()) {
        m_arm->stopOnlineRun();
        showRunOnlinePicture(false);
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = readOutGroup();
    if (!actions) return;
    m_arm->startOnlineRun(*actions);
    showRunOnlinePicture(true);
}

void MainWindow::runonlineSetIndex(int index) {
    if (index < 0 || index >= group().size()) return;
    const std::optional<int> x = cellNumber(index, 3);
    const std::optional<int> y = cellNumber(index, 4);
    const std::optional<int> z = cellNumber(index, 5);
    if (x && y && z) {
        m_arm->setWorking({*x, *y, *z});
        showPositionLabels(*x, *y, *z);
    }
    setSelectCurrentRow(index);
}

void MainWindow::runonlineRowStarted(int row, int run) {
    if (m_arm->isCurrentRun(run)) runonlineSetIndex(row);
}

void MainWindow::handleRunonlineOver(int run) {
    // The end of a run the user has stopped, or of an earlier one, arrives late: it changes
    // nothing and starts nothing.
    if (!m_arm->isCurrentRun(run)) return;
    if (!m_arm->isOpen()) {
        m_arm->endOnlineRun();
        dialogs().information(this, translated("runonline_stop"), translated("disconnect_to_stop"));
        showRunOnlinePicture(false);
        return;
    }
    if (loopSwitch->state()) {
        m_arm->repeatOnlineRun(run);
        return;
    }
    m_arm->endOnlineRun();
    showRunOnlinePicture(false);
    dialogs().information(this, translated("runonline_over"), translated("runonline_over"));
}

void MainWindow::runonlineUploadFailed(TransferResult::Failure failure, bool current) {
    downloadStatusShow(false, failure);
    if (current) showRunOnlinePicture(false);
}

void MainWindow::loopChange(bool state) {
    Console::printLine(state ? QStringLiteral("开启循环") : QStringLiteral("关闭循环"));
}
