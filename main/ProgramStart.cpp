#include "ProgramStart.h"

#include "CommandLine.h"
#include "Console.h"
#include "LanguageTool.h"
#include "MainWindow.h"
#include "PictureLoader.h"
#include "Resources.h"
#include "Settings.h"

#include <QDir>
#include <QLocale>
#include <cstdio>

namespace {
// The language the window would open in: the one chosen last time, else the system's.
QString startLanguage() {
    const QString kept = Settings().language();
    if (!kept.isEmpty()) return kept;
    return QLocale().language() == QLocale::Chinese ? QStringLiteral("cn") : QStringLiteral("en");
}

// key's text in the start language, else in the other one: a text missing from one table
// should not leave a terminal without an answer.
QString text(const char *key) {
    const QString name = QString::fromLatin1(key);
    const QString lan = startLanguage();
    const QString shown = LanguageTool::getTranslateStr(lan, name);
    if (!shown.isEmpty()) return shown;
    return LanguageTool::getTranslateStr(
        lan == QLatin1String("cn") ? QStringLiteral("en") : QStringLiteral("cn"), name);
}

void print(std::FILE *stream, const QString &line) {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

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

std::optional<int> ProgramStart::answerAtOnce(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine command = CommandLine::parse(arguments, CommandLine::startFolder());
    if (command.request() == CommandLine::Request::Version) {
        print(stdout, QStringLiteral("Kestro " KESTRO_VERSION));
        return 0;
    }
    if (command.request() != CommandLine::Request::Help) return std::nullopt;
    // The tables' contents are printed as they load, which is no part of an answer.
    Console::setSink([](const QString &) {});
    LanguageTool::loadAll();
    Console::setSink(nullptr);
    const QString help = text("cli_help");
    // Without language files (the program started away from its data) the usage still shows.
    print(stdout, help.isEmpty() ? QStringLiteral("kestro [--help | --version] [FILE.rob]") : help);
    return 0;
}

int ProgramStart::tellMistake(const CommandLine &command) {
    const char *key = command.mistake() == CommandLine::Mistake::MoreThanOneFile
                          ? "cli_more_than_one_file"
                          : "cli_unknown_option";
    print(stderr, QStringLiteral("kestro: ") + LanguageTool::fill(text(key), command.culprit()));
    print(stderr, text("cli_try_help"));
    return 2;
}

bool ProgramStart::openNamedFile(MainWindow &window, const QString &path) {
    const bool opened = window.openAskingFirst(path);
    Console::printLine((opened ? QStringLiteral("opened ") : QStringLiteral("not opened ")) + path);
    return opened;
}
