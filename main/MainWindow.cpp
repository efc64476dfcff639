// The window: its frame and title bar, the panels it assembles, its fit to the screen, and
// its start and end.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "ActionEditor.h"
#include "Arm.h"
#include "Console.h"
#include "ConsoleController.h"
#include "ConsolePanel.h"
#include "FilePanel.h"
#include "HelpDialog.h"
#include "JogPanel.h"
#include "Language.h"
#include "LanguageTool.h"
#include "LayoutKit.h"
#include "NozzlePanel.h"
#include "PanelArrangement.h"
#include "PanelContext.h"
#include "PictureLoader.h"
#include "PortPanel.h"
#include "RecordingController.h"
#include "RunFollower.h"
#include "RunOnlinePanel.h"
#include "ScreenWatcher.h"
#include "SettingsController.h"
#include "StoredGroupsPanel.h"
#include "TitleBar.h"
#include "ToastTip.h"
#include "ToolkitLanguage.h"
#include "TransferPanel.h"
#include "WorkspacePanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {
// How long closing waits for the arm's worker; it waits only on its stop signal,
// so it ends within a few milliseconds unless something is badly wrong.
constexpr int kShutdownGraceMs = 2000;
constexpr int kStuckExitCode = 3;
// How long the end waits for a cancelled transfer to remove its temporary file: the program
// still ends within a second, leaving the file (Erase All removes it) on a slow controller.
constexpr int kCleanupMs = 800;
// The window as drawn, before it fits a screen.
constexpr int kWindowWidth = 1380;
constexpr int kWindowHeight = 900;

// A text shown from the table of language from, in the other language; empty when it is no
// text of that table (a filled-in text, or one of the fixed ones).
QString inOtherLanguage(const QString &text, const QString &from) {
    const bool fromChinese = from == QLatin1String("cn");
    const LanguageTool::Table &source = fromChinese ? LanguageTool::cnList : LanguageTool::enList;
    const LanguageTool::Table &target = fromChinese ? LanguageTool::enList : LanguageTool::cnList;
    if (text.isEmpty()) return {};
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        if (it.value() == text) return target.value(it.key());
    return {};
}
} // namespace

QStringList MainWindow::picturesAtStart() {
    return {QStringLiteral("robot.ico"),      QStringLiteral("title.png"),
            QStringLiteral("logo.png"),       QStringLiteral("minisize.png"),
            QStringLiteral("maxsize.png"),    QStringLiteral("close.png"),
            QStringLiteral("disconnect.png"), QStringLiteral("center.png"),
            QStringLiteral("up.png"),         QStringLiteral("down.png"),
            QStringLiteral("left.png"),       QStringLiteral("right.png"),
            QStringLiteral("hand.png"),       QStringLiteral("angle.png"),
            QStringLiteral("record.png"),     QStringLiteral("add.png"),
            QStringLiteral("delete.png"),     QStringLiteral("reset.png"),
            QStringLiteral("insert.png"),     QStringLiteral("open-file.png"),
            QStringLiteral("save-file.png"),  QStringLiteral("integ-file.png"),
            QStringLiteral("download.png"),   QStringLiteral("erase.png"),
            QStringLiteral("erase-all.png"),  QStringLiteral("run.png"),
            QStringLiteral("stop-run.png")};
}

void MainWindow::registerFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Source Han Sans SC")});
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_document(std::make_unique<ActionDocument>()),
      m_settings(std::make_unique<SettingsController>()),
      m_toolkitLanguage(std::make_unique<ToolkitLanguage>()), m_language(new Language(this)),
      m_arm(new Arm(this)), m_notice(new ToastTip()) {
    m_notice->setObjectName(QStringLiteral("toolTip"));
    // A notice on screen must not keep the program alive after the window closed.
    m_notice->setAttribute(Qt::WA_QuitOnClose, false);
    // The language chosen last time, else the system's; the panels are built in it.
    const QString kept = m_settings->settings().language();
    if (!kept.isEmpty()) m_language->setCode(kept);
    m_toolkitLanguage->use(m_language->code());
    m_context = std::make_unique<PanelContext>(*this, *m_arm, *m_language, *m_notice, *m_settings,
                                               std::make_unique<SystemDialogs>());
    buildFrame();
    buildPanels();
    wirePanels();
    restorePlace();
    m_ports->offerLastPort();
    m_context->settingsWritten();
}

