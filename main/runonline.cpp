// The online run: upload the table as "runonline.rob", start it, and follow the controller's
// progress markers row by row, looping when asked.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "SwitchButton.h"
#include "ToastTip.h"
#include "TransferNotice.h"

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
    // While the table is typed or played, the button stops it; its picture follows the mode.
    const ArmModes::Mode mode = m_arm->mode();
    if (mode == ArmModes::Mode::RunUpload || mode == ArmModes::Mode::OnlineRun) {
        m_arm->onlineRun().stop();
        return;
    }
    if (group().size() == 0) {
        dialogs().information(this, translated("runonline"), translated("add_action_first"));
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = readOutGroup();
    if (!actions) return;
    m_arm->onlineRun().start(*actions);
}

void MainWindow::runonlineSetIndex(int index) {
    if (index < 0 || index >= group().size()) return;
    const std::optional<int> x = cellNumber(index, 3);
    const std::optional<int> y = cellNumber(index, 4);
    const std::optional<int> z = cellNumber(index, 5);
    if (x && y && z) {
        m_arm->motion().setWorking({*x, *y, *z});
        showPositionLabels(*x, *y, *z);
    }
    setSelectCurrentRow(index);
}

void MainWindow::runonlineRowStarted(int row, int run) {
    if (m_arm->onlineRun().isCurrent(run)) runonlineSetIndex(row);
}

void MainWindow::handleRunonlineOver(int run) {
    // The end of a run the user has stopped, or of an earlier one, arrives late: it changes
    // nothing and starts nothing. A run whose port went has ended with it.
    if (!m_arm->onlineRun().isCurrent(run)) return;
    if (loopSwitch->state()) {
        m_arm->onlineRun().repeat(run);
        return;
    }
    m_arm->onlineRun().end();
    dialogs().information(this, translated("runonline_over"), translated("runonline_over"));
}

void MainWindow::runonlineUploadFailed(const TransferResult &result) {
    const TransferNotice notice = TransferNotice::ofRunUpload(result);
    toolTip->showText(QStringLiteral("error"), translated(notice.key));
}

void MainWindow::loopChange(bool state) {
    Console::printLine(state ? QStringLiteral("开启循环") : QStringLiteral("关闭循环"));
}
