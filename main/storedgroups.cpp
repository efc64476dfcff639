// Groups stored on the controller: download under a group number, erase, run and stop.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "LanguageTool.h"
#include "Statements.h"
#include "ToastTip.h"

#include <QComboBox>

namespace {
const QString kRobSuffix = QStringLiteral(".rob");
}

using ArmModes::Command;

void MainWindow::downloadClick() {
    if (refused(Command::Download)) return;
    if (group().size() == 0) {
        dialogs().information(this, translated("download"), translated("download_add_first"));
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = readOutGroup();
    if (!actions) return;
    downloadBtn->setEnabled(false);
    m_arm->download(*actions);
}

void MainWindow::downloadStatusShow(bool status, TransferResult::Failure failure) {
    if (status) {
        toolTip->showText(QStringLiteral("success"), translated("download_success"));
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
        case TransferResult::Failure::Cancelled:
            key = "download_cancelled";
            break;
        case TransferResult::Failure::Other:
            break;
        }
        toolTip->showText(QStringLiteral("error"), translated(key));
    }
    downloadBtn->setEnabled(true);
}

void MainWindow::eraseSingle() {
    if (refused(Command::Erase)) return;
    const QString fileName = actionCombox->currentText() + kRobSuffix;
    // Named as the user sees it ("action group 1"), not as the file on the controller.
    const QString groupName =
        LanguageTool::fill(translated("action_group_name"), actionCombox->currentText());
    const QString question = LanguageTool::fill(translated("delete_file_tip"), groupName);
    if (!dialogs().question(this, translated("delete_tip"), question)) return;
    m_arm->eraseOne(fileName);
    Console::printLine(fileName);
}

void MainWindow::eraseAll() {
    if (refused(Command::Erase)) return;
    if (!dialogs().question(this, translated("delete_tip"), translated("delete_all_file_tip")))
        return;
    m_arm->eraseAll();
}

void MainWindow::eraseFinished(bool all, bool ok) {
    if (ok)
        toolTip->showText(QStringLiteral("success"),
                          translated(all ? "delete_all_file_success" : "delete_file_success"));
    else
        toolTip->showText(QStringLiteral("error"), translated("delete_file_fail"));
}

void MainWindow::runAction() {
    // Refused while recording: a group playing would move the arm being taught.
    if (refused(Command::RunGroup)) return;
    m_arm->runGroup(actionCombox->currentText());
}

void MainWindow::stopRunAction() {
    if (refused(Command::StopGroup)) return;
    m_arm->stopStoredGroup();
}
