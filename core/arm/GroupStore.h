#pragma once

#include "ActionInfo.h"
#include "FileTransfer.h"
#include "MarkerWatch.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <memory>
#include <optional>

class ArmLink;
class ArmMode;
class ArmWorker;
class Transfer;

// The groups stored on the controller: a download stored under a temporary name, verified and
// renamed; the erase of one group or of all; a stored group played and stopped, and followed
// to its end marker. A download and an erase are transfers: each holds the arm's mode while it
// runs and has its own cancel. Interface thread; its signals are emitted there.
class GroupStore final : public QObject {
    Q_OBJECT
public:
    GroupStore(ArmLink &link, ArmWorker &worker, ArmMode &mode, QObject *parent = nullptr);

    // The group number the next download is stored under, as chosen when the task runs. Any
    // thread.
    void setGroupNumber(const QString &number);
    QString groupNumber() const;

    // Stores the table as a group. False (nothing queued) when the mode allows no transfer.
    bool download(const QVector<ActionInfo> &actions);
    // Erases one stored file, or (empty) every group.
    bool erase(const QString &fileName = QString());

    // Plays a stored group; groupNotStored tells when there is none of that name. The
    // statement goes out at once, as a stop does, so a stop pressed just after it comes after
    // it; the worker reads the answer, then watches for the group's end marker.
    bool run(const QString &name);
    // Stops whatever group plays on the controller (an online run too).
    bool stop();
    // A group started by run() has neither ended nor been stopped.
    bool playing() const { return m_playing; }

    // Lists what the controller holds; groupsListed tells the group numbers stored. False
    // when the mode refuses it (during other work, as any command).
    bool list();
    // Lists what the controller holds now, or, while other work holds the arm, as soon as the
    // work ends. The arm asks after a connect; a download and an erase ask when they end.
    void refreshListing();
    // The group numbers the controller held when it was listed last; nullopt when it has not
    // been listed on this connection or its listing failed: nothing is known then.
    const std::optional<QList<int>> &storedGroups() const { return m_stored; }
    // The CRC-32 of the file a download stores for these rows.
    static quint32 fingerprintOf(const QVector<ActionInfo> &actions);
    // The group stored under this number during this connection holds exactly these rows.
    bool holdsRows(const QString &group, const QVector<ActionInfo> &actions) const;
    // The CRC-32 of what a download stored under this group number during this connection;
    // nullopt for a group this connection has not stored (or erased since).
    std::optional<quint32> fingerprint(const QString &group) const;

    // ---- for the arm's owner ----
    // A port was opened: what was stored on another connection is not known to be there.
    void portOpened() {
        m_fingerprints.clear();
        m_listingWanted = false; // the arm asks once the connect read has found an arm
    }
    // The port closed: what the controller holds is no longer known.
    void portClosed();
    // The group playing, if any, is no longer followed (replaced by an online run, or the port
    // closed).
    void forget();
    // Every byte the worker reads passes here (the link's read watch): the followed group's
    // end marker ends the follow. Worker thread.
    void watch(const QByteArray &bytes);
    // While the worker has nothing to do and a group is followed, what arrived is read; false
    // when no group is followed. Worker thread.
    bool readWhileFollowing();

signals:
    // group: the number it was stored under.
    void downloadFinished(const TransferResult &result, const QString &group);
    // fileName: the file erased; empty for all.
    void eraseFinished(const TransferResult &result, const QString &fileName);
    // Pieces typed so far of the total.
    void transferProgress(int sent, int total);
    // The controller refused to play the group: it has no group of that name.
    void groupNotStored(const QString &name);
    // run() sent its statement: the arm plays and may move.
    void started();
    // stop() sent its statement.
    void stopped();
    // The group played to its end marker.
    void ended();
    // The group playing (a name run() was given) started the row of this index.
    void markerSeen(const QString &group, int row);
    // The controller answered False to the move of that row of the group playing: out of
    // the arm's reach.
    void rowRefused(const QString &group, int row);
    // The numbers of the groups the controller holds, in order; ok is false when it gave no
    // listing (nothing is known then).
    void groupsListed(const QList<int> &groups, bool ok);

private:
    void finishTransfer(const std::shared_ptr<Transfer> &transfer, const TransferResult &result);
    void applyEnd(int groupRun);

    // ---- worker thread ----
    TransferResult store(const QVector<ActionInfo> &actions, const QString &fileName,
                         Transfer &transfer);
    void readRunAnswer(const QString &name, int groupRun);
    bool followingGroup() const;
    // Reports the markers of the followed group; true when its end was among them.
    bool report(const QVector<MarkerWatch::Progress> &progress, const QString &name, int groupRun);
    void listWhenFree();
    void storedNow(const QString &group, bool stored);
    void forgetStored();

    ArmLink &m_link;
    ArmWorker &m_worker;
    ArmMode &m_mode;
    mutable QMutex m_numberMutex;
    QString m_groupNumber = QStringLiteral("1");
    bool m_playing = false;                 // interface thread
    QHash<QString, quint32> m_fingerprints; // interface thread
    std::optional<QList<int>> m_stored;     // interface thread
    bool m_listingWanted = false;           // a listing waits for the work under way to end
    std::atomic<int> m_listings{0};         // listings queued or being read
    std::atomic<int> m_groupRuns{0};        // stored group runs started or ended by the user

    // Worker thread only.
    int m_followedGroup = 0; // the stored group run whose end marker is awaited; 0: none
    QString m_followedName;  // the name it was run under
    MarkerWatch m_markers;
};
