#pragma once

#include "PanelFit.h"
#include "ScreenFit.h"

#include <QObject>
#include <QSize>

class ActionEditor;
class ConsolePanel;
class FilePanel;
class JogPanel;
class NozzlePanel;
class PanelContext;
class QGridLayout;
class QScrollArea;
class QStackedLayout;
class QTabBar;
class QVBoxLayout;
class QWidget;
class RunOnlinePanel;
class StoredGroupsPanel;
class TransferPanel;
class WorkspacePanel;

// Places the panels in the room the window has, on every resize. The workspace view heads the
// left column where it keeps at least kViewLeast pixels of height beside the jog and nozzle
// panels; lower, it shares the action table's place behind a tab (the user's choice of page
// kept), with the panels as drawn, or lower where that is needed; narrower than drawn, a few
// wide controls narrow. Only where even that does not fit does the content scroll. Enlarged,
// the view takes the whole content until asked back. The console, when shown, closes the left
// column, below the jog and nozzle panels, where that leaves the view its room; where even the
// low sizes leave it none, it shares the left column's place with them behind a tab.
class PanelArrangement final : public QObject {
    Q_OBJECT
public:
    // The least height of the view itself; the bar that plays the path comes on top of it.
    static constexpr int kViewLeast = 300;
    // The least height of the console: a few lines of its log, its filters and its prompt.
    static constexpr int kConsoleLeast = 170;

    struct Panels {
        WorkspacePanel *workspace;
        JogPanel *jog;
        NozzlePanel *nozzle;
        ActionEditor *editor;
        RunOnlinePanel *runOnline;
        FilePanel *files;
        StoredGroupsPanel *storedGroups;
        TransferPanel *transfer;
        ConsolePanel *console;
    };

    // Builds the content of area; the panels are made afterwards, under columns().
    PanelArrangement(QScrollArea *area, PanelContext &context);
    // Where the panels are made, so that they are built once under their final parent.
    QWidget *columns() const { return m_columns; }
    // Places the panels for the first time: the view heads the left column.
    void place(const Panels &panels);

    ScreenFit::Arrangement arrangement() const { return m_layout.arrangement; }
    PanelFit panelFit() const { return m_fit; }
    bool isEnlarged() const { return m_enlarged; }
    // Shows or hides the console and fits the panels again around it.
    void setConsoleShown(bool shown);
    bool isConsoleShown() const { return m_consoleShown; }
    // The console shares the left column's place behind a tab.
    bool isConsoleShared() const { return m_consoleShared; }
    QWidget *consoleTabs() const;
    // The content with every panel as drawn and the view at its least.
    QSize naturalSize();
    // Adapts the content to the scroll area's current size: done on every resize once the
    // window has first been fitted to its screen (before that its size means nothing yet, and
    // moving the view about would only be undone).
    void fit();

signals:
    // The view went elsewhere (another arrangement, enlarged or back).
    void arranged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The panels' heights and the content's width as drawn, measured once the content is
    // polished (its style sheets decide its sizes).
    void measureOnce();
    void apply(ScreenFit::Layout layout, PanelFit fit);
    void applyFit(PanelFit fit);
    ScreenFit::PanelHeights measure(PanelFit fit);
    void setEnlarged(bool enlarged);
    // The view back where the arrangement puts it.
    void placeView();
    void rememberPage();
    // Heights with the console's, when it is shown.
    ScreenFit::PanelHeights withConsole(ScreenFit::PanelHeights heights) const;
    // The left column's panels in their order, and who takes its spare height.
    void orderLeftColumn();
    void relabel();

    QScrollArea *m_area;
    PanelContext &m_context;
    QWidget *m_content;
    QStackedLayout *m_pages;
    QWidget *m_columns;
    QWidget *m_enlargedPage;
    QVBoxLayout *m_enlargedLayout;
    QGridLayout *m_grid;
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    QGridLayout *m_lower;
    QTabBar *m_consoleTabs;
    Panels m_panels{};

    bool m_fitted = false; // fit() ran once: from then on every resize fits again
    bool m_measured = false;
    bool m_lowMeasured = false;
    int m_naturalWidth = 0;
    ScreenFit::PanelHeights m_built;
    ScreenFit::PanelHeights m_low;
    int m_panelLeast = 0; // the workspace panel with the view at its least
    ScreenFit::Layout m_layout;
    PanelFit m_fit;
    bool m_enlarged = false;
    bool m_consoleShown = false;
    bool m_consoleShared = false;
};
