#pragma once

#include <QWidget>

class ActionGroup;
class PanelContext;
class PlaybackBar;
class RunFollower;
class ViewPlayback;
class WorkspaceView;

// The workspace in 3-D: the group's rows as a path and the nozzle where the arm is, with the
// bar below it that plays the table on screen, or follows a run of the table on the arm, and
// the rows the arm refused drawn dashed. The window places the panel where the screen
// leaves room for it and enlarges it when the view's button asks.
class WorkspacePanel final : public QWidget {
    Q_OBJECT
public:
    WorkspacePanel(PanelContext &context, ActionGroup &group, QWidget *parent = nullptr);

    WorkspaceView &view() const { return *m_view; }
    // What plays on the arm: the view follows it; the table and the run panel show it too.
    RunFollower &runFollower() const { return *m_follower; }
    // The height the panel needs besides the view: the bar that plays the path.
    int heightBesideView() const;
    // The row the table has current, highlighted in the view.
    void showSelectedRow(int row);
    // A row the user picked: the play on screen goes on from there, or starts there.
    void playFromRow(int row);
    // Whether the view fills the window's content; set by the window, asked for by the view's
    // own button.
    bool isEnlarged() const { return m_enlarged; }
    void setEnlarged(bool enlarged);

signals:
    // A point of the path was clicked: its row is picked as a click on the row in the table.
    void rowPicked(int row);
    // The play on screen reached a row: the table shows it.
    void rowReached(int row);
    // The user asked for the view larger, or back.
    void enlargeToggled(bool enlarged);

private:
    void relabel();
    void followRow(int row);

    ActionGroup &m_group;
    WorkspaceView *m_view;
    PlaybackBar *m_bar;
    ViewPlayback *m_playback;
    RunFollower *m_follower;
    bool m_enlarged = false;
};
