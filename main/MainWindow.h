#pragma once

#include "ActionFile.h"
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

class ComboBox;
class ContentFit;
class ControlView;
class ImagButton;
class JogController;
class KeyboardJog;
class NumberEdit;
class QAbstractButton;
class QAction;
class QComboBox;
class QLayout;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QSlider;
class QTableWidget;
class QTableWidgetItem;
class QThread;
class QTimer;
class QUndoStack;
class QWidget;
class RecoveryStore;
class ScreenWatcher;
class SwitchButton;
class ToastTip;

// The window's name for the whole-number reading of a typed text (blanks, a sign, digits).
inline std::optional<int> parseWholeNumber(const QString &text) {
    return WholeNumber::parse(text);
}

// The suction button's look: orange while off, deeper orange while suction is on.
QString suckButtonStyle(bool on);

inline const QString version = QStringLiteral("1.0.1");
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
    QString _translate(const char *key) const;

    static constexpr int kTickMs = 50;
    static constexpr int kSaveReminderTicks = 1000;

    // The arm: its port, position, transfers, online run, recording and mode.
    Arm &arm() const { return *m_arm; }
    // Holding a jog button or key, and the step size.
    JogController &jog() const { return *m_jog; }
    // The mode rule for a command: true, with the refusal's notice if it has one, when the
    // arm's mode does not allow it.
    bool refused(ArmModes::Command command);

    // ---- state (mainwindow.cpp) ----
    bool isMaximized = false;
    QVector<PortRecord> serialComList;
    bool isComUpdating = false;
    std::atomic<bool> running{true};
    QList<QPushButton *> stepBtns;

    int nozzleValue = 0;
    QVector<ActionInfo> actionsInfo;
    ToastTip *toolTip = nullptr;
    std::atomic<bool> needSave{false};
    int needSaveCnt = 0;
    // Ticks of unsaved changes before the reminder shows; tests shorten it.
    std::atomic<int> saveReminderTicks{kSaveReminderTicks};
    int suck = 0;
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
    QLabel *robotImg = nullptr;
    QLabel *axistImg = nullptr;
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
    QTableWidget *actionList = nullptr;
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
    // The arm dropped its port: it went away or vanished under a read.
    void handlePortLost();
    void writeComData(const QString &text);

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

    // ---- nozzle.cpp ----
    void nozzleValueChange(int value);
    void suckUpClick();
    void setSuckStatus(int value);
    void applySuckLook();

    // ---- teach.cpp ----
    void manualClick();
    void readAngleClick();
    void readAngleOver(const ArmPosition &position);

    // ---- record.cpp: recording a motion taught by hand ----
    ImagButton *recordBtn = nullptr;
    void recordClick();
    void stopRecording();
    void showRecordingLook(bool on);
    // Rows and the end carry the recording they belong to; those of an ended one are dropped.
    void recordedRow(const ArmPosition &position, int durationMs, int session);
    void handleRecordingEnded(int session, bool silent);

    // ---- tick.cpp ----
    void handleTimer(); // tick thread
    void saveTipStatus(bool show);

    // ---- actiontable.cpp ----
    // One row as the table holds it: the record and the six cell texts (as typed or read).
    struct TableRow {
        ActionInfo action;
        ActionFile::Row cells;
    };
    // The whole group: every row, the row with the marker (-1: none) and the file path shown.
    struct TableState {
        QVector<TableRow> rows;
        int markedRow = -1;
        QString path;
    };
    void setSelectCurrentRow(int row);
    void updateIndexs();
    void updateTotalDuration();
    void updateActionsInfo();
    // The table read out; nullopt (and an error notice) when a cell is not a whole number.
    std::optional<QVector<ActionInfo>> generateActionsJson();
    // One row read out; nullopt, with a notice naming the row, when a cell is not a number.
    std::optional<ActionInfo> readRow(int row);
    void clearAction();
    // The whole number in a cell, or nullopt when the cell is empty or holds anything else.
    std::optional<int> cellNumber(int row, int column) const;
    // Writes cells 2 to 7 of a row (duration, x, y, z, nozzle, suck) as centred texts.
    void fillRow(int row, const ActionFile::Row &cells);
    void setIndexCell(int row);
    // The row that shows the marker, -1 when none does.
    int markedRow() const;
    // What the undo commands change: a row and its record always together. Numbering, the
    // marker and the total are the caller's.
    TableRow tableRow(int row) const;
    void insertTableRow(int row, const TableRow &content);
    void removeTableRow(int row);
    void setTableRow(int row, const TableRow &content);
    TableState tableState() const;
    void setTableState(const TableState &state); // also numbers, marks and totals
    // The record a row's cells stand for, as reading the table makes it.
    static ActionInfo recordOf(const ActionFile::Row &cells);

    // ---- actionedit.cpp ----
    void addAction();
    void insertAction();
    void updateAction();
    void deleteAction();
    void actionSelect(QTableWidgetItem *item);
    // What a new or updated row takes: the record and the cell texts (the duration exactly as
    // typed). nullopt, with a notice, when the duration field holds no whole number.
    std::optional<TableRow> actionFromControls();
    void appendActionRow(const TableRow &row);
    // A click on a row's marker: the arm, the nozzle and the suction go to that row.
    void moveArmToRow(int row);

    // ---- actionfile.cpp ----
    // Returns false (and shows why) when the text is not a usable action file. path is what
    // filePathLabel shows once the rows are in.
    bool openActionFileUpdate(const QByteArray &fileStr, bool intergrate,
                              const QString &path = QString());
    void openFile(bool intergrate); // open or append, after the file dialog
    // Opens or appends the file at path; false (with a notice) when it was not read.
    bool openPath(const QString &path, bool intergrate);
    // The save path after the online-run check: true once the file is written.
    bool saveToFile();
    void openFileClick();
    void integFileClick();
    void saveFileClick();

    // ---- undo.cpp: undo and redo of every change to the action group ----
    // Its clean state is the last save or open; needSave mirrors "not clean" for the tick.
    QUndoStack *undoStack = nullptr;
    QAction *undoAction = nullptr; // Ctrl+Z, and in the table's context menu
    QAction *redoAction = nullptr; // Ctrl+Shift+Z and Ctrl+Y
    QMenu *tableMenu = nullptr;
    void initUndo();
    void undoClick();
    void redoClick();
    void showTableMenu(const QPoint &pos);
    void relabelUndoActions();
    void cellEdited(int row, int column, const QString &text);

    // ---- keepwork.cpp: the unsaved state, the question before discarding it, autosave and
    // recovery ----
    static constexpr int kAutosaveDelayMs = 1000;
    QTimer *autosaveTimer = nullptr; // gathers the changes of about a second into one write
    void initRecovery();
    void unsavedStateChanged(); // follows the undo stack
    // True when nothing unsaved would be lost: there was none, it was saved, or the user chose
    // to discard it.
    bool mayDiscardChanges();
    void autosave();
    Recovery::Snapshot recoverySnapshot() const;
    // At start: offers back, one by one, tables left by runs that did not end cleanly, until
    // one is restored. A preset answer stands in for the user's (a test hook of main.cpp).
    void offerRecovery(std::optional<Dialogs::RecoveryAnswer> presetAnswer = std::nullopt);
    void restoreTable(const Recovery::Snapshot &snapshot);
    // A clean end: nothing is left to recover.
    void endRecovery();
    // Tests keep their recovery files in a folder of their own; call before any change.
    void setRecoveryFolder(const QString &folder);
    RecoveryStore &recovery() const { return *m_recovery; }

    // ---- storedgroups.cpp ----
    void downloadClick();
    // A failed download says what it left on the controller.
    void downloadStatusShow(bool status,
                            TransferResult::Failure failure = TransferResult::Failure::Other);
    void eraseSingle();
    void eraseAll();
    void eraseFinished(bool all, bool ok);
    void runAction();
    void stopRunAction();

    // ---- runonline.cpp ----
    void runOnlineClick();
    void runonlineSetIndex(int index);
    // The notices of the progress loop carry the run they belong to; those of a run that has
    // been stopped, or of an earlier run, are dropped.
    void runonlineRowStarted(int row, int run);
    void handleRunonlineOver(int run);
    // The upload of a run failed: the failure is shown; a run still current has ended.
    void runonlineUploadFailed(TransferResult::Failure failure, bool current);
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
    // The free area the window fits: the last one it was fitted to, else its screen's.
    QRect screenArea() const;

    // Ends the tick and the worker; true when both ended within timeoutMs.
    bool stopBackgroundThreads(int timeoutMs);

signals:
    void saveTipStatusSignal(bool show);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void initVaries();
    void initSingals();
    // The controls that follow the arm's mode.
    void modeChanged(ArmModes::Mode mode);
    // Tells the tick and the arm's worker to end: every wait of theirs returns at once.
    void requestStop();

    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<RecoveryStore> m_recovery;
    StopSignal m_stop;
    std::optional<QPoint> _startPos;
    QRect m_screenArea;     // the last area fitted to
    QRect m_normalGeometry; // where the maximised window goes back to

    Arm *m_arm = nullptr;
    JogController *m_jog = nullptr;
    bool m_recordingShown = false;

    std::unique_ptr<QThread> timer; // the save reminder's tick
    bool m_askingToClose = false;

    // Receives the undo stack's notices and the cells edited in place. Members are destroyed
    // before the base class deletes its children; this one, declared last, goes first, so the
    // stack, deleted as a child, cannot report its own clearing, nor a cell editor committing
    // as the window closes its last edit, to a window that is mostly gone.
    QObject m_undoReceiver;
};
