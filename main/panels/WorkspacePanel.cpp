#include "WorkspacePanel.h"

#include "Language.h"
#include "PanelContext.h"
#include "WorkspaceLink.h"
#include "WorkspaceView.h"

#include <QToolButton>
#include <QVBoxLayout>

WorkspacePanel::WorkspacePanel(PanelContext &context, ActionGroup &group, QWidget *parent)
    : QWidget(parent), m_context(context), m_view(new WorkspaceView(this)),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("workspacePanel"));
    m_view->setObjectName(QStringLiteral("workspaceView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Reached by Tab too, so its keys (the presets, fitting the path) serve a keyboard alone.
    m_view->setFocusPolicy(Qt::StrongFocus);
    // What plays the path goes below the view, in this layout.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_layout->addWidget(m_view, 1);
    Language &language = context.language();
    m_view->setTextLookup([&language](const char *key) { return language.text(key); });
    new WorkspaceLink(m_view, group, context.arm(), this);
    connect(m_view, &WorkspaceView::rowClicked, this, &WorkspacePanel::rowPicked);
    connect(&language, &Language::changed, this, &WorkspacePanel::relabel);
    relabel();
}

void WorkspacePanel::showSelectedRow(int row) {
    m_view->setSelectedRow(row);
}

void WorkspacePanel::setEnlarged(bool enlarged) {
    if (enlarged == m_enlarged) return;
    m_enlarged = enlarged;
    emit enlargeToggled(enlarged);
}

void WorkspacePanel::relabel() {
    m_view->retranslate();
    m_view->setAccessibleName(m_context.language().text("view_name"));
    // The view's picture buttons say what they do in their tooltips, in the language shown:
    // a screen reader says the same.
    for (QToolButton *button : m_view->findChildren<QToolButton *>())
        button->setAccessibleName(button->toolTip());
}
