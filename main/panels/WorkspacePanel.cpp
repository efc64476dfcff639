#include "WorkspacePanel.h"

#include "Language.h"
#include "PanelContext.h"
#include "PlaybackBar.h"
#include "ViewPlayback.h"
#include "WorkspaceLink.h"
#include "WorkspaceView.h"

#include <QVBoxLayout>

WorkspacePanel::WorkspacePanel(PanelContext &context, ActionGroup &group, QWidget *parent)
    : QWidget(parent), m_view(new WorkspaceView(this)), m_bar(new PlaybackBar(this)),
      m_playback(new ViewPlayback(*m_view, group, this)) {
    setObjectName(QStringLiteral("workspacePanel"));
    m_view->setObjectName(QStringLiteral("workspaceView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Reached by Tab too, so its keys (the presets, fitting the path) serve a keyboard alone.
    m_view->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar);

    Language &language = context.language();
    const auto lookup = [&language](const char *key) { return language.text(key); };
    m_view->setTextLookup(lookup);
    m_bar->setTextLookup(lookup);
    m_playback->connectBar(*m_bar);
    new WorkspaceLink(m_view, group, context.arm(), this);
    connect(m_view, &WorkspaceView::rowClicked, this, &WorkspacePanel::rowPicked);
    connect(m_playback, &ViewPlayback::rowReached, this, &WorkspacePanel::rowReached);
    connect(m_view, &WorkspaceView::enlargeToggled, this, &WorkspacePanel::setEnlarged);
    connect(&language, &Language::changed, this, &WorkspacePanel::relabel);
}

int WorkspacePanel::heightBesideView() const {
    return m_bar->sizeHint().height() + layout()->spacing();
}

void WorkspacePanel::showSelectedRow(int row) {
    m_view->setSelectedRow(row);
}

void WorkspacePanel::playFromRow(int row) {
    m_playback->jumpToRow(row);
}

void WorkspacePanel::setEnlarged(bool enlarged) {
    m_view->setEnlarged(enlarged); // the button's look, whoever asked
    if (enlarged == m_enlarged) return;
    m_enlarged = enlarged;
    emit enlargeToggled(enlarged);
}

void WorkspacePanel::relabel() {
    m_view->retranslate();
    m_bar->retranslate();
}
