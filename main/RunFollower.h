#pragma once

#include "ActionInfo.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

class ActionGroup;
class Arm;

// Follows what plays on the arm for the window. An online run plays the table; a stored group
// plays it too when the group stored under its number holds exactly the table's rows (the
// fingerprint a download kept): then each row started is told to follow. A stored group that
// holds something else is told by its number and row. The rows whose moves the arm refused
// during the run are kept until a new run starts or the table's rows change. Interface thread.
class RunFollower final : public QObject {
    Q_OBJECT
public:
    RunFollower(Arm &arm, ActionGroup &group, QObject *parent = nullptr);

    const QSet<int> &refusedRows() const { return m_refused; }

signals:
    // A run on the arm started this row of the table.
    void followRow(int row);
    // The run followed is over (played out, stopped, replaced, or the arm went).
    void followEnded();
    // A stored group that is not the table started its row (from 0); an empty group: no
    // stored group plays now.
    void groupRowPlayed(const QString &group, int row);
    void refusedRowsChanged(const QSet<int> &rows);

private:
    void runStarts();
    void runEnds();
    void onlineRow(int row, int run);
    void onlineRefused(int row, int run);
    void groupMarker(const QString &group, int row);
    void groupRefused(const QString &group, int row);
    void refuse(int row);
    void rowsMayHaveChanged();
    void setRefused(const QSet<int> &rows);
    bool playsTable(const QString &group);
    void hideGroupRow();

    Arm &m_arm;
    ActionGroup &m_group;
    QSet<int> m_refused;
    QVector<ActionInfo> m_refusedIn;           // the rows the refusals were told for
    bool m_groupShown = false;                 // a stored group's row is told
    std::optional<quint32> m_tableFingerprint; // of the rows as they would be stored now
};
