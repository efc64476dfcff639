#include "Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

void SystemDialogs::information(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox::information(parent, title, text, QMessageBox::Yes, QMessageBox::Yes);
}

bool SystemDialogs::question(QWidget *parent, const QString &title, const QString &text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString SystemDialogs::openFileName(QWidget *parent, const QString &caption,
                                    const QString &filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString SystemDialogs::saveFileName(QWidget *parent, const QString &caption,
                                    const QString &filter) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

void SystemDialogs::openUrl(const QUrl &url) {
    QDesktopServices::openUrl(url); // the outcome is not reported
}
