#pragma once

// A window with its dialogs answered by FakeDialogs and its printed lines captured, for the
// widget and end-to-end tests. Header-only: only tests that link the window include it.
#include "ActionDocument.h"
#include "ComboBox.h"
#include "Console.h"
#include "FakeDialogs.h"
#include "JogController.h"
#include "LanguageTool.h"
#include "MainWindow.h"
#include "TableText.h"
#include "ToastTip.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QSettings>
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

// A left click in the middle of a button, as a person gives it.
inline void click(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Presses the port selector (which refills it) and picks the entry with this text, as a person
// does; false when no entry has that text.
inline bool pickInSelector(MainWindow &w, const QString &entry) {
    ComboBox *box = w.comCombox;
    QTest::mousePress(box, Qt::LeftButton);
    const int index = box->findText(entry);
    QTest::mouseRelease(box, Qt::LeftButton);
    box->hidePopup();
    if (index < 0) return false;
    box->setCurrentIndex(index);
    return true;
}

// Whether the connection picture beside the selector is resources/<name>.
inline bool connectionShows(const MainWindow &w, const char *name) {
    const QPixmap shown = w.connectImg->pixmap(Qt::ReturnByValue);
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

    QString text(const char *key) const { return window->_translate(key); }
    bool noticeShows(const QString &text) const {
        return window->toolTip->isShow && window->toolTip->tipLabel->text() == text;
    }
};

// Fails the calling test unless destroying the harness's window ends within a second.
#define VERIFY_WINDOW_ENDS_AT_ONCE(harness)                                                        \
    do {                                                                                           \
        const qint64 tookMs = (harness).destroyWindow();                                           \
        QVERIFY2(tookMs < WindowHarness::kEndsAtOnceMs,                                            \
                 qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));                            \
    } while (false)
