#pragma once

#include "PathSpeed.h"

#include <QObject>
#include <QVector>

class ActionGroup;
class Arm;
class WorkspaceView;
struct ArmPosition;

// Keeps the workspace view showing what the program knows: the group's rows as the path, the
// marked row, and the nozzle where the arm was last confirmed or read, moving along the path as
// an online run plays. It keeps no state of its own: everything drawn comes from the group and
// the arm.
class WorkspaceLink final : public QObject {
    Q_OBJECT
public:
    WorkspaceLink(WorkspaceView *view, ActionGroup &group, Arm &arm, QObject *parent = nullptr);

    // The rows of a group as points in millimetres with their times.
    static QVector<PathPoint> pathOf(const ActionGroup &group);

private:
    void showPath();
    void showNozzle(const ArmPosition &at);
    void showRowPlaying(int row, int run);

    WorkspaceView *m_view;
    ActionGroup &m_group;
    Arm &m_arm;
};
