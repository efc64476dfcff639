#pragma once

#include "Recovery.h"

#include <QLockFile>
#include <QString>
#include <QVector>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The recovery files of one folder, "*.recovery", each with a QLockFile beside it.
//
// A window's own file is written on a thread of the store's, through QSaveFile, so the
// interface thread only hands over a snapshot; a newer snapshot replaces one not yet written.
// The own file's lock is held as long as the store lives, so no other window overwrites or
// offers it. A file whose lock nobody holds (its holder died: a crash, a kill, power loss) was
// left by a run that did not end cleanly; such files are claimed one at a time to be offered
// back. A file that cannot be read is the user's work all the same: it is renamed aside,
// never deleted.
class RecoveryStore final {
public:
    explicit RecoveryStore(const QString &folder);
    // A clean end: the own file goes, claims are released.
    ~RecoveryStore();
    Q_DISABLE_COPY_MOVE(RecoveryStore)

    QString folder() const { return m_folder; }

    // Hands a snapshot to the writing thread; returns at once.
    void save(const Recovery::Snapshot &snapshot);
    // Nothing left to recover: drops a snapshot not yet written, waits for a write under way,
    // and removes the own file.
    void discard();
    // Blocks until every snapshot handed over is written (tests, benchmarks); false on time-out.
    bool waitForWrites(int timeoutMs);
    // The own file, empty before the first write.
    QString ownPath() const;
    // Why the last write failed, empty when it succeeded.
    QString lastError() const;
    int writesDone() const;
    // Called on the writing thread after each attempt to write the own file, with why it
    // failed (empty when it was written). Set before the first save; it must not block.
    using WriteReport = std::function<void(const QString &error)>;
    void setWriteReport(WriteReport report);

    struct LeftOver {
        QString path;
        Recovery::Snapshot snapshot;
    };
    struct SetAside {
        QString path;   // where the unreadable file was
        QString keptAs; // where it is now
        QString error;  // why it could not be read
    };
    // Claims the newest left-over file that no running window holds, or nullopt when there is
    // none. Unreadable files met on the way are renamed aside and listed in setAside.
    std::optional<LeftOver> claimLeftOver(QVector<SetAside> *setAside);
    // The claimed file becomes the own file: later saves replace it, discard removes it.
    void adoptClaimed();
    // The user threw the claimed file's work away: it is removed.
    void discardClaimed();

private:
    void writeLoop();
    void write(const Recovery::Snapshot &snapshot);
    bool takeOwnFile(); // under m_mutex

    const QString m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Recovery::Snapshot> m_pending;
    bool m_writing = false;
    bool m_stop = false;
    int m_writesDone = 0;
    QString m_lastError;
    WriteReport m_report;
    QString m_ownPath;
    std::unique_ptr<QLockFile> m_ownLock;
    std::thread m_writer; // started by the first save

    QString m_claimedPath;
    std::unique_ptr<QLockFile> m_claimedLock;
    QVector<QString> m_passed; // left-over files already claimed and dealt with
};
