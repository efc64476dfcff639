#pragma once

#include "FontConfigWarmUp.h"

#include <QString>
#include <optional>

class CommandLine;
class MainWindow;

// The program's start around its application object, shared by main() and the start-up
// benchmark so that both start alike:
//     ProgramStart start;            // first thing
//     QApplication app(argc, argv);
//     start.applicationCreated();    // before the first widget
//     ...                            // the window, the event loop
//     start.finish();                // once the window is gone
class ProgramStart final {
public:
    // Starts reading the font configuration on a second thread, makes the temp folder and
    // loads the language tables.
    ProgramStart();
    // Starts decoding the window's pictures on a thread of their own, registers the font
    // substitutions and waits until the font configuration is read.
    void applicationCreated();
    // Ends the picture thread.
    void finish();

    // Before anything else: answers --help and --version on standard output, in the user's
    // language, without a window and without a display. The exit code when answered; nothing
    // when the program is to start.
    static std::optional<int> answerAtOnce(int argc, char *argv[]);
    // Says on standard error what is wrong with the command line; the exit code.
    static int tellMistake(const CommandLine &command);
    // Opens a file named on the command line once the window is up, as Open does: unsaved
    // changes (a table restored from a recovery file, say) are asked about first. A file that
    // cannot be read gets the usual notice and leaves the table as it was. Prints "opened
    // <path>" or "not opened <path>".
    static bool openNamedFile(MainWindow &window, const QString &path);

private:
    FontConfigWarmUp m_fonts;
};
