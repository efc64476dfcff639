#pragma once

#include <QWidget>

class ActionGroup;
class PanelContext;
class QVBoxLayout;
class WorkspaceView;

// The workspace in 3-D: the group's rows as a path and the nozzle where the arm is, with room
// below the view for what plays the path. The window places the panel where the screen leaves
// room for it and enlarges it on request.
class WorkspacePanel final : public QWidget {
    Q_OBJECT
public:
    WorkspacePanel(PanelContext &context, ActionGroup &group, QWidget *parent = nullptr);

    WorkspaceView &view() const { return *m_view; }
    // The row the table has current, highlighted in the view.
    void showSelectedRow(int row);
    // Whether the view fills the window's content; set by the window, told by the view's
    // own button.
    bool isEnlarged() const { return m_enlarged; }
    void setEnlarged(bool enlarged);

signals:
    // A point of the path was clicked: its row is picked as a click on the row in the table.
    void rowPicked(int row);
    // The user asked for the view larger, or back.
    void enlargeToggled(bool enlarged);

private:
    void relabel();

    PanelContext &m_context;
    WorkspaceView *m_view;
    QVBoxLayout *m_layout;
    bool m_enlarged = false;
};
