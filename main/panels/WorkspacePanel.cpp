/*
 * Builds the 3-D workspace view with its playback bar below and wires both to the action group and
 * the arm. The constructor creates the view, the bar, a ViewPlayback driving the view and a
 * RunFollower on the arm. It then routes the follower's rows into the nozzle and the playback, its
 * refused rows into the view, and the view's clicks and the playback's reached rows out as the
 * panel's own signals. A language change relabels the view and the bar, which share one text
 * lookup. setEnlarged keeps the view's button in step and emits only on a real change.
 */
#include "WorkspacePanel.h"

#include "ActionGroup.h"
#include "Arm.h"
#include "Language.h"
#include "PanelContext.h"
#include "PlaybackBar.h"
#include "RunFollower.h"
#include "ViewPlayback.h"
#include "WorkspaceLink.h"
#include "WorkspaceView.h"

#include <QVBoxLayout>

// The members are built in their declaration order, so m_view exists before ViewPlayback is given
// *m_view; reordering the header's members would hand it a null view.
WorkspacePanel::WorkspacePanel(PanelContext &context, ActionGroup &group, QWidget *parent)
    : QWidget(parent), m_group(group), m_view(new WorkspaceView(this)),
      m_bar(new PlaybackBar(this)), m_playback(new ViewPlayback(*m_view, group, this)),
      m_follower(new RunFollower(context.arm(), group, this)) {
    setObjectName(QStringLiteral("workspacePanel"));
    m_view->setObjectName(QStringLiteral("workspaceView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Reached by Tab too, so its keys (the presets, fitting the path) serve a keyboard alone.
    m_view->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Stretch 1 gives the view all spare height; the bar keeps its own hint.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar);

    Language &language = context.language();
    // The lookup holds a reference to the context's Language, so that Language has to outlive the
    // view and the bar.
    const auto lookup = [&language](const char *key) { return language.text(key); };
    m_view->setTextLookup(lookup);
    m_bar->setTextLookup(lookup);
    m_playback->connectBar(*m_bar);
    // No pointer is kept: the link lives as the panel's child and goes with it.
    new WorkspaceLink(m_view, group, context.arm(), this);
    connect(m_view, &WorkspaceView::rowClicked, this, &WorkspacePanel::rowPicked);
    connect(m_playback, &ViewPlayback::rowReached, this, &WorkspacePanel::rowReached);
    connect(m_follower, &RunFollower::followRow, this, &WorkspacePanel::followRow);
    connect(m_follower, &RunFollower::followEnded, m_playback, &ViewPlayback::endFollow);
    connect(m_follower, &RunFollower::refusedRowsChanged, m_view, &WorkspaceView::setRefusedRows);
    connect(m_view, &WorkspaceView::enlargeToggled, this, &WorkspacePanel::setEnlarged);
    connect(&language, &Language::changed, this, &WorkspacePanel::relabel);
}

// Margins are zero, so the bar's hinted height plus one spacing is all: a bar of 32 with spacing 4
// needs 36.
int WorkspacePanel::heightBesideView() const {
    return m_bar->sizeHint().height() + layout()->spacing();
}

void WorkspacePanel::showSelectedRow(int row) {
    m_view->setSelectedRow(row);
}

void WorkspacePanel::playFromRow(int row) {
    m_playback->jumpToRow(row);
}

// The arm started the row: the nozzle is drawn where it goes, the ghost moves there at the
// arm's pace.
void WorkspacePanel::followRow(int row) {
    // row must be a valid index into the group; at() is called unchecked.
    const ActionInfo &a = m_group.at(row).action;
    m_view->setNozzle(QVector3D(float(a.xValue), float(a.yValue), float(a.zValue)));
    m_playback->followRow(row);
}

void WorkspacePanel::setEnlarged(bool enlarged) {
    m_view->setEnlarged(enlarged); // the button's look, whoever asked
    // The view is set first even when nothing changed, so a request from either the window or the
    // button leaves the look right; emitting only on change stops the window and the view from
    // echoing each other.
    if (enlarged == m_enlarged) return;
    m_enlarged = enlarged;
    emit enlargeToggled(enlarged);
}

void WorkspacePanel::relabel() {
    m_view->retranslate();
    m_bar->retranslate();
}
