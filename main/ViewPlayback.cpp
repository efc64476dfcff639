/*
 * Drives a ghost-nozzle play of the action table. A precise timer calls step() each frame, and
 * step() turns clock time since the last anchor into play time. show() is the one place that
 * clamps that time, asks PathPlayback for a frame, moves the ghost and the run marker, and emits
 * timeChanged. Every change of time base (play, seek, jump, speed, clock) re-anchors, so elapsed
 * time counts from the current m_time. Table changes rebuild the PathPlayback and, outside
 * Following, drop the play to Idle at 0.
 */
#include "ViewPlayback.h"

#include "ActionGroup.h"
#include "PlaybackBar.h"
#include "WorkspaceView.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

ViewPlayback::ViewPlayback(WorkspaceView &view, ActionGroup &group, QObject *parent)
    : QObject(parent), m_view(view), m_group(group) {
    // The timer sits in a shared_ptr captured by the lambda, so every copy of the Clock reads the
    // same start.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    m_clock = [steady] { return steady->elapsed(); };
    m_frames.setInterval(kFrameMs);
    // Frame times only pace the redraw; the time shown comes from the clock, so a late frame shows
    // a later point instead of slowing the play.
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &ViewPlayback::step);

    // Whatever changed the rows (an edit, undo, a file, a recording), the play no longer shows
    // the table; moving the run marker changes no row and goes on.
    connect(&group, &ActionGroup::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Only the actions in this range are compared, so a repaint that changes no action
                // does not stop the play.
                rowsChanged(from.row(), to.row());
            });
    connect(&group, &ActionGroup::rowsInserted, this, &ViewPlayback::tableChanged);
    connect(&group, &ActionGroup::rowsRemoved, this, &ViewPlayback::tableChanged);
    connect(&group, &ActionGroup::rowsMoved, this, &ViewPlayback::tableChanged);
    connect(&group, &ActionGroup::modelReset, this, &ViewPlayback::tableChanged);
    connect(&group, &ActionGroup::layoutChanged, this, &ViewPlayback::tableChanged);
    connect(&view, &WorkspaceView::rowClicked, this, &ViewPlayback::jumpToRow);

    rebuild();
    // The row at time 0 is where play starts until a click moves it; an empty table gives -1.
    m_row = m_playback.rowAt(0);
}

void ViewPlayback::connectBar(PlaybackBar &bar) {
    connect(&bar, &PlaybackBar::playPauseClicked, this, &ViewPlayback::togglePlay);
    connect(&bar, &PlaybackBar::timeChosen, this, &ViewPlayback::seek);
    connect(&bar, &PlaybackBar::speedChosen, this, &ViewPlayback::setSpeed);
    connect(this, &ViewPlayback::durationChanged, &bar, &PlaybackBar::showDuration);
    connect(this, &ViewPlayback::timeChanged, &bar, &PlaybackBar::showTime);
    connect(this, &ViewPlayback::speedChanged, &bar, &PlaybackBar::showSpeed);
    const auto showState = [&bar](State state) {
        bar.showPlaying(state == State::Playing);
        bar.showFollowing(state == State::Following);
    };
    // With the bar as context, Qt drops this connection when the bar is destroyed, so the captured
    // reference is never used after that.
    connect(this, &ViewPlayback::stateChanged, &bar, showState);
    // The signals fire only on later changes, so the bar gets the current values once here.
    bar.showDuration(duration(), m_playback.rowCount());
    bar.showTime(m_time, m_row);
    bar.showSpeed(m_speed);
    showState(m_state);
}

void ViewPlayback::setClock(Clock clock) {
    m_clock = std::move(clock);
    // The new clock's reading becomes the zero of elapsed time; otherwise step() would subtract
    // the old clock's anchor from the new clock's value.
    anchor();
}

void ViewPlayback::play() {
    if (m_state == State::Playing || m_state == State::Following) return;
    // Paused keeps its path: any table change would already have moved the play to Idle.
    if (m_state == State::Idle) rebuild(); // from where the nozzle stands now
    if (m_playback.rowCount() == 0) return;
    if (m_time >= duration()) { // played to the end: again from the start
        m_time = 0;
        m_heldRow.reset();
    }
    setState(State::Playing);
    anchor();
    show(m_time, m_heldRow);
    m_frames.start();
}

void ViewPlayback::pause() {
    if (m_state != State::Playing) return;
    // Brings m_time up to the clock first, so the pause lands where the ghost is now. This step
    // can reach the end and set Paused by itself.
    step();
    if (m_state != State::Playing) return; // it ended meanwhile
    m_frames.stop();
    setState(State::Paused);
}

void ViewPlayback::togglePlay() {
    if (m_state == State::Playing)
        pause();
    else
        play();
}

void ViewPlayback::seek(qint64 ms) {
    if (m_state == State::Following || m_playback.rowCount() == 0) return;
    m_heldRow.reset();
    // show() draws the ghost only outside Idle, so a seek from Idle enters Paused first.
    if (m_state == State::Idle) setState(State::Paused);
    show(ms);
    anchor();
}

