/*
 * Backs Dialogs with Qt's modal boxes and file dialogs, each blocking in its own loop until
 * answered. The two custom questions go through choose(), which gives each button a role by its
 * position and turns a click on none of them into the escape answer.
 */
#include "Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
// Shows a question whose buttons have the given roles, in the order of question.buttons, and
// returns the index of the one chosen. defaultIndex answers Enter, escapeIndex Escape and
// closing the box.
int choose(QWidget *parent, const Dialogs::Question &question,
           std::initializer_list<QMessageBox::ButtonRole> roles, int defaultIndex,
           int escapeIndex) {
    // NoButton, so only the buttons added below appear.
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                    parent);
    QList<QPushButton *> buttons;
    int i = 0;
    for (QMessageBox::ButtonRole role : roles)
        buttons.append(box.addButton(question.buttons.value(i++), role));
    // Both indexes must lie within the roles given, as at() is not checked.
    box.setDefaultButton(buttons.at(defaultIndex));
    box.setEscapeButton(buttons.at(escapeIndex));
    box.exec();
    const int chosen = buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    // Closing the box leaves no button of ours clicked, so indexOf gives -1 and the escape answer
    // stands.
    return chosen < 0 ? escapeIndex : chosen;
}
} // namespace

void SystemDialogs::information(QWidget *parent, const QString &title, const QString &text) {
    // OK is the only button and the default.
    QMessageBox::information(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool SystemDialogs::question(QWidget *parent, const QString &title, const QString &text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString SystemDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &startFolder) {
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter);
}

QString SystemDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &defaultSuffix, const QString &startPath) {
    // A dialog object rather than the static call: only it takes a default suffix.
    QFileDialog dialog(parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelled yields an empty string, as openFileName does.
    if (dialog.exec() != QDialog::Accepted) return QString();
    // An empty string if the dialog reports no file.
    return dialog.selectedFiles().value(0);
}

void SystemDialogs::openUrl(const QUrl &url) {
    QDesktopServices::openUrl(url); // the outcome is not reported
}

Dialogs::UnsavedAnswer SystemDialogs::askUnsaved(QWidget *parent, const Question &question) {
    // Positions 0 Save (default on Enter), 1 Discard, 2 Cancel (Escape and closing).
    const int chosen = choose(
        parent, question,
        {QMessageBox::AcceptRole, QMessageBox::DestructiveRole, QMessageBox::RejectRole}, 0, 2);
    return chosen == 0   ? UnsavedAnswer::Save
           : chosen == 1 ? UnsavedAnswer::Discard
                         : UnsavedAnswer::Cancel;
}

Dialogs::RecoveryAnswer SystemDialogs::askRecovery(QWidget *parent, const Question &question) {
    // Default and escape are both position 0, so every answer except the second button restores.
    const int chosen =
        choose(parent, question, {QMessageBox::AcceptRole, QMessageBox::DestructiveRole}, 0, 0);
    return chosen == 1 ? RecoveryAnswer::Discard : RecoveryAnswer::Restore;
}
