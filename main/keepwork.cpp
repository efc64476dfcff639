// Keeping the user's work: the question before unsaved changes would be discarded, and
// offering a recovery file back after a run that did not end cleanly. The unsaved state and
// the autosave are the document's.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "Console.h"
#include "LanguageTool.h"
#include "RecoveryStore.h"
#include "ToastTip.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>

#include <QLabel>

#include <QLabel>

#include <QLabel>

#include <QLabel>

void MainWindow::setRecoveryFolder(const QString &folder) {
    m_document->setRecoveryFolder(folder);
}

RecoveryStore &MainWindow::recovery() const {
    return m_document->recovery();
}

bool MainWindow::mayDiscardChanges() {
    if (!m_document->unsaved()) return true;
    const Dialogs::Question question{
        translated("unsaved_title"),
        translated("unsaved_text"),
        {translated("unsaved_save"), translated("unsaved_discard"), translated("unsaved_cancel")}};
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

namespace {
// What tells two left-over tables apart: the file the table came from, its rows, and when
// it was last changed (the recovery file is written about a second after each change).
QString recoveryDetails(const MainWindow &w, const RecoveryStore::LeftOver &leftOver) {
    const QString source = leftOver.snapshot.sourcePath.isEmpty() ? w.translated("recovery_no_file")
                                                                  : leftOver.snapshot.sourcePath;
    const QString changed =
        QFileInfo(leftOver.path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return source + QLatin1Char('\n') +
           LanguageTool::fill(w.translated("recovery_rows"),
                              QString::number(leftOver.snapshot.rows.size())) +
           LanguageTool::fill(w.translated("recovery_changed"), changed);
}
} // namespace

void MainWindow::offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer) {
    for (;;) {
        QVector<RecoveryStore::SetAside> setAside;
        const std::optional<RecoveryStore::LeftOver> leftOver = recovery().claimLeftOver(&setAside);
        for (const RecoveryStore::SetAside &file : qAsConst(setAside)) {
            Console::printLine(QStringLiteral("recovery file unreadable, %1: %2 kept as %3")
                                   .arg(file.error, file.path, file.keptAs));
            if (!presetAnswer)
                dialogs().information(
                    this, translated("recovery_damaged_title"),
                    LanguageTool::fill(translated("recovery_damaged_text"), file.keptAs));
        }
        if (!leftOver) return;

        const Dialogs::Question question{
            translated("recovery_title"),
            LanguageTool::fill(translated("recovery_text"), recoveryDetails(*this, *leftOver)),
            {translated("recovery_restore"), translated("recovery_discard")}};
        const Dialogs::RecoveryAnswer answer =
            presetAnswer ? *presetAnswer : dialogs().askRecovery(this, question);
        if (answer == Dialogs::RecoveryAnswer::Restore) {
            // Adopted first: from now on this window's autosave keeps that very file.
            recovery().adoptClaimed();
            m_document->restore(leftOver->snapshot);
            Console::printLine(QStringLiteral("recovered %1: %2")
                                   .arg(leftOver->path, QString::fromUtf8(Recovery::encode(
                                                            m_document->snapshot()))));
            return;
        }
        recovery().discardClaimed();
        Console::printLine(QStringLiteral("recovery discarded: ") + leftOver->path);
    }
}

void MainWindow::showAutosaveProblem(const QString &error) {
    if (error.isEmpty()) {
        toolTip->showText(QStringLiteral("success"), translated("autosave_works"));
        return;
    }
    dialogs().information(this, translated("autosave_title"),
                          LanguageTool::fill(translated("autosave_failed"), error));
}

void MainWindow::saveTipStatus(bool show) {
    if (show) saveTipLabel->adjustSize();
    saveTipLabel->setVisible(show);
}
