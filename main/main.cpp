#include "CommandLine.h"
#include "MainWindow.h"
#include "ProgramStart.h"
#include "TestDrive.h"

#include <QApplication>
#include <cstdio>

namespace {
// Test hooks, for end-to-end tests that drive the real program (see README): the answer to the
// recovery question at start ("restore" or "discard"), an action file appended once the
// window is up, as the append button does, and commands on standard input (TestDrive). Unset,
// the program behaves as ever.
std::optional<Dialogs::RecoveryAnswer> presetRecoveryAnswer() {
    const QByteArray answer = qgetenv("KESTRO_TEST_RECOVERY");
    if (answer == "restore") return Dialogs::RecoveryAnswer::Restore;
    if (answer == "discard") return Dialogs::RecoveryAnswer::Discard;
    return std::nullopt;
}
} // namespace

int main(int argc, char *argv[]) {
    // Before anything that needs a display, so that a terminal without one gets its answer.
    if (const std::optional<int> answered = ProgramStart::answerAtOnce(argc, argv))
        return *answered;
    ProgramStart start;
    QApplication app(argc, argv);
    start.applicationCreated();
    // Qt has taken out the options it knows; what is left is ours.
    const CommandLine command = CommandLine::parse(app.arguments(), CommandLine::startFolder());
    if (command.request() == CommandLine::Request::Mistake) {
        start.finish();
        return ProgramStart::tellMistake(command);
    }
    int exitCode = 0;
    {
        MainWindow window;
        // The program ends with its window, also when a notice that arrived during the close
        // is still on screen.
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        if (TestDrive::requested()) new TestDrive(window);
        window.show();
        window.offerRecovery(presetRecoveryAnswer());
        if (!command.file().isEmpty()) ProgramStart::openNamedFile(window, command.file());
        const QString appendPath = qEnvironmentVariable("KESTRO_TEST_APPEND");
        if (!appendPath.isEmpty()) window.openPath(appendPath, true);
        exitCode = app.exec();
    }
    start.finish();
    std::fflush(stdout);
    return exitCode;
}
