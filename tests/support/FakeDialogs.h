#pragma once

// Answers the window's message boxes and file dialogs without a person, and remembers what
// was asked. Header-only: only tests that link the window include it.
#include "Dialogs.h"

#include <QStringList>
#include <QTest>
#include <QUrl>

class FakeDialogs final : public Dialogs {
public:
    struct Box {
        QString title;
        QString text;
    };

    // Shared with the test after the window took ownership of the object.
    struct Script {
        QList<Box> informations;
        QList<Box> questions;
        QStringList fileCaptions;
        QStringList saveSuffixes; // the default suffix each save dialog was given
        QStringList startPaths;   // where each file dialog started
        QList<QUrl> urls;
        bool answerYes = true;
        QString openPath;
        QString savePath;
        // How long the save dialog stays open, as a person choosing a name keeps it; the
        // event loop runs meanwhile, as it does under a real modal dialog.
        int saveDialogMs = 0;
        QList<Question> unsavedQuestions;
        UnsavedAnswer unsavedAnswer = UnsavedAnswer::Discard; // as closing did before it asked
        QList<Question> recoveryQuestions;
        RecoveryAnswer recoveryAnswer = RecoveryAnswer::Restore;
    };

    explicit FakeDialogs(Script &script) : m_script(script) {}

    void information(QWidget *, const QString &title, const QString &text) override {
        m_script.informations.append({title, text});
    }
    bool question(QWidget *, const QString &title, const QString &text) override {
        m_script.questions.append({title, text});
        return m_script.answerYes;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &,
                         const QString &startFolder) override {
        m_script.fileCaptions.append(caption);
        m_script.startPaths.append(startFolder);
        return m_script.openPath;
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &,
                         const QString &defaultSuffix, const QString &startPath) override {
        m_script.fileCaptions.append(caption);
        m_script.startPaths.append(startPath);
        m_script.saveSuffixes.append(defaultSuffix);
        if (m_script.saveDialogMs > 0) QTest::qWait(m_script.saveDialogMs);
        return m_script.savePath;
    }
    void openUrl(const QUrl &url) override { m_script.urls.append(url); }
    UnsavedAnswer askUnsaved(QWidget *, const Question &question) override {
        m_script.unsavedQuestions.append(question);
        return m_script.unsavedAnswer;
    }
    RecoveryAnswer askRecovery(QWidget *, const Question &question) override {
        m_script.recoveryQuestions.append(question);
        return m_script.recoveryAnswer;
    }

private:
    Script &m_script;
};
