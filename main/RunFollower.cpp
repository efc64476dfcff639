#include "RunFollower.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "GroupStore.h"

RunFollower::RunFollower(Arm &arm, ActionGroup &group, QObject *parent)
    : QObject(parent), m_arm(arm), m_group(group) {
    OnlineRun &run = arm.onlineRun();
    connect(&run, &OnlineRun::runStarted, this, &RunFollower::runStarts);
    connect(&run, &OnlineRun::rowStarted, this, &RunFollower::onlineRow);
    connect(&run, &OnlineRun::rowRefused, this, &RunFollower::onlineRefused);
    connect(&run, &OnlineRun::ended, this, &RunFollower::runEnds);

    GroupStore &groups = arm.groups();
    connect(&groups, &GroupStore::started, this, &RunFollower::runStarts);
    connect(&groups, &GroupStore::markerSeen, this, &RunFollower::groupMarker);
    connect(&groups, &GroupStore::rowRefused, this, &RunFollower::groupRefused);
    connect(&groups, &GroupStore::ended, this, &RunFollower::runEnds);
    connect(&groups, &GroupStore::stopped, this, &RunFollower::runEnds);
    connect(&arm, &Arm::portLost, this, &RunFollower::runEnds);

    // Moving the run marker changes no row; anything else that changes them (an edit, undo, a
    // file, a recording) leaves the refusals about rows that are no longer there.
    connect(&group, &ActionGroup::dataChanged, this, &RunFollower::rowsMayHaveChanged);
    connect(&group, &ActionGroup::rowsInserted, this, &RunFollower::rowsMayHaveChanged);
    connect(&group, &ActionGroup::rowsRemoved, this, &RunFollower::rowsMayHaveChanged);
    connect(&group, &ActionGroup::rowsMoved, this, &RunFollower::rowsMayHaveChanged);
    connect(&group, &ActionGroup::modelReset, this, &RunFollower::rowsMayHaveChanged);
    connect(&group, &ActionGroup::layoutChanged, this, &RunFollower::rowsMayHaveChanged);
}

void RunFollower::runStarts() {
    setRefused({});
    // A stored group started anew shows its first marker soon; an online run replaces it.
    hideGroupRow();
}

void RunFollower::runEnds() {
    hideGroupRow();
    emit followEnded();
}

void RunFollower::onlineRow(int row, int run) {
    if (!m_arm.onlineRun().isCurrent(run) || row < 0 || row >= m_group.size()) return;
    emit followRow(row);
}

void RunFollower::onlineRefused(int row, int run) {
    if (m_arm.onlineRun().isCurrent(run)) refuse(row);
}

void RunFollower::groupMarker(const QString &group, int row) {
    if (playsTable(group)) {
        hideGroupRow();
        emit followRow(row);
        return;
    }
    // Another group, or the table changed since it was stored: its rows are not the table's.
    emit followEnded();
    m_groupShown = true;
    emit groupRowPlayed(group, row);
}

void RunFollower::groupRefused(const QString &group, int row) {
    if (playsTable(group)) refuse(row);
}

void RunFollower::hideGroupRow() {
    if (!m_groupShown) return;
    m_groupShown = false;
    emit groupRowPlayed(QString(), -1);
}

bool RunFollower::playsTable(const QString &group) {
    if (m_group.size() == 0) return false;
    const std::optional<quint32> stored = m_arm.groups().fingerprint(group);
    if (!stored) return false;
    // Markers come a row at a time: the table is fingerprinted once until its rows change.
    if (!m_tableFingerprint) m_tableFingerprint = GroupStore::fingerprintOf(m_group.actions());
    return *stored == *m_tableFingerprint;
}

void RunFollower::refuse(int row) {
    if (row < 0 || row >= m_group.size() || m_refused.contains(row)) return;
    if (m_refused.isEmpty()) m_refusedIn = m_group.actions();
    QSet<int> rows = m_refused;
    rows.insert(row);
    setRefused(rows);
}

void RunFollower::rowsMayHaveChanged() {
    m_tableFingerprint.reset();
    if (!m_refused.isEmpty() && m_group.actions() != m_refusedIn) setRefused({});
}

void RunFollower::setRefused(const QSet<int> &rows) {
    if (rows == m_refused) return;
    m_refused = rows;
    if (rows.isEmpty()) m_refusedIn.clear();
    emit refusedRowsChanged(m_refused);
}
