#include "Console.h"
#include "LanguageTool.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[]) {
    QDir().mkpath(tempPath);
    LanguageTool::loadAll();

    QApplication app(argc, argv);
    MainWindow::registerFontSubstitutions();
    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        exitCode = app.exec();
    }
    std::fflush(stdout);
    return exitCode;
}
