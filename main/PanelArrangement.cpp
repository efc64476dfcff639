/*
 * Lays the panels out in a scroll area's content, as a two-column grid or as a single stacked page
 * holding the enlarged workspace view. place() puts the panels into their columns once;
 * naturalSize() and fit() then measure their heights, once as drawn and once at the low sizes, and
 * hand them to ScreenFit to choose an arrangement. apply() and orderLeftColumn() move the view,
 * the transfer panel and the console between columns and set who takes the spare height. Resizes
 * of the area refit only after the first fit(), and the enlarged state and the view's page are
 * written to the settings.
 */
#include "PanelArrangement.h"

#include "ActionEditor.h"
#include "ConsolePanel.h"
#include "FilePanel.h"
#include "JogPanel.h"
#include "Language.h"
#include "LayoutKit.h"
#include "NozzlePanel.h"
#include "PanelContext.h"
#include "RunOnlinePanel.h"
#include "Settings.h"
#include "StoredGroupsPanel.h"
#include "TransferPanel.h"
#include "WorkspacePanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

using LayoutKit::named;
using ScreenFit::Arrangement;

namespace {
const QMargins kContentMargins(20, 0, 20, 0);
const QMargins kNarrowContentMargins(10, 0, 10, 0);
const QMargins kColumnMargins(10, 10, 10, 5);
const QMargins kLowColumnMargins(10, 6, 10, 4);
constexpr int kSpacing = 6;
constexpr int kLowSpacing = 4;

// The height a layout gives widget at the least: its own minimum, or its contents'.
int leastHeight(const QWidget *widget) {
    return qMax(widget->minimumHeight(), widget->minimumSizeHint().height());
}

// Sizes cached anywhere in the tree are computed afresh on the next question.
void invalidateTree(QLayout *layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *child = layout->itemAt(i)->layout()) invalidateTree(child);
}
} // namespace

// The content lives in the viewport but is only handed to the scroll area in place(), after the
// panels exist under columns().
PanelArrangement::PanelArrangement(QScrollArea *area, PanelContext &context)
    : QObject(area), m_area(area), m_context(context),
      m_content(named(new QWidget(area->viewport()), "contentWidget")),
      m_pages(new QStackedLayout(m_content)),
      m_columns(named(new QWidget(m_content), "columnsWidget")),
      m_enlargedPage(named(new QWidget(m_content), "enlargedPage")),
      m_enlargedLayout(new QVBoxLayout(m_enlargedPage)), m_grid(new QGridLayout(m_columns)),
      m_left(new QVBoxLayout), m_right(new QVBoxLayout), m_lower(new QGridLayout),
      m_consoleTabs(named(new QTabBar(m_columns), "consoleTabs")) {
    setObjectName(QStringLiteral("panelArrangement"));
    m_pages->addWidget(m_columns);
    m_pages->addWidget(m_enlargedPage);
    // The enlarged page keeps the content's side margins and the columns' top and bottom margins.
    m_enlargedLayout->setContentsMargins(kContentMargins.left(), kColumnMargins.top(),
                                         kContentMargins.right(), kColumnMargins.bottom());
    m_grid->setSpacing(10);
    m_grid->setContentsMargins(kContentMargins);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    for (QVBoxLayout *column : {m_left, m_right}) {
        column->setContentsMargins(kColumnMargins);
        column->setSpacing(kSpacing);
    }
    m_grid->addLayout(m_left, 0, 0);
    m_grid->addLayout(m_right, 0, 1);
    m_lower->setColumnStretch(0, 2);
    m_lower->setColumnStretch(1, 3);
    m_lower->setColumnStretch(2, 3);
    // Drawn as the tabs of the table's place.
    m_consoleTabs->setStyleSheet(LayoutKit::kFont +
                                 QStringLiteral("QTabBar::tab{font-size:14px;padding:4px 14px;}"));
    m_consoleTabs->setDrawBase(false);
    m_consoleTabs->setExpanding(false);
    // Tab 0 stands for the jog and nozzle panels and tab 1 for the console; orderLeftColumn()
    // reads the index that way. Their texts come from relabel().
    m_consoleTabs->addTab(QString());
    m_consoleTabs->addTab(QString());
    m_consoleTabs->hide();
    // Added before any panel, so the tabs sit at the left column's head until placeView() inserts
    // the view above them.
    m_left->addWidget(m_consoleTabs, 0, Qt::AlignLeft);
    connect(m_consoleTabs, &QTabBar::currentChanged, this, [this] { orderLeftColumn(); });
    connect(&context.language(), &Language::changed, this, &PanelArrangement::relabel);
    relabel();
    // Until the window has its first size, a scroll bar would come and go for nothing.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->installEventFilter(this);
}