MainWindow::~MainWindow() {
    if (!stopBackgroundThreads(kShutdownGraceMs)) {
        // A thread still inside a call that ignores the stop signal would touch this window
        // after it is gone, and a running QThread must not be destroyed: end the process, and
        // say by the exit code that it did not end cleanly.
        Console::printLine(QStringLiteral("background work did not stop; exiting"));
        std::fflush(stdout);
        std::_Exit(kStuckExitCode);
    }
    // The panels go while what they use (the context, the document, the language) is still
    // here: a key held or a cell being edited may still report as the window goes.
    delete takeCentralWidget();
    delete m_notice;
}

void MainWindow::buildFrame() {
    resize(kWindowWidth, kWindowHeight);
    setWindowTitle(QStringLiteral("Kestro"));
    setWindowIcon(PictureLoader::icon(QStringLiteral("robot.ico")));
    setWindowFlags(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("mainwindow"));
    setStyleSheet(QStringLiteral("#mainwindow{border:10px solid #2b2d31;border-radius:3px;}"));

    auto *central = LayoutKit::named(new QWidget, "centralwidget");
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(*m_language, central);
    m_ports = new PortPanel(*m_context, m_titleBar);
    m_titleBar->addConnection(m_ports);
    layout->addWidget(m_titleBar);

    // Everything below the title bar scrolls, as the last resort on a screen too small for
    // it; with room enough the area shows no scroll bar and looks as if it were not there.
    m_contentArea = LayoutKit::named(new QScrollArea(central), "contentArea");
    m_contentArea->setFrameShape(QFrame::NoFrame);
    m_contentArea->setWidgetResizable(true);
    m_contentArea->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control
    layout->addWidget(m_contentArea);
    m_arrangement = new PanelArrangement(m_contentArea, *m_context);

    m_screenWatcher = new ScreenWatcher(this);
    connect(m_screenWatcher, &ScreenWatcher::areaChanged, this, &MainWindow::fitToArea);
}

void MainWindow::buildPanels() {
    // Each is built under its final parent, in reading order.
    QWidget *columns = m_arrangement->columns();
    ActionGroup &actions = m_document->group();
    m_workspace = new WorkspacePanel(*m_context, actions, columns);
    m_jog = new JogPanel(*m_context, columns);
    m_nozzle = new NozzlePanel(*m_context, columns);
    m_editor = new ActionEditor(*m_context, *m_document, columns);
    m_runOnline = new RunOnlinePanel(*m_context, actions, columns);
    m_files = new FilePanel(*m_context, *m_document, columns);
    m_storedGroups = new StoredGroupsPanel(*m_context, actions, columns);
    m_transfer = new TransferPanel(*m_context, actions, columns);
    m_console = new ConsolePanel(columns);
    m_consoleController = new ConsoleController(*m_context, *m_console, this);
    m_arrangement->place({m_workspace, m_jog, m_nozzle, m_editor, m_runOnline, m_files,
                          m_storedGroups, m_transfer, m_console});
    // As the user left it; the window fits itself around it when first shown.
    m_arrangement->setConsoleShown(m_consoleController->isShown());
    m_titleBar->showConsoleShown(m_consoleController->isShown());
    orderTabs();
}

