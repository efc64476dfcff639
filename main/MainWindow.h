#pragma once

#include "ActionFile.h"
#include "ActionGroup.h"
#include "ActionInfo.h"
#include "Arm.h"
#include "ArmModes.h"
#include "Dialogs.h"
#include "FileTransfer.h"
#include "PortEnumerator.h"
#include "Recovery.h"
#include "Replies.h"
#include "ScreenFit.h"
#include "StopSignal.h"
#include "WholeNumber.h"

#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPoint>
#include <QString>
#include <QVector>
#include <atomic>
#include <memory>
#include <optional>

class ActionDocument;
class ComboBox;
class ContentFit;
class ControlView;
class DemoArm;
class ImagButton;
class JogController;
class KeyboardJog;
class NumberEdit;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QComboBox;
class QLayout;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QModelIndex;
class QSlider;
class QTableView;
class QThread;
class QUndoStack;
class QWidget;
class RecordingController;
class RecoveryStore;
class ScreenWatcher;
class SettingsController;
class SwitchButton;
class ToastTip;
class ToolkitLanguage;
class TransferPanel;
class WorkspaceView;
class QToolButton;

// The suction button's look: orange while off, deeper orange while suction is on.
QString suckButtonStyle(bool on);

inline const QString tempPath = QStringLiteral("temp");

