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
    // connect, a stored group's end, teach mode), the arm gone home, a recording's sample; a
    // refused move leaves it where it was confirmed last.
    ArmMotion &motion = arm.motion();
    connect(&motion, &ArmMotion::positionKnown, this, &WorkspaceLink::showNozzle);
    connect(&motion, &ArmMotion::positionRefused, this, &WorkspaceLink::showNozzle);
    connect(&arm.onlineRun(), &OnlineRun::rowStarted, this, &WorkspaceLink::showRowPlaying);

    showPath();
    view->setMarkedRow(group.markedRow());
    showNozzle(motion.confirmed());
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
    if (!m_arm.onlineRun().isCurrent(run) || row < 0 || row >= m_group.size()) return;
    const ActionInfo &a = m_group.at(row).action;
    showNozzle({a.xValue, a.yValue, a.zValue});
}
