#pragma once

#include <QString>

class QWidget;
class QUrl;

// Every message box, question, file dialog and browser hand-off goes through here, so tests
// can answer them without a person and without a modal loop.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An information box with the single button Yes.
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // Empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &filter) = 0;
    // defaultSuffix (without the dot) is added to a name typed without one before the dialog
    // asks whether to replace an existing file, so the question covers the name really written.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    virtual void openUrl(const QUrl &url) = 0;
};

class SystemDialogs final : public Dialogs {
public:
    void information(QWidget *parent, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix) override;
    void openUrl(const QUrl &url) override;
};