void MainWindow::wirePanels() {
    // A point picked in the view is a row picked in the table, and the other way round.
    connect(m_workspace, &WorkspacePanel::rowPicked, m_editor, &ActionEditor::pickRow);
    connect(m_editor, &ActionEditor::currentRowChanged, m_workspace,
            &WorkspacePanel::showSelectedRow);
    // The play on screen starts from a row the user picks, and the table follows it.
    connect(m_editor, &ActionEditor::rowChosen, m_workspace, &WorkspacePanel::playFromRow);
    connect(m_workspace, &WorkspacePanel::rowReached, m_editor, &ActionEditor::scrollToRow);
    // What plays on the arm: the rows it refused are tinted, another stored group is named.
    const RunFollower &follower = m_workspace->runFollower();
    connect(&follower, &RunFollower::refusedRowsChanged, m_editor, &ActionEditor::setRefusedRows);
    connect(&follower, &RunFollower::groupRowPlayed, m_runOnline, &RunOnlinePanel::showGroupRow);
    // Without a port nothing confirms a row's marker: the position shows the row it took. With
    // one, the labels follow the arm's answer.
    connect(m_editor, &ActionEditor::rowTakenWithoutArm, m_jog, &JogPanel::showPosition);
    connect(m_runOnline, &RunOnlinePanel::playingAt, m_jog, &JogPanel::showPosition);
    connect(m_arrangement, &PanelArrangement::arranged, this, &MainWindow::orderTabs);

    connect(m_titleBar, &TitleBar::websiteRequested, this,
            [this] { dialogs().openUrl(QUrl(QStringLiteral(KESTRO_WEBSITE))); });
    connect(m_titleBar, &TitleBar::helpRequested, this, &MainWindow::showHelp);
    connect(m_titleBar, &TitleBar::minimizeRequested, this, &MainWindow::showMinimized);
    connect(m_titleBar, &TitleBar::maximizeRequested, this, &MainWindow::toggleMaximized);
    connect(m_titleBar, &TitleBar::closeRequested, this, &MainWindow::close);
    auto *help = new QAction(this);
    help->setObjectName(QStringLiteral("helpAction"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &MainWindow::showHelp);
    addAction(help);

    // The console's switch, its key (also while the table or a field has the focus: the key is
    // typed nowhere) and its place follow one another.
    connect(m_titleBar, &TitleBar::consoleRequested, m_consoleController,
            &ConsoleController::setShown);
    auto *console = new QAction(this);
    console->setObjectName(QStringLiteral("consoleAction"));
    console->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft));
    connect(console, &QAction::triggered, m_consoleController, &ConsoleController::toggle);
    addAction(console);
    connect(m_consoleController, &ConsoleController::shownChanged, this, [this](bool shown) {
        m_titleBar->showConsoleShown(shown);
        m_arrangement->setConsoleShown(shown);
        // Shown to be typed at.
        if (shown) m_console->focusInput();
    });

    connect(m_language, &Language::changed, this, [this, before = m_language->code()]() mutable {
        languageChanged(before);
        before = m_language->code();
    });
    // Through the title bar, which goes before the document: the undo stack reports its own
    // clearing as it is destroyed.
    connect(&group(), &ActionGroup::pathChanged, m_titleBar, [this] { updateTitle(); });
    connect(&m_document->undoStack(), &QUndoStack::cleanChanged, m_titleBar,
            [this] { updateTitle(); });
    updateTitle();
}

void MainWindow::restorePlace() {
    // A maximised window goes back to its normal place when it is made smaller again.
    const SettingsController::WindowPlace place = m_settings->placeWithin(screenArea());
    if (place.normal.isValid()) {
        setGeometry(place.normal);
        m_placeRestored = true;
    }
    if (place.maximized) toggleMaximized();
}

void MainWindow::setDialogs(std::unique_ptr<Dialogs> dialogs) {
    m_context->setDialogs(std::move(dialogs));
}

Dialogs &MainWindow::dialogs() const {
    return m_context->dialogs();
}

JogController &MainWindow::jog() const {
    return m_jog->controller();
}

ActionGroup &MainWindow::group() const {
    return m_document->group();
}

void MainWindow::offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer) {
    m_files->offerRecovery(presetAnswer);
}