// Expects every pointer in panels to be set; the workspace is what measureOnce() and fit() check
// before doing anything.
void PanelArrangement::place(const Panels &panels) {
    m_panels = panels;
    m_left->addWidget(panels.workspace, 1);
    m_left->addWidget(panels.jog);
    m_left->addWidget(panels.nozzle);
    m_right->addWidget(panels.editor, 1);
    m_lower->addWidget(panels.runOnline, 0, 0);
    m_lower->addWidget(panels.files, 0, 1);
    m_lower->addWidget(panels.storedGroups, 0, 2);
    m_right->addLayout(m_lower);
    m_right->addWidget(panels.transfer);
    panels.console->setMinimumHeight(kConsoleLeast);
    panels.console->hide();
    // The console is added last and stays last: orderLeftColumn() removes it and adds it back at
    // the end each time.
    m_left->addWidget(panels.console);
    connect(panels.workspace, &WorkspacePanel::enlargeToggled, this,
            &PanelArrangement::setEnlarged);
    connect(panels.editor, &ActionEditor::pageChosen, this, &PanelArrangement::rememberPage);

    // The scroll area measures and polishes its content when it takes it: once, complete and
    // in the start language.
    m_area->setWidget(m_content);
    // See-through: the window's own background and border show around the panels.
    m_content->setAutoFillBackground(false);
    m_area->viewport()->setAutoFillBackground(false);
}

QSize PanelArrangement::naturalSize() {
    measureOnce();
    const ScreenFit::PanelHeights built = withConsole(m_built);
    // The height is whichever column is taller: the left with the view at its least, or the right
    // with the action table at the height it wants.
    return {m_naturalWidth, qMax(built.leftBesideView + built.console + m_panelLeast,
                                 built.rightBesideTable + built.tableWanted)};
}

void PanelArrangement::measureOnce() {
    // Does nothing before place(), and only measures on the first call after it.
    if (m_measured || !m_panels.workspace) return;
    m_measured = true;
    m_built = measure(m_fit); // as drawn: nothing has changed yet
    m_naturalWidth = m_columns->minimumSizeHint().width();
    m_panelLeast = kViewLeast + m_panels.workspace->heightBesideView();
}

ScreenFit::PanelHeights PanelArrangement::measure(PanelFit fit) {
    if (fit != m_fit) {
        applyFit(fit);
        // Without clearing the cached size hints, the heights below would still be those of the
        // previous fit.
        invalidateTree(m_grid);
    }
    // The left column's margins and spacing stand for both columns, which applyFit() always sets
    // alike.
    const QMargins margins = m_left->contentsMargins();
    const int edges = margins.top() + margins.bottom();
    const int spacing = m_left->spacing();
    const int jog = leastHeight(m_panels.jog);
    const int nozzle = leastHeight(m_panels.nozzle);
    // The spacing is counted with the transfer panel, since it may be added to either column.
    const int transfer = m_panels.transfer->sizeHint().height() + spacing;
    const int lower = m_panels.storedGroups->minimumHeight();
    const int editor = m_panels.editor->heightBesidePages();
    ScreenFit::PanelHeights heights;
    // With margins 10 and 5 and spacing 6, a jog panel of 200 and a nozzle panel of 100 give 15 +
    // 200 + 6 + 100 + 6 = 327.
    heights.leftBesideView = edges + jog + spacing + nozzle + spacing;
    heights.rightBesideTable = edges + editor + spacing + lower + transfer;
    heights.tableWanted = m_panels.editor->tableWantedHeight();
    // rightBesidePage and leftAlone leave the transfer panel out of the right column and put it in
    // the left, as the Tabs arrangement places it.
    heights.rightBesidePage = edges + editor + spacing + lower;
    heights.leftAlone = edges + jog + spacing + nozzle + transfer;
    return heights;
}

