#pragma once

#include <QString>
#include <QStringList>

// What the program is asked on its command line: kestro [--help | --version] [FILE.rob].
// Widget-free, so that --help and --version can be answered before anything needs a display.
class CommandLine final {
public:
    enum class Request {
        Start,   // start the window, with file() opened when one was named
        Help,    // print the usage and end
        Version, // print the version and end
        Mistake, // print mistake() and end with a failure
    };
    enum class Mistake { None, UnknownOption, MoreThanOneFile };

    // arguments: the program's name first, as QCoreApplication::arguments() gives them. A
    // relative file name is taken from startFolder. --help and --version answer whatever else
    // is given, so they work before Qt has taken out the options it knows.
    static CommandLine parse(const QStringList &arguments, const QString &startFolder);

    // The folder the user started the program from: the installed launcher changes into a
    // folder of its own first and names the one it was started from in KESTRO_START_DIR;
    // without it, the current folder.
    static QString startFolder();

    Request request() const { return m_request; }
    // The file to open, absolute; empty when none was named.
    QString file() const { return m_file; }
    Mistake mistake() const { return m_mistake; }
    // The argument the mistake is about.
    QString culprit() const { return m_culprit; }

private:
    // Help or version: whatever else was given does not count.
    static CommandLine answering(Request request);

    Request m_request = Request::Start;
    QString m_file;
    Mistake m_mistake = Mistake::None;
    QString m_culprit;
};
