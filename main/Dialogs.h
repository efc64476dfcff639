#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QUrl;

// Every message box, question, file dialog and browser hand-off goes through here, so tests
// can answer them without a person and without a modal loop.
class Dialogs {
public:
    // A question whose buttons carry texts of our own, in the order of its answers.
    struct Question {
        QString title;
        QString text;
        QStringList buttons;
    };
    enum class UnsavedAnswer { Save, Discard, Cancel };
    enum class RecoveryAnswer { Restore, Discard };

    virtual ~Dialogs() = default;
    // An information box with the single button OK.
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // Empty text when cancelled. The dialog starts in startFolder (empty: its own choice).
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &startFolder) = 0;
    // defaultSuffix (without the dot) is added to a name typed without one before the dialog
    // asks whether to replace an existing file, so the question covers the name really written.
    // startPath is the folder the dialog starts in, with the name it offers.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix, const QString &startPath) = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // Before unsaved changes would be dropped. Enter saves; Escape or closing the box cancels.
    virtual UnsavedAnswer askUnsaved(QWidget *parent, const Question &question) = 0;
    // A table left by a run that did not end cleanly. Enter, Escape and closing the box all
    // restore it: only the explicit button throws the work away.
    virtual RecoveryAnswer askRecovery(QWidget *parent, const Question &question) = 0;
};

class SystemDialogs final : public Dialogs {
public:
    void information(QWidget *parent, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &startFolder) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix, const QString &startPath) override;
    void openUrl(const QUrl &url) override;
    UnsavedAnswer askUnsaved(QWidget *parent, const Question &question) override;
    RecoveryAnswer askRecovery(QWidget *parent, const Question &question) override;
};