// Only these six panels adapt to the fit; the workspace, the transfer panel and the console keep
// their sizes.
void PanelArrangement::applyFit(PanelFit fit) {
    m_fit = fit;
    m_grid->setContentsMargins(fit.narrow ? kNarrowContentMargins : kContentMargins);
    for (QVBoxLayout *column : {m_left, m_right}) {
        column->setContentsMargins(fit.low ? kLowColumnMargins : kColumnMargins);
        column->setSpacing(fit.low ? kLowSpacing : kSpacing);
    }
    m_panels.jog->fit(fit);
    m_panels.nozzle->fit(fit);
    m_panels.editor->fit(fit);
    m_panels.runOnline->fit(fit);
    m_panels.files->fit(fit);
    m_panels.storedGroups->fit(fit);
}

void PanelArrangement::fit() {
    if (!m_panels.workspace) return;
    measureOnce();
    if (!m_fitted) {
        m_fitted = true;
        m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // As the user left it last time.
        if (m_context.settings().viewEnlarged()) setEnlarged(true);
    }
    // The viewport's size without scroll bars, so the choice does not depend on whether one is
    // showing.
    const QSize room = m_area->maximumViewportSize();
    const ScreenFit::Layout layout =
        ScreenFit::chooseLayout(room.height(), withConsole(m_built), m_panelLeast);
    // The low sizes are measured only when a screen first asks for them: as drawn, the window
    // starts without laying itself out twice.
    if (layout.low && !m_lowMeasured) {
        m_lowMeasured = true;
        // This applies the low fit and leaves m_fit there; apply() below compares against it and
        // restores the fit the room needs.
        m_low = measure({m_fit.narrow, true});
    }
    // Content that still scrolls loses the scroll bar's width as well.
    const ScreenFit::PanelHeights low = withConsole(m_low);
    // m_low is read only when the layout is low, which is exactly when it has been measured.
    const bool scrolls = layout.low && (low.rightBesidePage + m_panelLeast > room.height() ||
                                        low.leftAlone + low.consoleTabs > room.height());
    int width = room.width();
    if (scrolls) width -= m_area->verticalScrollBar()->sizeHint().width();
    // Once the layout is chosen, the console shares the left column only where it cannot fit
    // beside the jog and nozzle panels in that layout.
    const bool shared =
        m_consoleShown &&
        !ScreenFit::consoleFits(room.height(), withConsole(layout.low ? m_low : m_built),
                                layout.arrangement);
    const bool reshare = shared != m_consoleShared;
    m_consoleShared = shared;
    // Where the console comes to share the place, it comes in front: it was shown to be seen.
    if (reshare && shared) {
        // Blocked so that the tab change does not reorder the column before apply() has set the
        // new layout.
        const QSignalBlocker quiet(m_consoleTabs);
        m_consoleTabs->setCurrentIndex(1);
    }
    const ScreenFit::Layout before = m_layout;
    apply(layout, {width < m_naturalWidth, layout.low});
    // apply() reorders the column only when the arrangement changes, so a change of sharing alone
    // needs it here.
    if (reshare && before.arrangement == layout.arrangement) orderLeftColumn();
}

void PanelArrangement::apply(ScreenFit::Layout layout, PanelFit fit) {
    if (fit != m_fit) applyFit(fit);
    // The same arrangement keeps every widget where it is; only the stored low flag is updated,
    // and arranged() is not emitted.
    if (layout.arrangement == m_layout.arrangement) {
        m_layout = layout;
        return;
    }
    m_layout = layout;
    orderLeftColumn();
    // An enlarged view stays on its own page; setEnlarged(false) places it by the arrangement in
    // force then.
    if (!m_enlarged) placeView();
    emit arranged();
}

