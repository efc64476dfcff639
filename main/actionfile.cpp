// Action files: open, append and save .rob files.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "ActionFile.h"
#include "Console.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "SettingsController.h"
#include "ToastTip.h"
#include "UndoCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {
const QString kFilter = QStringLiteral("rob Files (*.rob)");
const QString kSuffix = QStringLiteral("rob");
} // namespace

bool MainWindow::openActionFileUpdate(const QByteArray &fileStr, bool append, const QString &path) {
    // The whole file is checked before the table is touched, so a bad file never leaves
    // half its rows behind.
    const ActionFile::ReadResult result = ActionFile::read(fileStr);
    if (!result.ok()) {
        Console::printLine(result.error);
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("open_file_fail"), result.error));
        return false;
    }
    Console::printLine(QString::fromUtf8(fileStr));
    // A file with no actions would leave the table as it was under another file's name.
    if (result.rows.isEmpty()) {
        toolTip->showText(QStringLiteral("error"), translated("open_file_empty"));
        return false;
    }

    ReplaceGroupCommand::State after;
    if (append) after = ReplaceGroupCommand::stateOf(group());
    after.rows.reserve(after.rows.size() + result.rows.size());
    for (const ActionFile::Row &texts : result.rows)
        after.rows.append(ActionGroup::fromTexts(texts));
    after.markedRow = 0; // the first row, also when appending
    // An appended file's rows make a table that is in no file until it is saved.
    after.path = append ? QString() : path.isNull() ? group().path() : path;
    document().undoStack().push(new ReplaceGroupCommand(group(), after,
                                                        append ? QStringLiteral("integrate_action")
                                                               : QStringLiteral("open_action")));
    return true;
}

void MainWindow::openFile(bool append) {
    if (refused(ArmModes::Command::Open)) return;
    // Opening replaces the table; appending keeps it, so only opening asks.
    if (!append && !mayDiscardChanges()) return;
    const QString path = dialogs().openFileName(this, translated("choose_path_open"), kFilter,
                                                m_settings->startFolder());
    Console::printLine(path);
    if (path.isEmpty()) return;
    openPath(path, append);
}

bool MainWindow::openPath(const QString &path, bool append) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("open_file_fail"), file.errorString()));
        return false;
    }
    if (!openActionFileUpdate(file.readAll(), append, path)) return false;
    // The path is shown only for a file that was really read and now holds the table.
    if (!append) group().setPath(path);
    rememberFile(path);
    toolTip->showText(QStringLiteral("success"),
                      append ? translated("integrate_file") : translated("open_file"));
    // An opened file is the saved state. Appended rows are a change like any other: the
    // combined group is in no file yet, so it stays unsaved.
    if (!append) document().markSaved();
    return true;
}

void MainWindow::openFileClick() {
    openFile(false);
}

void MainWindow::integFileClick() {
    openFile(true);
}

void MainWindow::saveFileClick() {
    if (refused(ArmModes::Command::Save)) return;
    saveToFile();
}

bool MainWindow::saveToFile(bool askName) {
    if (group().size() == 0) {
        dialogs().information(this, translated("save_file"), translated("add_action_first"));
        return false;
    }
    QString path = group().path();
    if (askName || path.isEmpty()) {
        path = dialogs().saveFileName(this, translated("choose_path_save"), kFilter, kSuffix,
                                      m_settings->savePathFor(group().path()));
        Console::printLine(path);
        if (path.isEmpty()) return false;
    }
    // The dialog adds the suffix itself; a name that still comes without one would not show
    // in the open dialog's filter.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kSuffix;

    // The rows are read once the dialog has closed: what is written is what the table shows.
    const std::optional<QVector<ActionInfo>> actions = readOutGroup();
    if (!actions) return false;
    const QByteArray text = ActionFile::write(*actions);
    const QString error = ActionFile::saveAtomically(path, text);
    if (!error.isEmpty()) {
        Console::printLine(error);
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("save_file_fail"), error));
        return false;
    }
    Console::printLine(QString::fromLatin1(text));
    toolTip->showText(QStringLiteral("success"), translated("save_file_success"));
    // The table is in this file now: the path label, the title and the next Save follow.
    group().setPath(path);
    // Saved only when the file holds the rows shown; a change since then stays unsaved.
    const std::optional<QVector<ActionInfo>> shown = readOutGroup();
    if (shown && ActionFile::write(*shown) == text) document().markSaved();
    rememberFile(path);
    return true;
}