void MainWindow::setRecoveryFolder(const QString &folder) {
    m_document->setRecoveryFolder(folder);
}

RecoveryStore &MainWindow::recovery() const {
    return m_document->recovery();
}

bool MainWindow::openPath(const QString &path, bool append) {
    return m_files->openPath(path, append);
}

bool MainWindow::openAskingFirst(const QString &path) {
    return m_files->mayDiscardChanges() && m_files->openPath(path, false);
}

void MainWindow::languageChanged(const QString &before) {
    // What shows at this moment and was not built from a key follows too.
    if (m_notice->isShow) {
        const QString notice = inOtherLanguage(m_notice->tipLabel->text(), before);
        if (!notice.isEmpty()) {
            m_notice->tipLabel->setText(notice);
            m_notice->adjustSize();
        }
    }
    m_toolkitLanguage->use(m_language->code());
    m_settings->settings().setLanguage(m_language->code());
    m_context->settingsWritten();
    updateTitle();
}

void MainWindow::updateTitle() {
    const QString name = QFileInfo(group().path()).fileName();
    QString title = QStringLiteral("Kestro " KESTRO_VERSION);
    if (!name.isEmpty()) title += QStringLiteral(" - ") + name;
    const bool unsaved = m_document->unsaved();
    m_titleBar->setTitle(unsaved ? title + QLatin1Char('*') : title);
    // The platform's own convention, for the task bar.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Kestro[*]")
                                  : name + QStringLiteral("[*] - Kestro"));
    setWindowModified(unsaved);
}

void MainWindow::showHelp() {
    HelpDialog help(this);
    help.setTexts(m_language->text("help_title"), m_language->text("help_body"));
    help.exec();
}

void MainWindow::orderTabs() {
    // The panels in the order a reader meets them; inside each, its controls as it built them.
    QList<QWidget *> panels{m_titleBar};
    const bool viewLeft = m_arrangement->arrangement() == ScreenFit::Arrangement::Column &&
                          !m_arrangement->isEnlarged();
    if (viewLeft || m_arrangement->isEnlarged()) panels << m_workspace;
    // The tabs that share the left column with the console head it, while they show.
    QWidget *consoleTabs = m_arrangement->consoleTabs();
    panels << consoleTabs << m_jog << m_nozzle;
    const bool transferLeft = m_arrangement->arrangement() == ScreenFit::Arrangement::Tabs;
    if (transferLeft) panels << m_transfer;
    panels << m_console; // closing the left column
    panels << m_editor << m_runOnline << m_files << m_storedGroups;
    if (!transferLeft) panels << m_transfer;
    QWidget *last = nullptr;
    for (QWidget *panel : qAsConst(panels)) {
        const QList<QWidget *> widgets =
            panel == consoleTabs ? QList<QWidget *>{panel} : panel->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            // Popups (menus, lists) are windows of their own, with focus chains of their own.
            if (!(widget->focusPolicy() & Qt::TabFocus) || widget->window() != this) continue;
            if (last) setTabOrder(last, widget);
            last = widget;
        }
    }
}

// ---- the close sequence ----

void MainWindow::closeEvent(QCloseEvent *event) {
    // Asked before anything stops, so Cancel leaves the window as it was. A second close
    // while the question is open waits for its answer.
    if (m_askingToClose) {
        event->ignore();
        return;
    }
    m_askingToClose = true;
    // Work under way is asked about and stopped first; a recording still adding rows ends
    // before the unsaved-changes question, so a Save there writes every row.
    const bool mayClose = mayStopWorkToClose() && m_files->mayDiscardChanges();
    m_askingToClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_document->endRecovery();
    m_settings->setPlace(m_maximized ? m_normalGeometry : geometry(), m_maximized);
    // A transfer cancelled just now removes what it stored while the window goes; the end of
    // the program waits for that a moment at most (stopBackgroundThreads).
    if (!m_arm->transfer()) requestStop();
    m_notice->close();
    event->accept();
}