void PanelArrangement::orderLeftColumn() {
    const bool tabs = m_layout.arrangement == Arrangement::Tabs;
    // The progress of long work goes where the column has room for it; the console closes the
    // left column.
    m_left->removeWidget(m_panels.transfer);
    m_right->removeWidget(m_panels.transfer);
    m_left->removeWidget(m_panels.console);
    (tabs ? m_left : m_right)->addWidget(m_panels.transfer);
    // Sharing the place, the tabs say which of the two shows.
    const bool shared = m_consoleShown && m_consoleShared;
    const bool consoleInFront = shared && m_consoleTabs->currentIndex() == 1;
    // When not shared the console shows whenever it is shown; when shared, only with tab 1
    // current.
    const bool consoleShows = m_consoleShown && (!shared || consoleInFront);
    m_consoleTabs->setVisible(shared);
    m_panels.jog->setVisible(!consoleInFront);
    m_panels.nozzle->setVisible(!consoleInFront);
    m_panels.console->setVisible(consoleShows);
    // Without the view above it, the console (or else the jog panel) takes the left column's
    // height; beside the view, the view takes what is spare.
    m_left->addWidget(m_panels.console, tabs ? 1 : 0);
    // In Tabs the console, or else the jog panel, takes the spare height; in Columns neither does,
    // so the view at index 0 keeps it.
    m_left->setStretchFactor(m_panels.jog, tabs && !consoleShows ? 1 : 0);
}

QWidget *PanelArrangement::consoleTabs() const {
    return m_consoleTabs;
}

void PanelArrangement::relabel() {
    const Language &language = m_context.language();
    m_consoleTabs->setTabText(0, language.text("console_tab_controls"));
    m_consoleTabs->setTabText(1, language.text("console_heading"));
    m_consoleTabs->setAccessibleName(language.text("console_tabs_name"));
}

void PanelArrangement::setConsoleShown(bool shown) {
    if (shown == m_consoleShown) return;
    m_consoleShown = shown;
    if (shown) {
        const QSignalBlocker quiet(m_consoleTabs);
        m_consoleTabs->setCurrentIndex(1); // shown to be seen
    }
    orderLeftColumn();
    if (m_fitted) fit();
    emit arranged();
}

ScreenFit::PanelHeights PanelArrangement::withConsole(ScreenFit::PanelHeights heights) const {
    if (!m_consoleShown) return heights;
    // At least kConsoleLeast: a console whose least height is 120 counts as 170 plus the spacing.
    heights.console = qMax(kConsoleLeast, leastHeight(m_panels.console)) + m_left->spacing();
    heights.consoleTabs = m_consoleTabs->sizeHint().height() + m_left->spacing();
    return heights;
}

void PanelArrangement::placeView() {
    WorkspacePanel *view = m_panels.workspace;
    if (m_layout.arrangement == Arrangement::Tabs) {
        m_left->removeWidget(view);
        const bool viewInFront = m_context.settings().viewInFront();
        // The page put in front is the one rememberPage() last stored.
        m_panels.editor->sharePlaceWith(view, viewInFront ? ActionEditor::Page::View
                                                          : ActionEditor::Page::Table);
    } else {
        m_panels.editor->sharePlaceWith(nullptr, ActionEditor::Page::Table);
        m_left->insertWidget(0, view, 1);
    }
    // Shown explicitly after being moved between layouts.
    view->show();
}

void PanelArrangement::setEnlarged(bool enlarged) {
    if (enlarged == m_enlarged) return;
    m_enlarged = enlarged;
    WorkspacePanel *view = m_panels.workspace;
    view->setEnlarged(enlarged);
    if (enlarged) {
        // The editor gives up its shared place before the view moves to the enlarged page.
        m_left->removeWidget(view);
        m_panels.editor->sharePlaceWith(nullptr, ActionEditor::Page::Table);
        m_enlargedLayout->addWidget(view);
        view->show();
        m_pages->setCurrentWidget(m_enlargedPage);
    } else {
        m_enlargedLayout->removeWidget(view);
        m_pages->setCurrentWidget(m_columns);
        placeView();
    }
    // Stored so that the first fit() of a later start enlarges the view again.
    m_context.settings().setViewEnlarged(enlarged);
    m_context.settingsWritten();
    emit arranged();
}

void PanelArrangement::rememberPage() {
    m_context.settings().setViewInFront(m_panels.editor->pageInFront() == ActionEditor::Page::View);
    m_context.settingsWritten();
}

bool PanelArrangement::eventFilter(QObject *watched, QEvent *event) {
    // The event is passed on, not consumed; before the first fit() a resize changes nothing.
    if (watched == m_area && event->type() == QEvent::Resize && m_fitted) fit();
    return QObject::eventFilter(watched, event);
}
