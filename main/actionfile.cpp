// Action files: open, append and save .rob files.
#include "MainWindow.h"

#include "ActionFile.h"
#include "Console.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "ToastTip.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>

namespace {
const QString kFilter = QStringLiteral("rob Files (*.rob)");
const QString kSuffix = QStringLiteral("rob");
} // namespace

bool MainWindow::openActionFileUpdate(const QByteArray &fileStr, bool intergrate) {
    // The whole file is checked before the table is touched, so a bad file never leaves
    // half its rows behind.
    const ActionFile::ReadResult result = ActionFile::read(fileStr);
    if (!result.ok()) {
        Console::printLine(result.error);
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(_translate("open_file_fail"), result.error));
        return false;
    }
    Console::printLine(QString::fromUtf8(fileStr));
    if (result.rows.isEmpty()) return true;

    actionList->setUpdatesEnabled(false);
    if (!intergrate) clearAction();
    const int start = actionList->rowCount();
    actionList->setRowCount(start + result.rows.size());
    for (int i = 0; i < result.rows.size(); ++i) {
        setIndexCell(start + i);
        fillRow(start + i, result.rows.at(i));
    }
    setSelectCurrentRow(0);
    actionList->setUpdatesEnabled(true);
    updateActionsInfo();
    return true;
}

void MainWindow::openFile(bool intergrate) {
    if (runningOnline) return;
    const QString path = dialogs().openFileName(this, _translate("choose_path_open"), kFilter);
    Console::printLine(path);
    if (path.isEmpty()) return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(_translate("open_file_fail"), file.errorString()));
        return;
    }
    if (!openActionFileUpdate(file.readAll(), intergrate)) return;
    // The path is shown only for a file that was really read.
    filePathLabel->setText(path);
    toolTip->showText(QStringLiteral("success"),
                      intergrate ? _translate("integrate_file") : _translate("open_file"));
    needSave = false;
    saveTipStatus(false);
}

void MainWindow::openFileClick() {
    openFile(false);
}

void MainWindow::integFileClick() {
    openFile(true);
}

void MainWindow::saveFileClick() {
    if (runningOnline) return;
    if (actionList->rowCount() == 0) {
        dialogs().information(this, _translate("save_file"), _translate("add_action_first"));
        return;
    }
    const std::optional<QVector<ActionInfo>> actions = generateActionsJson();
    if (!actions) return;
    QString path = dialogs().saveFileName(this, _translate("choose_path_save"), kFilter, kSuffix);
    Console::printLine(path);
    if (path.isEmpty()) return;
    // The dialog adds the suffix itself; a name that still comes without one would not show
    // in the open dialog's filter.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kSuffix;

    const QByteArray text = ActionFile::write(*actions);
    const QString error = ActionFile::saveAtomically(path, text);
    if (!error.isEmpty()) {
        Console::printLine(error);
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(_translate("save_file_fail"), error));
        return;
    }
    Console::printLine(QString::fromLatin1(text));
    toolTip->showText(QStringLiteral("success"), _translate("save_file_success"));
    needSave = false;
    saveTipStatus(false);
}
