/*
 * Turns the arguments into one request: --help ends the reading at once, --version wins at the end
 * over any mistake, the first unknown option or a second file becomes a mistake naming its
 * argument, and one file is made absolute from the start folder.
 */
#include "CommandLine.h"

#include <QDir>

CommandLine CommandLine::answering(Request request) {
    CommandLine line;
    line.m_request = request;
    return line;
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &startFolder) {
    CommandLine line;
    QStringList files;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" counts as a file name, not an option.
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith('-');
        if (!option) {
            files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true; // a file whose name starts with a dash follows
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return answering(Request::Help);
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            line.m_request = Request::Version; // a later --help still wins
        } else if (line.m_mistake == Mistake::None) {
            line.m_mistake = Mistake::UnknownOption;
            line.m_culprit = argument;
        }
    }
    if (line.m_request == Request::Version) return answering(Request::Version);
    // Checked only when no option was wrong: kestro -x a b reports -x, not b.
    if (line.m_mistake == Mistake::None && files.size() > 1) {
        line.m_mistake = Mistake::MoreThanOneFile;
        line.m_culprit = files.at(1);
    }
    if (line.m_mistake != Mistake::None) {
        line.m_request = Request::Mistake;
        return line;
    }
    // An empty name is no file; cleanPath keeps a name with ".." readable in the title's tooltip.
    if (!files.isEmpty() && !files.first().isEmpty())
        line.m_file = QDir::cleanPath(QDir(startFolder).absoluteFilePath(files.first()));
    return line;
}

QString CommandLine::startFolder() {
    const QString given = qEnvironmentVariable("KESTRO_START_DIR");
    // A relative or empty KESTRO_START_DIR falls back to the current folder.
    if (!given.isEmpty() && QDir::isAbsolutePath(given)) return given;
    return QDir::currentPath();
}
