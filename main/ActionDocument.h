#pragma once

#include "ActionGroup.h"
#include "Recovery.h"

#include <QObject>
#include <QTimer>
#include <QUndoStack>
#include <memory>

class RecoveryStore;

// The action group being edited: the model, the undo stack whose clean state is the saved
// state (unsaved is "not clean", never a second flag), the autosave of unsaved work to a
// recovery file and the reminder to save. Undo commands change the model only; the table and
// the labels follow the model.
class ActionDocument final : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutosaveDelayMs = 1000;
    // The reminder shows after this long with unsaved changes, and again each time it passes.
    static constexpr int kSaveReminderMs = 50000;

    explicit ActionDocument(QObject *parent = nullptr);
    ~ActionDocument() override;
    Q_DISABLE_COPY_MOVE(ActionDocument)

    ActionGroup &group() { return m_group; }
    const ActionGroup &group() const { return m_group; }
    QUndoStack &undoStack() { return m_stack; }
    const QUndoStack &undoStack() const { return m_stack; }

    bool unsaved() const { return !m_stack.isClean(); }
    void markSaved() { m_stack.setClean(); } // saved or opened

    // Tests wait less than a user does.
    void setSaveReminderMs(int ms) { m_reminder.setInterval(ms); }

    // Tests keep their recovery files in a folder of their own; call before any change.
    void setRecoveryFolder(const QString &folder);
    RecoveryStore &recovery() const { return *m_recovery; }
    Recovery::Snapshot snapshot() const;
    // The group of a recovery file: in no file, so unsaved until saved, and no undo reaches a
    // state that counts as saved.
    void restore(const Recovery::Snapshot &snapshot);
    // A clean end: nothing is left to recover.
    void endRecovery();
    // Hands the group to the recovery file when it is unsaved; the timer calls it about a
    // second after the first change.
    void autosave();

signals:
    void saveReminder(bool show);
    // The autosave began to fail (error says why) or, with an empty error, works again. Told
    // once per change, not for every write.
    void autosaveProblem(const QString &error);

private:
    void unsavedStateChanged();
    void watchWrites();
    void autosaveWritten(const QString &error); // interface thread

    ActionGroup m_group;
    QUndoStack m_stack;
    QTimer m_autosave; // gathers the changes of about a second into one write
    QTimer m_reminder;
    std::unique_ptr<RecoveryStore> m_recovery;
    bool m_autosaveFailing = false;
};