bool MainWindow::mayStopWorkToClose() {
    using ArmModes::Mode;
    const Mode mode = m_arm->mode();
    const Transfer *transfer = m_arm->transfer();
    const char *question = nullptr;
    if (mode == Mode::OnlineRun || mode == Mode::RunUpload)
        question = "close_busy_run";
    else if (transfer && transfer->kind() == Transfer::Kind::Download)
        question = "close_busy_download";
    else if (mode == Mode::Recording)
        question = "close_busy_record";
    // No, the default, goes on: a slip of Enter never stops work.
    if (question &&
        !dialogs().question(this, m_language->text("close_busy_title"), m_language->text(question)))
        return false;
    // Stopped at once; a cancelled transfer removes what it stored while the window goes.
    if (transfer) m_arm->cancelTransfer();
    if (mode == Mode::OnlineRun) m_arm->onlineRun().stop();
    if (mode == Mode::Recording) m_editor->recording().stop(); // its rows stay
    return true;
}

void MainWindow::requestStop() {
    if (m_stop.stopping()) return; // once is enough
    m_stop.requestStop();
    m_arm->requestStop();
}

bool MainWindow::stopBackgroundThreads(int timeoutMs) {
    const bool done = m_arm->shutdown(timeoutMs, kCleanupMs);
    requestStop();
    return done;
}

// ---- the frame: dragging, maximising and fitting the screen ----

void MainWindow::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) m_dragStart = event->pos();
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragStart) move(pos() + event->pos() - *m_dragStart);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) m_dragStart.reset();
    QMainWindow::mouseReleaseEvent(event);
}

QSize MainWindow::naturalWindowSize() {
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const QSize chrome(margins.left() + margins.right(),
                       m_titleBar->minimumHeight() + margins.top() + margins.bottom());
    return QSize(kWindowWidth, kWindowHeight).expandedTo(chrome + m_arrangement->naturalSize());
}

QRect MainWindow::screenArea() const {
    if (m_screenArea.isValid()) return m_screenArea;
    return screen() ? screen()->availableGeometry() : QRect();
}

void MainWindow::fitToArea(const QRect &area, ScreenFit::Reason reason) {
    m_screenArea = area;
    const bool dragged = reason == ScreenFit::Reason::ScreenChanged;
    if (m_maximized) {
        // A frameless window is maximised by hand: it covers the free area and no more.
        if (area.isValid()) {
            if (dragged)
                resize(area.size());
            else
                setGeometry(area);
        }
        m_arrangement->fit();
        return;
    }
    // Opened afresh, or on a screen whose free area changed, it takes the room there is; a
    // window placed before keeps its size, as far as the area allows, and so does one dragged
    // onto another screen.
    const bool fresh = (reason == ScreenFit::Reason::Shown && !m_placeRestored) ||
                       reason == ScreenFit::Reason::AreaChanged;
    resize(fresh ? ScreenFit::openingSize(naturalWindowSize(), area)
                 : ScreenFit::windowSize(size(), area));
    // A window being dragged onto another screen stays under the pointer; one that nobody
    // placed yet is placed by the window manager, inside the free area.
    const bool placed = reason == ScreenFit::Reason::AreaChanged || testAttribute(Qt::WA_Moved);
    if (!dragged && placed) move(ScreenFit::placedInside(geometry(), area).topLeft());
    // The panels take their places for the size the window has now (and follow every resize
    // from here on).
    m_arrangement->fit();
}

void MainWindow::toggleMaximized() {
    const QRect area = screenArea();
    if (!m_maximized) {
        m_normalGeometry = geometry();
        setGeometry(area);
        m_maximized = true;
    } else {
        // Back to the size and place it had, as far as the free area (which may have changed
        // meanwhile) allows.
        const QRect normal(m_normalGeometry.topLeft(),
                           ScreenFit::windowSize(m_normalGeometry.size(), area));
        setGeometry(ScreenFit::placedInside(normal, area));
        m_maximized = false;
    }
}
