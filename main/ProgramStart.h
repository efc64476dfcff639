#pragma once

#include "FontConfigWarmUp.h"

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

private:
    FontConfigWarmUp m_fonts;
};