// The one window. It owns the arm object (the serial link, its worker and the arm's state),
// the jog controller and the action table. Handlers are spread over one file per area.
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
    Dialogs &dialogs() const { return *m_dialogs; }

    // Current language code, "cn" or "en"; read and written whole from any thread.
    QString language() const { return QString::fromLatin1(lan.load()); }
    // The text of key in the current language (empty when missing).
    QString translated(const char *key) const;

    // The arm: its port, position, transfers, online run, recording and mode.
    Arm &arm() const { return *m_arm; }
    // Holding a jog button or key, and the step size.
    JogController &jog() const { return *m_jog; }
    // The group being edited, its undo stack and its unsaved state.
    ActionDocument &document() const { return *m_document; }
    ActionGroup &group() const;
    // The notice that shows briefly over the window.
    ToastTip &notice() const { return *toolTip; }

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

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The screenshot tool stages the states it renders through the handlers.
    friend class ScreenshotScenes;

    // The mode rule for a command: true, with the refusal's notice if it has one, when the
    // arm's mode does not allow it.
    bool refused(ArmModes::Command command);

    // ---- state (mainwindow.cpp) ----
    bool m_maximized = false;
    QVector<PortRecord> serialComList;
    bool isComUpdating = false;
    QList<QPushButton *> stepBtns;

    ToastTip *toolTip = nullptr;
    std::atomic<const char *> lan{"en"};

    // ---- controls (layout.cpp); each carries its field name as objectName ----
    QWidget *centralwidget = nullptr;
    QWidget *titleWidget = nullptr;
    QPushButton *logoBtn = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *minimizeBtn = nullptr;
    QPushButton *maxsizeBtn = nullptr;
    QPushButton *closeBtn = nullptr;
    QScrollArea *contentArea = nullptr; // everything below the title bar
    QComboBox *lanCombox = nullptr;
    ComboBox *comCombox = nullptr;
    QLabel *connectImg = nullptr;
    QWidget *controlWidget = nullptr;
    QLabel *controlLabel = nullptr;
    ControlView *controlView = nullptr;
    QPushButton *zAddBtn = nullptr;
    QPushButton *zMinusBtn = nullptr;
    QLabel *stepLabel = nullptr;
    QLabel *valueLabel = nullptr;
    QLabel *xValueLabel = nullptr;
    QLabel *yValueLabel = nullptr;
    QLabel *zValueLabel = nullptr;
    QLabel *xyzSetStatusLabel = nullptr;
    QWidget *nozzleWidget = nullptr;
    QLabel *nozzleLabel = nullptr;
    QWidget *sliderWidget = nullptr;
    QLabel *sliderValueLabel = nullptr;
    QLabel *leftLabel = nullptr;
    QSlider *nozzleSlider = nullptr;
    QLabel *rightLabel = nullptr;
    QPushButton *suckUpBtn = nullptr;
    QTableView *actionList = nullptr; // a view of the document's group
    QWidget *actionWiget = nullptr;
    ImagButton *manualBtn = nullptr;
    ImagButton *readAngleBtn = nullptr;
    QLabel *actionTimeLabel = nullptr;
    NumberEdit *actionTimeEdit = nullptr;
    QLabel *totalTimeLabel1 = nullptr;
    QWidget *totalTimeWidget = nullptr;
    QLabel *totalTimeLabel = nullptr;
    ImagButton *addActionBtn = nullptr;
    ImagButton *deleteActionBtn = nullptr;
    ImagButton *updateActionBtn = nullptr;
    ImagButton *insertActionBtn = nullptr;
    QWidget *filePathWidget = nullptr;
    QLabel *filePathLabel = nullptr;
    QWidget *saveTipWidget = nullptr;
    QLabel *saveTipLabel = nullptr;
    QPropertyAnimation *saveTipAnimation = nullptr;
    QWidget *runOnlineWidget = nullptr;
    QLabel *runOnlineLabel = nullptr;
    QLabel *loopLabel = nullptr;
    SwitchButton *loopSwitch = nullptr;
    QPushButton *runOnlineBtn = nullptr;
    QWidget *actionFileWidget = nullptr;
    ImagButton *openFileBtn = nullptr;
    ImagButton *saveFileBtn = nullptr;
    ImagButton *integFileBtn = nullptr;
    QWidget *downloadWidget = nullptr;
    QLabel *actionLabel = nullptr;
    QComboBox *actionCombox = nullptr;
    ImagButton *downloadBtn = nullptr;
    ImagButton *eraseSingleBtn = nullptr;
    ImagButton *eraseAllBtn = nullptr;
    ImagButton *runBtn = nullptr;
    ImagButton *stopBtn = nullptr;

    // ---- link.cpp: port selection and loss ----
    void showSerialPort();
    void comPortChange(int index);
    void connectStatusImgShow(bool connect);
    // The arm dropped its port: it went away or vanished under a read, ending the work named.
    // A recording that ended with it is told; its rows stay.
    void handlePortLost(ArmWork ended);
    // The port just opened has no arm answering on it; the arm closed it again.
    void handleNoArmAnswers();
    void showOpenPort();

    // ---- jog.cpp ----
    void handleControl(int index);
    void handleControlPressed(int index);
    void handleControlReleased(int index);
    void stepChoose(int position); // position of the clicked button in the row, from 0
    void homeReached(const ArmPosition &position, bool read);
    void showXYZValueSetStatus(bool status, const QString &msg);
    void showPositionLabels(int x, int y, int z);
    // The keyboard's jog keys, on the same press, release and click path as the buttons.
    KeyboardJog *keyboardJog = nullptr;
    void initKeyboardJog();
    QAbstractButton *jogButton(int index) const; // the pad's and the Z buttons, by jog index
    void keyJogPressed(int index);
    void keyJogReleased(int index);
    // Ends a hold of a button or a key as its release would.
    void endHold();

    // ---- nozzle.cpp ----
    void nozzleValueChange(int value);
    // The angle the arm's nozzle was set to, on the slider and its label.
    void showNozzleAngle(int degrees);
    void suckUpClick();
    void applySuckLook();

    // ---- teach.cpp ----
    void manualClick();
    void readAngleClick();
    void readAngleOver(const ArmPosition &position);
    // Teach mode shows on its button, with a note, until the next motion ends it.
    void showTeachingLook(bool on);

    // ---- recording a motion taught by hand (RecordingController) ----
    ImagButton *recordBtn = nullptr;
    RecordingController *m_recording = nullptr;
    void createRecording();

    // ---- keepwork.cpp ----
    void saveTipStatus(bool show); // the reminder to save, as the document asks
    // The autosave failed (error says why; told once) or, error empty, works again.
    void showAutosaveProblem(const QString &error);

    // ---- actiontable.cpp: the table as a view of the document's action group ----
    // Moves the marker to row and selects it; a row outside the group only clears the marker.
    void setSelectCurrentRow(int row);
    void updateTotalDuration();
    void showFilePath(const QString &path);
    // The group read out for a save or an upload.
    std::optional<QVector<ActionInfo>> readOutGroup();
    // The whole number in a cell, or nullopt when the cell holds none (the marker column).
    std::optional<int> cellNumber(int row, int column) const;
    int currentRow() const; // the table's current row, -1 when there is none

    // ---- actionedit.cpp ----
    void addAction();
    void insertAction();
    void updateAction();
    void deleteAction();
    void actionSelect(const QModelIndex &index);
    // What a new or updated row takes: the position, the nozzle and the time (shown as typed).
    // nullopt, with a notice, when the duration field holds no whole number.
    std::optional<ActionRow> actionFromControls();
    // A click on a row's marker: the arm, the nozzle and the suction go to that row.
    void moveArmToRow(int row);
    // The one place that says whether the group may be changed now: never during a recording
    // (with its notice), and only by adding during an online run (silently).
    enum class TableEdit { Add, Change };
    bool refusesTableEdit(TableEdit edit = TableEdit::Change);

    // ---- actionfile.cpp ----
    // Returns false (and shows why) when the text is not a usable action file. path is what
    // filePathLabel shows once the rows are in.
    bool openActionFileUpdate(const QByteArray &fileStr, bool append,
                              const QString &path = QString());
    void openFile(bool append); // open or append, after the file dialog
    // The save path after the online-run check: true once the file is written. It writes to the
    // file the table is in; askName (Save As), or a table in no file, asks for a name first.
    bool saveToFile(bool askName = false);
    void openFileClick();
    void integFileClick();
    void saveFileClick();

    // ---- undo.cpp: undo and redo of every change to the action group ----
    QAction *undoAction = nullptr; // Ctrl+Z, and in the table's context menu
    QAction *redoAction = nullptr; // Ctrl+Shift+Z and Ctrl+Y
    QMenu *tableMenu = nullptr;
    void initUndo();
    void undoClick();
    void redoClick();
    void showTableMenu(const QPoint &pos);
    void relabelUndoActions();
    // A cell typed over in place: refused, with a notice saying why, when the column does
    // not take the text; the cell then keeps its value.
    void cellEdited(int row, int column, const QString &text);

    // ---- keepwork.cpp: the question before discarding unsaved changes, and offering back
    // a recovery file ----
    // True when nothing unsaved would be lost: there was none, it was saved, or the user chose
    // to discard it.
    bool mayDiscardChanges();

    // ---- storedgroups.cpp ----
    void downloadClick();
    // A download's end says what the controller holds under the group number now.
    void downloadStatusShow(const TransferResult &result, const QString &group);
    void eraseSingle();
    void eraseAll();
    // fileName: the file erased; empty for all.
    void eraseFinished(const TransferResult &result, const QString &fileName);
    void runAction();
    void stopRunAction();

    // ---- runonline.cpp ----
    void runOnlineClick();
    void runonlineSetIndex(int index);
    // The notices of the progress loop carry the run they belong to; those of a run that has
    // been stopped, or of an earlier run, are dropped.
    void runonlineRowStarted(int row, int run);
    void handleRunonlineOver(int run);
    // The upload of a run failed or was cancelled: the run has ended before it began.
    void runonlineUploadFailed(const TransferResult &result);
    void loopChange(bool state);
    void showRunOnlinePicture(bool running);

    // ---- language.cpp ----
    void languageChange(int index);
    void changeLanguage();
    void setLanguageCode(bool chinese);
    // The pad's, the Z buttons' and the step buttons' tooltips name their keys.
    void relabelKeyTips();

    // ---- layout.cpp ----
    void initWindow();
    // Each builder creates its controls under parent, their final owner (see LayoutKit.h).
    QWidget *buildTitleBar(QWidget *parent);
    QLayout *buildLeftColumn(QWidget *parent);
    QWidget *buildJogPanel(QWidget *parent);
    QWidget *buildNozzlePanel(QWidget *parent);
    QLayout *buildRightColumn(QWidget *parent);
    QWidget *buildActionTable(QWidget *parent);
    QWidget *buildEditingPanel(QWidget *parent);
    QWidget *buildFilePathRow(QWidget *parent);
    QWidget *buildRunOnlinePanel(QWidget *parent);
    QWidget *buildFilePanel(QWidget *parent);
    QWidget *buildStoredGroupPanel(QWidget *parent);
    // The workspace view where the arm's picture was, with the toggle that brings it back on
    // a screen too low for it (workspace.cpp).
    QWidget *buildWorkspaceView(QWidget *parent);
    QWidget *buildWorkspaceToggle(QWidget *parent);
    void wireWorkspaceView();
    void relabelWorkspace();
    // Under the download and run buttons: progress and Cancel of long work.
    QWidget *buildTransferPanel(QWidget *parent);
    // The right column on a screen too low for it as built: Record Motion beside the other
    // teach buttons, the total in one line with the file's path and the save reminder, and
    // (through the content fit) lower panels, so the table keeps rows enough to work with.
    void arrangeForShortRoom(bool isShort);
    // How far the save reminder slides: across its slot, whatever that is while short.
    void setSaveTipTravel();
    void maxsizeChange();
    void gotoWebsite();

    // ---- screenfit.cpp: the window on screens smaller than it was drawn for ----
    ContentFit *contentFit = nullptr;
    ScreenWatcher *screenWatcher = nullptr;
    // Sizes the window for a screen's free area: its natural size at most, and the maximised
    // window exactly the area. An invalid area sets no limit.
    void fitToArea(const QRect &area, ScreenFit::Reason reason);
    // The window with everything at the size it was built with.
    QSize naturalWindowSize();

    // ---- remember.cpp: what the window keeps between runs, the file it is showing, the
    // recent files, help and the demo arm ----
    // Reads the settings once: language, step, window place, last port.
    void initRemembered();
    // A settings file that cannot be read or written is told once, as a notice.
    void tellSettingsProblem();
    // A file was opened or saved: its folder and the recent files remember it.
    void rememberFile(const QString &path);
    void fillRecentMenu();
    // Opens a recent file; one that is gone leaves the list with a notice.
    void openRecent(const QString &path);
    // The title bar: the file's name, with an asterisk while there are unsaved changes.
    void updateTitle();
    void saveAsClick();
    void showHelp();
    // The port last used, selected (not opened) when it is present, with a notice.
    void pickLastPort();
    void startDemoArm();
    void demoArmReady(const QString &location);
    // Opening a port failed: why, and for a port the user may not use, how to get access.
    void showOpenError(const QString &error, bool permissionDenied);

    void createArmAndNotice();
    void wireArm();
    // The controls that follow the arm's mode.
    void modeChanged(ArmModes::Mode mode);
    // Tells the arm's worker to end: every wait of its returns at once.
    void requestStop();

    std::unique_ptr<Dialogs> m_dialogs;
    // Made before the controls, which show it; it outlives the receiver below.
    std::unique_ptr<ActionDocument> m_document;
    StopSignal m_stop;
    std::optional<QPoint> _startPos;
    QRect m_screenArea;     // the last area fitted to
    QRect m_normalGeometry; // where the maximised window goes back to

    Arm *m_arm = nullptr;
    JogController *m_jog = nullptr;

    bool m_askingToClose = false;
    // Work a close would cut short: asks whether to stop it. True when the window may close
    // now; false when it stays, or closes once the stopped transfer has cleaned up.
    bool mayStopWorkToClose();

    // What arrangeForShortRoom() moves (layout_actions.cpp).
    QGridLayout *m_editGrid = nullptr;
    QWidget *m_durationBox = nullptr;
    QHBoxLayout *m_totalLayout = nullptr;
    QBoxLayout *m_pathLayout = nullptr;

    WorkspaceView *m_workspaceView = nullptr;
    QToolButton *m_workspaceToggle = nullptr;
    TransferPanel *m_transferPanel = nullptr;

    std::unique_ptr<SettingsController> m_settings; // made once the controls are built
    std::unique_ptr<ToolkitLanguage> m_toolkitLanguage;
    DemoArm *m_demo = nullptr;
    QMenu *m_recentMenu = nullptr;

    // Receives the document's notices and the cells edited in place. Members are destroyed
    // before the base class deletes its children; this one, declared last, goes first, so the
    // stack, deleted as a child, cannot report its own clearing, nor a cell editor committing
    // as the window closes its last edit, to a window that is mostly gone.
    QObject m_undoReceiver;
};
