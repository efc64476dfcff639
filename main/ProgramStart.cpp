#include "ProgramStart.h"

#include "LanguageTool.h"
#include "MainWindow.h"
#include "PictureLoader.h"
#include "Resources.h"

#include <QDir>

ProgramStart::ProgramStart() {
    QDir().mkpath(tempPath);
    LanguageTool::loadAll();
}

void ProgramStart::applicationCreated() {
    PictureLoader::decodeAhead(MainWindow::picturesAtStart());
    MainWindow::registerFontSubstitutions();
    m_fonts.wait();
}

void ProgramStart::finish() {
    PictureLoader::finishDecoding();
}
