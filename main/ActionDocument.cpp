#include "ActionDocument.h"

#include "RecoveryStore.h"

ActionDocument::ActionDocument(QObject *parent)
    : QObject(parent), m_recovery(std::make_unique<RecoveryStore>(Recovery::defaultFolder())) {
    m_autosave.setObjectName(QStringLiteral("autosaveTimer"));
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(kAutosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &ActionDocument::autosave);
    m_reminder.setObjectName(QStringLiteral("saveReminderTimer"));
    m_reminder.setInterval(kSaveReminderMs);
    connect(&m_reminder, &QTimer::timeout, this, [this] { emit saveReminder(true); });
    connect(&m_stack, &QUndoStack::indexChanged, this, &ActionDocument::unsavedStateChanged);
    connect(&m_stack, &QUndoStack::cleanChanged, this, &ActionDocument::unsavedStateChanged);
    watchWrites();
}

ActionDocument::~ActionDocument() {
    // The stack clears itself as it goes; that is no return to the saved state.
    disconnect(&m_stack, nullptr, this, nullptr);
}

void ActionDocument::setRecoveryFolder(const QString &folder) {
    m_recovery = std::make_unique<RecoveryStore>(folder);
    watchWrites();
}

// The store's thread only posts the outcome; the store, joined in its destructor, never
// outlives this document, and an event still queued for it goes with it.
void ActionDocument::watchWrites() {
    m_recovery->setWriteReport([this](const QString &error) {
        QMetaObject::invokeMethod(
            this, [this, error] { autosaveWritten(error); }, Qt::QueuedConnection);
    });
}

void ActionDocument::autosaveWritten(const QString &error) {
    const bool failing = !error.isEmpty();
    if (failing == m_autosaveFailing) return;
    m_autosaveFailing = failing;
    emit autosaveProblem(error);
}

void ActionDocument::unsavedStateChanged() {
    if (unsaved()) {
        // The first change starts both waits; later changes neither restart nor stop them.
        if (!m_autosave.isActive()) m_autosave.start();
        if (!m_reminder.isActive()) m_reminder.start();
        return;
    }
    m_reminder.stop();
    emit saveReminder(false);
    m_autosave.stop();
    m_recovery->discard(); // saved, opened, or undone back to either: nothing to recover
}

// Only the model is read here; the file is encoded and written on the store's thread.
void ActionDocument::autosave() {
    if (unsaved()) m_recovery->save(snapshot());
}

Recovery::Snapshot ActionDocument::snapshot() const {
    Recovery::Snapshot snapshot;
    snapshot.sourcePath = m_group.path();
    snapshot.markedRow = m_group.markedRow();
    snapshot.rows.reserve(m_group.size());
    for (const ActionRow &row : m_group.rows())
        snapshot.rows.append(ActionGroup::texts(row));
    return snapshot;
}

void ActionDocument::restore(const Recovery::Snapshot &snapshot) {
    QVector<ActionRow> rows;
    rows.reserve(snapshot.rows.size());
    for (const ActionFile::Row &texts : snapshot.rows)
        rows.append(ActionGroup::fromTexts(texts));
    m_stack.clear();
    m_group.reset(rows, snapshot.markedRow);
    m_group.setPath(snapshot.sourcePath);
    m_stack.resetClean();
    unsavedStateChanged();
}

void ActionDocument::endRecovery() {
    m_autosave.stop();
    m_recovery->discard();
}
