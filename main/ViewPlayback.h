#pragma once

#include "PathPlayback.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class ActionGroup;
class PlaybackBar;
class WorkspaceView;

// Plays the action table in the workspace view, never on the arm: a ghost nozzle moves along
// the path as the arm would move (PathPlayback), the table's run marker goes to the row being
// played, and rowReached tells the table's owner which row to scroll to. It sends nothing to
// the arm and needs none; the first row starts from where the view shows the arm's nozzle.
//
// States: Idle (no ghost; a click on a row only moves where play starts), Playing, Paused (the
// ghost stays where it is) and Following (a run on the arm drives it: followRow at each row
// the arm starts, endFollow when the run is over). A change of the table's content stops a
// play (Idle, back at 0); a row click or a point clicked in the view jumps to that row's
// point. The play ends by itself at the end of the table. Time moves on a timer of the
// interface thread, read from a clock that tests may replace.
//
// The panel that hosts the view wires it so: connectBar(bar); jumpToRow(row) on a click on a
// table row; scroll the table to rowReached(row); followRow/endFollow from the arm's runs.
class ViewPlayback final : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Playing, Paused, Following };
    Q_ENUM(State)
    // Milliseconds that never go back, from any start.
    using Clock = std::function<qint64()>;
    static constexpr int kFrameMs = 16; // one frame at 60 Hz

    ViewPlayback(WorkspaceView &view, ActionGroup &group, QObject *parent = nullptr);

    // The bar shows this play and its controls drive it, from now on.
    void connectBar(PlaybackBar &bar);
    // Replaces the steady clock (tests): step() then moves the play to the clock's time.
    void setClock(Clock clock);

    State state() const { return m_state; }
    qint64 time() const { return m_time; }
    qint64 duration() const { return m_playback.duration(); }
    // The row being played, or where play starts; -1 for an empty table.
    int row() const { return m_row; }
    int speed() const { return m_speed; }

public slots:
    // From the start, or from where it was paused or jumped to; from the start again once at
    // the end. Nothing with an empty table or while following.
    void play();
    void pause();
    void togglePlay();
    // To a time of the whole table; shows the ghost there when idle.
    void seek(qint64 ms);
    // To the moment the row's point is reached. Idle, it only sets where play starts: the
    // click that asked for it has marked the row already.
    void jumpToRow(int row);
    // 1 for the arm's own pace; below 1 counts as 1.
    void setSpeed(int factor);
    // A run on the arm started row: from now until endFollow the play shows that run, at the
    // arm's pace, and the user's controls wait.
    void followRow(int row);
    void endFollow();
    // Moves the play to the clock's time; the timer calls it at each frame while playing.
    void step();

signals:
    void rowReached(int row);
    void timeChanged(qint64 ms, int row);
    void stateChanged(ViewPlayback::State state);
    void durationChanged(qint64 ms, int rows);
    void speedChanged(int factor);

private:
    void tableChanged();
    void rowsChanged(int first, int last);
    void rebuild();
    void setState(State state);
    // Anchors the clock: from now on time runs from m_time.
    void anchor();
    // Shows the play at ms, in row when given (a jump or a followed row), else in the row
    // PathPlayback finds.
    void show(qint64 ms, std::optional<int> row = std::nullopt);

    WorkspaceView &m_view;
    ActionGroup &m_group;
    PathPlayback m_playback;
    QTimer m_frames;
    Clock m_clock;

    State m_state = State::Idle;
    qint64 m_time = 0;
    int m_row = -1;
    std::optional<int> m_heldRow; // a jumped-to or followed row, kept while time stays in it
    int m_reached = -1;           // the row rowReached told last, since the play left Idle
    int m_speed = 1;
    qint64 m_anchorClock = 0;
    qint64 m_anchorTime = 0;
};
