// Groups stored on the controller: download under a group number, erase, run and stop.
#include "MainWindow.h"

#include "Console.h"
#include "Dialogs.h"
#include "ImagButton.h"
#include "LanguageTool.h"
#include "Statements.h"
#include "ToastTip.h"
#include "TransferNotice.h"

#include <QComboBox>

namespace {
// The controller's file is the combo text plus this suffix: group "1" is "1.rob".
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
    // The button is disabled only when the download was accepted; downloadStatusShow enables it
    // again when the result comes, whether it succeeded or not.
    if (m_arm->groups().download(*actions)) downloadBtn->setEnabled(false);
}

void MainWindow::downloadStatusShow(const TransferResult &result, const QString &group) {
    const TransferNotice notice = TransferNotice::ofDownload(result);
    // The group name is filled in only for notices that name it.
    const QString text = notice.namesGroup ? LanguageTool::fill(translated(notice.key), group)
                                           : translated(notice.key);
    toolTip->showText(notice.success ? QStringLiteral("success") : QStringLiteral("error"), text);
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
    // Erased only after the user confirms; the name is printed to the console once it is sent.
    m_arm->groups().erase(fileName);
    Console::printLine(fileName);
}

void MainWindow::eraseAll() {
    if (refused(Command::Erase)) return;
    if (!dialogs().question(this, translated("delete_tip"), translated("delete_all_file_tip")))
        return;
    // With no name, every stored group is erased.
    m_arm->groups().erase();
}

void MainWindow::eraseFinished(const TransferResult &result, const QString &fileName) {
    // An empty file name is the erase-all case and picks that notice.
    const TransferNotice notice = TransferNotice::ofErase(result, fileName.isEmpty());
    toolTip->showText(notice.success ? QStringLiteral("success") : QStringLiteral("error"),
                      translated(notice.key));
}

void MainWindow::runAction() {
    // Refused while recording: a group playing would move the arm being taught.
    if (refused(Command::RunGroup)) return;
    // The group goes by the combo's text as shown, without the suffix.
    m_arm->groups().run(actionCombox->currentText());
}

void MainWindow::stopRunAction() {
    if (refused(Command::StopGroup)) return;
    // Stops whatever stored group is playing, unless the current mode refuses it.
    m_arm->groups().stop();
}
