#pragma once

// A window with its dialogs answered by FakeDialogs and its printed lines captured, for the
// widget and end-to-end tests. Header-only: only tests that link the window include it.
#include "Console.h"
#include "FakeDialogs.h"
#include "LanguageTool.h"
#include "MainWindow.h"
#include "ToastTip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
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

// A left click in the middle of a button, as a person gives it.
inline void click(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

struct WindowHarness {
    FakeDialogs::Script dialogs;
    PrintedLines printed;
    QTemporaryDir recoveryDir; // the window's recovery files, away from the user's own
    std::unique_ptr<MainWindow> window;

    explicit WindowHarness(const QString &recoveryFolder = QString()) {
        window = std::make_unique<MainWindow>();
        window->setDialogs(std::make_unique<FakeDialogs>(dialogs));
        window->setRecoveryFolder(recoveryFolder.isEmpty() ? recoveryDir.path() : recoveryFolder);
    }

    QString text(const char *key) const { return window->_translate(key); }
    bool noticeShows(const QString &text) const {
        return window->toolTip->isShow && window->toolTip->tipLabel->text() == text;
    }
};
