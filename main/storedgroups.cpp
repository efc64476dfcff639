// Groups stored on the controller: download under a group number, erase, run and stop.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "LanguageTool.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TaskCodes.h"
#include "ToastTip.h"

#include <QComboBox>
#include <QMutexLocker>

namespace {
const QString kRobSuffix = QStringLiteral(".rob");
}

QString MainWindow::groupNumber() const {
    QMutexLocker lock(&m_handoverMutex);
    return m_groupNumber;
}

void MainWindow::downloadClick() {
    if (runningOnline) return;
    if (refusedWhileRecording()) return;
    if (!portOpenOrNotice()) return;
    if (group().size() == 0) {
        dialogs().information(this, _translate("download"), _translate("download_add_first"));
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = generateActionsJson();
    if (!actions) return;
    {
        QMutexLocker lock(&m_handoverMutex);
        m_downloadActions = *actions;
    }
    downloadBtn->setEnabled(false);
    taskQueue.put(TaskCodes::DOWNLOAD_ACTION);
}

void MainWindow::downloadStatusShow(bool status, TransferResult::Failure failure) {
    if (status) {
        toolTip->showText(QStringLiteral("success"), _translate("download_success"));
    } else {
        const char *key = "download_fail";
        switch (failure) {
        case TransferResult::Failure::NotStored:
            key = "download_fail_not_stored";
            break;
        case TransferResult::Failure::Mismatch:
            key = "download_fail_verify";
            break;
        case TransferResult::Failure::PartLeft:
            key = "download_fail_partial";
            break;
        case TransferResult::Failure::Other:
            break;
        }
        toolTip->showText(QStringLiteral("error"), _translate(key));
    }
    downloadBtn->setEnabled(true);
}

void MainWindow::eraseSingle() {
    if (runningOnline) return;
    if (!portOpenOrNotice()) return;
    const QString fileName = actionCombox->currentText() + kRobSuffix;
    const QString question = LanguageTool::fill(_translate("delete_file_tip"), fileName);
    if (!dialogs().question(this, _translate("delete_tip"), question)) return;
    taskQueue.put(TaskCodes::withArgument(TaskCodes::ERASE_SINGLE, fileName));
    Console::printLine(fileName);
}

void MainWindow::eraseAll() {
    if (runningOnline) return;
    if (!portOpenOrNotice()) return;
    taskQueue.put(TaskCodes::ERASE_ALL);
}

void MainWindow::runAction() {
    if (runningOnline) return;
    if (refusedWhileRecording()) return; // a group playing would move the arm being taught
    if (!portOpenOrNotice()) return;
    writeComData(Statements::runActionGroup(actionCombox->currentText()));
}

void MainWindow::stopRunAction() {
    if (!portOpenOrNotice()) return;
    writeComData(Statements::stopActionGroup());
}

void MainWindow::downloadAction() {
    if (!comPort->isOpen()) {
        emit downloadStatusSignal(false, TransferResult::Failure::Other);
        return;
    }
    // The group number counts as chosen when the task runs, not when it was queued.
    const QString fileName = groupNumber() + kRobSuffix;
    QVector<ActionInfo> actions;
    {
        QMutexLocker lock(&m_handoverMutex);
        actions = m_downloadActions;
    }
    const TransferResult uploaded = uploadActions(actions, fileName);
    if (reportsTransfer(uploaded)) emit downloadStatusSignal(bool(uploaded), uploaded.failure);
}
