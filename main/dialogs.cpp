/*
 * Wraps Qt's modal message boxes, file dialogs and the desktop URL opener in SystemDialogs. Each
 * dialog method blocks until the user answers, and a cancelled file dialog gives an empty string.
 */
#include "Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

void SystemDialogs::information(QWidget *parent, const QString &title, const QString &text) {
    // Yes is both the only button and the default.
    QMessageBox::information(parent, title, text, QMessageBox::Yes, QMessageBox::Yes);
}

bool SystemDialogs::question(QWidget *parent, const QString &title, const QString &text) {
    // No is the default, so Enter answers no; only Yes gives true.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString SystemDialogs::openFileName(QWidget *parent, const QString &caption,
                                    const QString &filter) {
    // Cancelling returns an empty string.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString SystemDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &defaultSuffix) {
    // A dialog object rather than the static call: only it takes a default suffix.
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling returns an empty string, as openFileName does.
    if (dialog.exec() != QDialog::Accepted) return QString();
    // value(0) gives an empty string if nothing was selected.
    return dialog.selectedFiles().value(0);
}

void SystemDialogs::openUrl(const QUrl &url) {
    QDesktopServices::openUrl(url); // the outcome is not reported
}
