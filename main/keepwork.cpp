// Keeping the user's work: the unsaved state that follows from the undo stack, the question
// before unsaved changes would be discarded, the autosave of the table to a recovery file,
// and offering such a file back after a run that did not end cleanly.
#include "MainWindow.h"

#include "Console.h"
#include "LanguageTool.h"
#include "RecoveryStore.h"

#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

void MainWindow::initRecovery() {
    m_recovery = std::make_unique<RecoveryStore>(Recovery::defaultFolder());
    autosaveTimer = new QTimer(this);
    autosaveTimer->setObjectName(QStringLiteral("autosaveTimer"));
    autosaveTimer->setSingleShot(true);
    autosaveTimer->setInterval(kAutosaveDelayMs);
    connect(autosaveTimer, &QTimer::timeout, this, &MainWindow::autosave);
}

void MainWindow::setRecoveryFolder(const QString &folder) {
    m_recovery = std::make_unique<RecoveryStore>(folder);
}

void MainWindow::unsavedStateChanged() {
    const bool unsaved = !undoStack->isClean();
    needSave = unsaved;
    if (unsaved) {
        // The first change starts the wait; the write then takes all made meanwhile.
        if (!autosaveTimer->isActive()) autosaveTimer->start();
        return;
    }
    saveTipStatus(false);
    autosaveTimer->stop();
    m_recovery->discard(); // saved, opened, or undone back to either: nothing to recover
}

bool MainWindow::mayDiscardChanges() {
    if (undoStack->isClean()) return true;
    const Dialogs::Question question{
        _translate("unsaved_title"),
        _translate("unsaved_text"),
        {_translate("unsaved_save"), _translate("unsaved_discard"), _translate("unsaved_cancel")}};
    switch (dialogs().askUnsaved(this, question)) {
    case Dialogs::UnsavedAnswer::Save:
        return saveToFile(); // a cancelled or failed save discards nothing
    case Dialogs::UnsavedAnswer::Discard:
        return true;
    case Dialogs::UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

// Only the cell texts are read here; the file is encoded and written on the store's thread.
void MainWindow::autosave() {
    if (!undoStack->isClean()) m_recovery->save(recoverySnapshot());
}

Recovery::Snapshot MainWindow::recoverySnapshot() const {
    Recovery::Snapshot snapshot;
    snapshot.sourcePath = filePathLabel->text();
    snapshot.markedRow = markedRow();
    snapshot.rows.reserve(actionList->rowCount());
    for (int r = 0; r < actionList->rowCount(); ++r)
        snapshot.rows.append(tableRow(r).cells);
    return snapshot;
}

void MainWindow::offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer) {
    for (;;) {
        QVector<RecoveryStore::SetAside> setAside;
        const std::optional<RecoveryStore::LeftOver> leftOver =
            m_recovery->claimLeftOver(&setAside);
        for (const RecoveryStore::SetAside &file : qAsConst(setAside)) {
            Console::printLine(QStringLiteral("recovery file unreadable, %1: %2 kept as %3")
                                   .arg(file.error, file.path, file.keptAs));
            if (!presetAnswer)
                dialogs().information(
                    this, _translate("recovery_damaged_title"),
                    LanguageTool::fill(_translate("recovery_damaged_text"), file.keptAs));
        }
        if (!leftOver) return;

        const QString source = leftOver->snapshot.sourcePath.isEmpty()
                                   ? _translate("recovery_no_file")
                                   : leftOver->snapshot.sourcePath;
        const Dialogs::Question question{
            _translate("recovery_title"),
            LanguageTool::fill(_translate("recovery_text"), source),
            {_translate("recovery_restore"), _translate("recovery_discard")}};
        const Dialogs::RecoveryAnswer answer =
            presetAnswer ? *presetAnswer : dialogs().askRecovery(this, question);
        if (answer == Dialogs::RecoveryAnswer::Restore) {
            // Adopted first: from now on this window's autosave keeps that very file.
            m_recovery->adoptClaimed();
            restoreTable(leftOver->snapshot);
            Console::printLine(
                QStringLiteral("recovered %1: %2")
                    .arg(leftOver->path, QString::fromUtf8(Recovery::encode(recoverySnapshot()))));
            return;
        }
        m_recovery->discardClaimed();
        Console::printLine(QStringLiteral("recovery discarded: ") + leftOver->path);
    }
}

void MainWindow::restoreTable(const Recovery::Snapshot &snapshot) {
    TableState state;
    state.rows.reserve(snapshot.rows.size());
    for (const ActionFile::Row &cells : snapshot.rows)
        state.rows.append({recordOf(cells), cells});
    state.markedRow = snapshot.markedRow;
    state.path = snapshot.sourcePath;
    undoStack->clear();
    setTableState(state);
    // The table as it stands is in no file: unsaved until saved, and no undo reaches a state
    // that counts as saved.
    undoStack->resetClean();
    unsavedStateChanged();
}

void MainWindow::endRecovery() {
    autosaveTimer->stop();
    m_recovery->discard();
}
