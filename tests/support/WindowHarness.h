#pragma once

// A window with its dialogs answered by FakeDialogs and its printed lines captured, for the
// widget and end-to-end tests. Header-only: only tests that link the window include it.
#include "ActionDocument.h"
#include "Arm.h"
#include "ComboBox.h"
#include "Console.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "Controls.h"
#include "FakeDialogs.h"
#include "ImagButton.h"
#include "JogController.h"
#include "Language.h"
#include "LanguageTool.h"
#include "MainWindow.h"
#include "NumberEdit.h"
#include "PtyPair.h"
#include "SwitchButton.h"
#include "TableText.h"
#include "ToastTip.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Everything the program prints, kept for assertions; "command:" lines are the statements.
class PrintedLines final {
public:
    PrintedLines() {
        Console::setSink([this](const QString &line) {
            QMutexLocker lock(&m_mutex);
            m_lines.append(line);
        });
    }
    ~PrintedLines() { Console::setSink(nullptr); }
    Q_DISABLE_COPY_MOVE(PrintedLines)

    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList statements() const {
        QStringList result;
        for (const QString &line : lines())
            if (line.startsWith(QLatin1String("command:"))) result.append(line.mid(8));
        return result;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Makes a cell of the action table current, as a click on it does; -1 leaves none current.
inline void setCurrentCell(QTableView *table, int row, int column) {
    table->setCurrentIndex(table->model()->index(row, column));
}

// The table's current row, -1 when there is none.
inline int currentRow(const MainWindow &w) {
    return control<QTableView>(w, "actionList")->currentIndex().row();
}

// A click on a cell of the table: it becomes current, and the view reports the click.
inline void clickCell(const MainWindow &w, const QModelIndex &index) {
    auto *table = control<QTableView>(w, "actionList");
    table->setCurrentIndex(index);
    emit table->clicked(index);
}

// Types text over a cell in place: the editor opens, takes the text whole (past what the
// editor lets through key by key, so the table's own check is what is tried) and is committed
// and closed as Enter does.
inline bool typeInCell(const MainWindow &w, int row, int column, const QString &text) {
    auto *table = control<QTableView>(w, "actionList");
    const QModelIndex index = table->model()->index(row, column);
    table->edit(index);
    // The cell's own editor: one closed before may linger until its deferred deletion.
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(index));
    if (!editor) return false;
    editor->setText(text);
    QAbstractItemDelegate *delegate = table->itemDelegate(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

// A left click in the middle of a button, as a person gives it.
inline void click(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Presses the port selector (which refills it) and picks the entry with this text, as a person
// does; false when no entry has that text.
inline bool pickInSelector(MainWindow &w, const QString &entry) {
    ComboBox *box = control<ComboBox>(w, "comCombox");
    QTest::mousePress(box, Qt::LeftButton);
    const int index = box->findText(entry);
    QTest::mouseRelease(box, Qt::LeftButton);
    box->hidePopup();
    if (index < 0) return false;
    box->setCurrentIndex(index);
    return true;
}

// The arm's mode, as the tests ask it: an online run (its file typed, or playing), a recording,
// a transfer under way.
inline bool runsOnline(const Arm &arm) {
    return arm.mode() == ArmModes::Mode::OnlineRun || arm.mode() == ArmModes::Mode::RunUpload;
}
inline bool isRecording(const Arm &arm) {
    return arm.mode() == ArmModes::Mode::Recording;
}
inline bool transferring(const Arm &arm) {
    return arm.transfer() != nullptr;
}

// The nozzle as a row's marker click leaves it while no port is open: new rows take it.
inline void setNozzle(MainWindow &w, int angle, bool suction) {
    const ArmPosition at = w.arm().motion().working();
    w.arm().motion().moveToRow({1000, at.x, at.y, at.z, angle, suction ? 1 : 0});
}

// The window's arm held in an online run, whatever the test does meanwhile: a port nobody
// answers on, and the worker held, so neither the port's first read nor the run's upload ever
// runs. Its end closes the port and lets the worker go.
class HeldOnlineRun final {
public:
    explicit HeldOnlineRun(MainWindow &w) : m_w(w) {
        w.arm().worker().hold();
        m_started = m_device.isValid() && w.arm().open(m_device.slavePath(), QString()).isEmpty() &&
                    w.arm().onlineRun().start({{1000, 150, -160, 100, 0, 0}}) != 0;
    }
    ~HeldOnlineRun() { end(); }
    Q_DISABLE_COPY_MOVE(HeldOnlineRun)

    bool started() const { return m_started; }
    void end() {
        if (!m_started) return;
        m_started = false;
        m_w.arm().close();
        m_w.arm().worker().release();
    }

private:
    MainWindow &m_w;
    PtyPair m_device;
    bool m_started = false;
};

// Whether the connection picture beside the selector is resources/<name>.
inline bool connectionShows(const MainWindow &w, const char *name) {
    const QPixmap shown = control<QLabel>(w, "connectImg")->pixmap(Qt::ReturnByValue);
    return !shown.isNull() &&
           shown.toImage() == QPixmap(QStringLiteral("resources/") + QLatin1String(name)).toImage();
}

struct WindowHarness {
    FakeDialogs::Script dialogs;
    PrintedLines printed;
    QTemporaryDir recoveryDir; // the window's recovery files, away from the user's own
    QTemporaryDir settingsDir; // its settings, likewise
    std::unique_ptr<MainWindow> window;

    // settingsFolder: where the window keeps its settings; a second window given the same
    // folder is the program started again.
    explicit WindowHarness(const QString &recoveryFolder = QString(),
                           const QString &settingsFolder = QString()) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           settingsFolder.isEmpty() ? settingsDir.path() : settingsFolder);
        window = std::make_unique<MainWindow>();
        window->setDialogs(std::make_unique<FakeDialogs>(dialogs));
        window->setRecoveryFolder(recoveryFolder.isEmpty() ? recoveryDir.path() : recoveryFolder);
    }

    // Closing ends the program at once, also during an upload or an online run: destroying
    // the window, which ends the arm's worker and the tick, takes less than this.
    static constexpr qint64 kEndsAtOnceMs = 1000;

    // Destroys the window and returns how many milliseconds that took.
    qint64 destroyWindow() {
        QElapsedTimer clock;
        clock.start();
        window.reset();
        return clock.elapsed();
    }

    QString text(const char *key) const { return window->language().text(key); }
    bool noticeShows(const QString &text) const {
        return window->notice().isShow && window->notice().tipLabel->text() == text;
    }
};

// Fails the calling test unless destroying the harness's window ends within a second.
#define VERIFY_WINDOW_ENDS_AT_ONCE(harness)                                                        \
    do {                                                                                           \
        const qint64 tookMs = (harness).destroyWindow();                                           \
        QVERIFY2(tookMs < WindowHarness::kEndsAtOnceMs,                                            \
                 qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));                            \
    } while (false)