void ViewPlayback::jumpToRow(int row) {
    if (m_state == State::Following || row < 0 || row >= m_playback.rowCount()) return;
    m_heldRow = row;
    if (m_state == State::Idle) {
        // The row is set directly and the marker is left as the click set it; no ghost is drawn.
        m_time = m_playback.endOf(row);
        m_row = row;
        emit timeChanged(m_time, m_row);
        return;
    }
    // Passing the row makes show() take the frame inside that row, even at its end time. m_heldRow
    // keeps it until time moves on.
    show(m_playback.endOf(row), row);
    anchor();
}

void ViewPlayback::setSpeed(int factor) {
    factor = std::max(factor, 1);
    if (factor == m_speed) return;
    // Folds elapsed time in at the old factor: 2 s elapsed at ×2 becomes 4 s of play before ×3
    // applies. When not playing, step() does nothing.
    step(); // the time so far at the old pace
    m_speed = factor;
    anchor();
    emit speedChanged(m_speed);
}

void ViewPlayback::followRow(int row) {
    if (row < 0 || row >= m_playback.rowCount()) return;
    // Set before show() so the ghost is drawn.
    setState(State::Following);
    m_heldRow = row;
    m_time = m_playback.startOf(row);
    anchor();
    show(m_time, row);
    m_frames.start();
}

void ViewPlayback::endFollow() {
    if (m_state != State::Following) return;
    m_frames.stop();
    m_heldRow.reset();
    m_view.hideGhost();
    setState(State::Idle);
}

void ViewPlayback::step() {
    if (m_state != State::Playing && m_state != State::Following) return;
    const qint64 elapsed = m_clock() - m_anchorClock;
    if (m_state == State::Following) {
        // At the arm's pace, and no farther than the row's point until the arm starts the next.
        const int row = *m_heldRow;
        // Following ignores m_speed. For a row from 1000 to 1800 ms, 500 ms elapsed shows 1500;
        // 1200 ms elapsed stays at 1800 until the next followRow.
        show(std::min(m_anchorTime + elapsed, m_playback.endOf(row)), row);
        return;
    }
    // Anchor 3000 ms, speed 2, 40 ms elapsed gives 3080. With nothing elapsed the time equals the
    // anchor, and a jumped-to row stays held.
    const qint64 at = m_anchorTime + elapsed * m_speed;
    if (at != m_anchorTime) m_heldRow.reset(); // time moved on from the row jumped to
    show(at, m_heldRow);
    // show() clamps to the duration, so the end is reached exactly.
    if (m_time >= duration()) {
        m_frames.stop();
        setState(State::Paused); // at the end, the ghost on the last point
    }
}

void ViewPlayback::rowsChanged(int first, int last) {
    const QVector<ActionInfo> &played = m_playback.rows();
    // A different row count is a change. Otherwise each row in range is compared, stopping at the
    // first difference.
    bool changed = played.size() != m_group.size();
    for (int row = std::max(first, 0); !changed && row <= last && row < played.size(); ++row)
        changed = m_group.at(row).action != played[row];
    if (changed) tableChanged();
}

void ViewPlayback::tableChanged() {
    if (m_state == State::Following) {
        // The arm plays what it was given; rows added meanwhile come after it.
        rebuild();
        // Rebuilt from the nozzle's current place; if the followed row still exists it is redrawn
        // at the same time, else following ends.
        if (m_heldRow && *m_heldRow < m_playback.rowCount()) {
            show(m_time, m_heldRow);
        } else {
            endFollow();
        }
        return;
    }
    m_frames.stop();
    m_heldRow.reset();
    m_view.hideGhost();
    // Idle is set before show(0), so show() only resets the time and row and draws no ghost.
    setState(State::Idle);
    rebuild();
    show(0);
}

void ViewPlayback::rebuild() {
    m_playback = PathPlayback(m_group.actions(), m_view.nozzle());
    emit durationChanged(m_playback.duration(), m_playback.rowCount());
}

void ViewPlayback::setState(State state) {
    if (state == m_state) return;
    m_state = state;
    // Cleared so the next play reports its first row again, even the same one.
    if (state == State::Idle) m_reached = -1;
    emit stateChanged(state);
}

void ViewPlayback::anchor() {
    m_anchorClock = m_clock();
    m_anchorTime = m_time;
}

void ViewPlayback::show(qint64 ms, std::optional<int> row) {
    // Seeking to -50 gives 0; seeking past the end gives the duration.
    m_time = std::clamp<qint64>(ms, 0, m_playback.duration());
    const PathPlayback::Frame frame =
        row ? m_playback.frameIn(*row, m_time) : m_playback.frameAt(m_time);
    m_row = frame.row;
    if (m_state != State::Idle && m_row >= 0) {
        m_view.setGhost(frame);
        // The marker is set only when it differs, so frames within one row do not touch the model.
        if (m_group.markedRow() != m_row) m_group.setMarkedRow(m_row);
        if (m_row != m_reached) emit rowReached(m_reached = m_row);
    }
    emit timeChanged(m_time, m_row);
}
