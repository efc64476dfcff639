/*
 * Drives MainWindow from standard input for end-to-end tests. The constructor gives the window
 * PresetDialogs, which print each box and take their answers from environment variables. It also
 * prints each arm mode change and watches standard input with a socket notifier. readCommands
 * collects bytes into whole lines and passes each non-blank line to run. run splits the line into
 * a verb and its argument and acts on child widgets found by object name. Everything goes out
 * through Console::printLine, so the test can read its results line by line.
 */
#include "TestDrive.h"

#include "Arm.h"
#include "ComboBox.h"
#include "Console.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "ToastTip.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

// The answers a person would give, read from the environment; every box is printed instead of
// shown, so nothing modal ever waits for a click that cannot come.
class PresetDialogs final : public Dialogs {
public:
    void information(QWidget *, const QString &title, const QString &text) override {
        Console::printLine(QStringLiteral("information: %1: %2").arg(title, text));
    }
    bool question(QWidget *, const QString &title, const QString &text) override {
        Console::printLine(QStringLiteral("question: %1: %2").arg(title, text));
        // Only the exact text "yes" answers yes; an unset variable or any other value answers no.
        return qEnvironmentVariable("KESTRO_TEST_QUESTION") == QLatin1String("yes");
    }
    // An empty name is what a cancelled dialog gives, so opening and saving by dialog never go
    // ahead.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override {
        return QString();
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         const QString &) override {
        return QString();
    }
    void openUrl(const QUrl &) override {}
    UnsavedAnswer askUnsaved(QWidget *, const Question &question) override {
        Console::printLine(QStringLiteral("unsaved: %1").arg(question.text));
        const QString answer = qEnvironmentVariable("KESTRO_TEST_UNSAVED");
        if (answer == QLatin1String("save")) return UnsavedAnswer::Save;
        if (answer == QLatin1String("discard")) return UnsavedAnswer::Discard;
        // An unset or unknown value cancels.
        return UnsavedAnswer::Cancel;
    }
    RecoveryAnswer askRecovery(QWidget *, const Question &) override {
        // Recovery is always accepted without being printed.
        return RecoveryAnswer::Restore;
    }
};

} // namespace

bool TestDrive::requested() {
    return qEnvironmentVariableIsSet("KESTRO_TEST_DRIVE");
}

TestDrive::TestDrive(MainWindow &window) : QObject(&window), m_window(window) {
    // From here on every box the window asks for goes to these preset answers.
    window.setDialogs(std::make_unique<PresetDialogs>());
    connect(&window.arm(), &Arm::modeChanged, this, [](ArmModes::Mode mode) {
        // The mode is printed as its integer value.
        Console::printLine(QStringLiteral("mode: %1").arg(int(mode)));
    });
    // The notifier fires whenever standard input has data to read; its parent is this object.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &TestDrive::readCommands);
}

void TestDrive::readCommands() {
    char buffer[512];
    // One read brings at most 512 bytes, which may hold part of a line or several lines.
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is end of input and a negative count is an error. Either way the notifier is switched
    // off so it does not keep firing.
    if (got <= 0) { // the test went away: nothing more will come
        m_input->setEnabled(false);
        return;
    }
    // For example, if a read brings "click a\npi", then "click a" runs and "pi" waits in m_pending
    // for the rest of its line.
    m_pending.append(buffer, int(got));
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        // trimmed drops a trailing carriage return and surrounding blanks.
        const QString command = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!command.isEmpty()) run(command);
    }
}

void TestDrive::run(const QString &command) {
    // The verb is the text before the first space, and the argument is everything after it. So
    // "grab my shot.png" saves to "my shot.png".
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    const QString argument = command.section(QLatin1Char(' '), 1);
    Console::printLine(QStringLiteral("drive: %1").arg(command));
    if (verb == QLatin1String("pick")) {
        // As a person picks it: the press fills the list, then the entry is chosen.
        auto *box = m_window.findChild<ComboBox *>(QStringLiteral("comCombox"));
        emit box->clicked();
        // findText gives -1 for a port not in the list, which leaves nothing selected.
        box->setCurrentIndex(box->findText(argument));
    } else if (verb == QLatin1String("click")) {
        // A name that matches no button does nothing beyond the echoed drive line.
        if (auto *button = m_window.findChild<QAbstractButton *>(argument)) button->click();
    } else if (verb == QLatin1String("close")) {
        m_window.findChild<QAbstractButton *>(QStringLiteral("closeBtn"))->click();
    } else if (verb == QLatin1String("grab")) {
        // The window as drawn, its notice on top where one shows.
        QPixmap picture = m_window.grab();
        ToastTip &notice = m_window.notice();
        if (notice.isVisible()) {
            QPainter painter(&picture);
            // The notice's global position is mapped into window coordinates, so it is painted
            // where it shows on screen.
            painter.drawPixmap(m_window.mapFromGlobal(notice.pos()), notice.grab());
        }
        // QPixmap::save picks the format from the file's suffix.
        Console::printLine(QStringLiteral("grabbed %1: %2")
                               .arg(argument, picture.save(argument) ? QStringLiteral("ok")
                                                                     : QStringLiteral("failed")));
    }
}
