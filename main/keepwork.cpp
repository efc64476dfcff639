// Keeping the user's work: the unsaved state that follows from the undo stack, and the
// question before unsaved changes would be discarded.
#include "MainWindow.h"

#include "Dialogs.h"

#include <QUndoStack>

void MainWindow::unsavedStateChanged() {
    const bool unsaved = !undoStack->isClean();
    needSave = unsaved;
    if (!unsaved) saveTipStatus(false);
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
