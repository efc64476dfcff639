#include "WorkspaceLink.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "WorkspaceView.h"

WorkspaceLink::WorkspaceLink(WorkspaceView *view, ActionGroup &group, Arm &arm, QObject *parent)
    : QObject(parent), m_view(view), m_group(group), m_arm(arm) {
    // Every change of the rows, whatever made it (editing, undo, a file, a recording).
    connect(&group, &ActionGroup::dataChanged, this, &WorkspaceLink::showPath);
    connect(&group, &ActionGroup::rowsInserted, this, &WorkspaceLink::showPath);
    connect(&group, &ActionGroup::rowsRemoved, this, &WorkspaceLink::showPath);
    connect(&group, &ActionGroup::modelReset, this, &WorkspaceLink::showPath);
    connect(&group, &ActionGroup::markerMoved, view, &WorkspaceView::setMarkedRow);

    // Wherever the program learns where the arm is: a move answered, a position read (after a
    // connect, a stored group's end, a recording's sample), the arm gone home; a refused move
    // leaves it where it was confirmed last.
    connect(&arm, &Arm::positionConfirmed, this, &WorkspaceLink::showNozzle);
    connect(&arm, &Arm::positionKnown, this, &WorkspaceLink::showNozzle);
    connect(&arm, &Arm::positionRead, this, &WorkspaceLink::showNozzle);
    connect(&arm, &Arm::positionRefused, this, [this] { showNozzle(m_arm.confirmed()); });
    connect(&arm, &Arm::homeReached, this, [this](const ArmPosition &at, bool) { showNozzle(at); });
    connect(&arm, &Arm::recordedRow, this, [this](const ArmPosition &at, int, int session) {
        if (m_arm.isCurrentRecording(session)) showNozzle(at);
    });
    connect(&arm, &Arm::rowStarted, this, &WorkspaceLink::showRowPlaying);

    showPath();
    view->setMarkedRow(group.markedRow());
    showNozzle(arm.confirmed());
}

QVector<PathPoint> WorkspaceLink::pathOf(const ActionGroup &group) {
    QVector<PathPoint> path;
    path.reserve(group.size());
    for (const ActionRow &row : group.rows()) {
        const ActionInfo &a = row.action;
        path.append({QVector3D(float(a.xValue), float(a.yValue), float(a.zValue)), a.duration});
    }
    return path;
}

void WorkspaceLink::showPath() {
    m_view->setPath(pathOf(m_group));
}

void WorkspaceLink::showNozzle(const ArmPosition &at) {
    m_view->setNozzle(QVector3D(float(at.x), float(at.y), float(at.z)));
}

// The controller reports the row it starts; the nozzle is drawn where that row goes.
void WorkspaceLink::showRowPlaying(int row, int run) {
    if (!m_arm.isCurrentRun(run) || row < 0 || row >= m_group.size()) return;
    const ActionInfo &a = m_group.at(row).action;
    showNozzle({a.xValue, a.yValue, a.zValue});
}
