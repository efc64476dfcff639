#pragma once

#include "Dialogs.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

#include "ScreenFit.h"
#include "StopSignal.h"

class ActionDocument;
class ActionEditor;
class ActionGroup;
class Arm;
class ConsoleController;
class ConsolePanel;
class FilePanel;
class JogController;
class JogPanel;
class Language;
class NozzlePanel;
class PanelArrangement;
class PanelContext;
class PortPanel;
class QScrollArea;
class RecoveryStore;
class RunOnlinePanel;
class ScreenWatcher;
class SettingsController;
class StoredGroupsPanel;
class TitleBar;
class ToastTip;
class ToolkitLanguage;
class TransferPanel;
class WorkspacePanel;

// The one window: its title bar, the panels it assembles and fits to the screen, and the
// close sequence. It owns the arm object (the serial link, its worker and the arm's state),
// the document being edited, the language and the settings; each panel owns its controls and
// handlers (main/panels/).
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    Q_DISABLE_COPY_MOVE(MainWindow)

    // The pictures the window shows when it first appears, in the order it builds them: main()
    // has them decoded ahead while the window is built.
    static QStringList picturesAtStart();

    // The style sheets name "Microsoft YaHei"; where it is missing, the installed CJK font
    // stands in, so Chinese renders with the intended look.
    static void registerFontSubstitutions();

    // Tests and tools answer message boxes and file dialogs through this seam.
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    Dialogs &dialogs() const;

    // The language the window speaks, and its texts.
    Language &language() const { return *m_language; }
    // The arm: its port, position, transfers, online run, recording and mode.
    Arm &arm() const { return *m_arm; }
    // Holding a jog button or key, and the step size.
    JogController &jog() const;
    // The group being edited, its undo stack and its unsaved state.
    ActionDocument &document() const { return *m_document; }
    ActionGroup &group() const;
    // The notice that shows briefly over the window.
    ToastTip &notice() const { return *m_notice; }
    // The console at the arm's prompt: shown or hidden, and what it shows.
    ConsoleController &console() const { return *m_consoleController; }

    // At start: offers back, one by one, tables left by runs that did not end cleanly, until
    // one is restored. A preset answer stands in for the user's (a test hook of main.cpp).
    void offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer = std::nullopt);
    // Tests keep their recovery files in a folder of their own; call before any change.
    void setRecoveryFolder(const QString &folder);
    RecoveryStore &recovery() const;
    // The free area the window fits: the last one it was fitted to, else its screen's.
    QRect screenArea() const;
    // Ends the arm's worker; true when it ended within timeoutMs.
    bool stopBackgroundThreads(int timeoutMs);
    // Opens the file at path (with append, adds its rows to the table), as the file buttons
    // do after their dialog; false (with a notice) when it was not read.
    bool openPath(const QString &path, bool append);
    // Opens the file at path in place of the table, as Open does: first the question when the
    // table has unsaved changes. False when the user kept the table or the file was not read.
    bool openAskingFirst(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The screenshot tool stages the states it renders through the panels, as a friend.
    friend class ScreenshotScenes;

    void buildFrame();
    void buildPanels();
    void wirePanels();
    void restorePlace();
    // What follows a change of language beyond the panels: the toolkit's own texts, the
    // settings, the title, and a notice on screen.
    void languageChanged(const QString &before);
    // The title bar: the file's name, with an asterisk while there are unsaved changes.
    void updateTitle();
    void showHelp();
    // Tab walks the panels in reading order: the title bar, the left column, the right one.
    void orderTabs();

    // Sizes the window for a screen's free area: the room there is when first shown, and the
    // maximised window exactly the area. An invalid area sets no limit.
    void fitToArea(const QRect &area, ScreenFit::Reason reason);
    // The window with every panel as drawn and the view at its least.
    QSize naturalWindowSize();
    void toggleMaximized();

    // Work a close would cut short: asks whether to stop it, then stops it at once (a cancelled
    // transfer cleans up while the window goes). False when the user keeps the work.
    bool mayStopWorkToClose();
    // Tells the arm's worker to end: every wait of its returns at once.
    void requestStop();

    // Made first: the panels use them while they are built.
    std::unique_ptr<ActionDocument> m_document;
    std::unique_ptr<SettingsController> m_settings;
    std::unique_ptr<ToolkitLanguage> m_toolkitLanguage;
    Language *m_language = nullptr;
    Arm *m_arm = nullptr;
    ToastTip *m_notice = nullptr;
    std::unique_ptr<PanelContext> m_context;

    TitleBar *m_titleBar = nullptr;
    QScrollArea *m_contentArea = nullptr; // everything below the title bar
    PanelArrangement *m_arrangement = nullptr;
    ScreenWatcher *m_screenWatcher = nullptr;
    PortPanel *m_ports = nullptr;
    WorkspacePanel *m_workspace = nullptr;
    JogPanel *m_jog = nullptr;
    NozzlePanel *m_nozzle = nullptr;
    ActionEditor *m_editor = nullptr;
    RunOnlinePanel *m_runOnline = nullptr;
    FilePanel *m_files = nullptr;
    StoredGroupsPanel *m_storedGroups = nullptr;
    TransferPanel *m_transfer = nullptr;
    ConsolePanel *m_console = nullptr;
    ConsoleController *m_consoleController = nullptr;

    StopSignal m_stop;
    std::optional<QPoint> m_dragStart;
    bool m_maximized = false;
    bool m_placeRestored = false; // a place kept from the last run was taken at start
    QRect m_screenArea;           // the last area fitted to
    QRect m_normalGeometry;       // where the maximised window goes back to
    bool m_askingToClose = false;
};
