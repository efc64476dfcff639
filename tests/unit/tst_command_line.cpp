/*
 * Checks CommandLine::parse against a table of argument lists, each giving what follows the
 * program's name and the request, absolute file, mistake and culprit that parse must report for a
 * fixed start folder. A second slot checks that startFolder takes the launcher's variable when it
 * names a folder like /home/pupil/class, and falls back to the current directory when the variable
 * is unset or holds a relative path.
 */
#include "CommandLine.h"

#include <QDir>
#include <QTest>

// Both enums must be registered as metatypes so they can serve as data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(CommandLine::Request)
Q_DECLARE_METATYPE(CommandLine::Mistake)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void startFolder_isTheLaunchersWhenItNamesOne();
};

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<CommandLine::Request>("request");
    QTest::addColumn<QString>("file");
    QTest::addColumn<CommandLine::Mistake>("mistake");
    // The argument that caused the mistake, such as "--verbose" or the second file name; empty
    // when there is no mistake.
    QTest::addColumn<QString>("culprit");
    using R = CommandLine::Request;
    using M = CommandLine::Mistake;
    // Started from /home/pupil/class.
    QTest::newRow("nothing") << QStringList() << R::Start << "" << M::None << "";
    QTest::newRow("relative file") << QStringList{"lessons/lift.rob"} << R::Start
                                   << "/home/pupil/class/lessons/lift.rob" << M::None << "";
    // The path is also cleaned: class/../lift.rob resolves to /home/pupil/lift.rob.
    QTest::newRow("file in the folder above")
        << QStringList{"../lift.rob"} << R::Start << "/home/pupil/lift.rob" << M::None << "";
    QTest::newRow("absolute file")
        << QStringList{"/srv/share/lift.rob"} << R::Start << "/srv/share/lift.rob" << M::None << "";
    // After "--", arguments starting with a dash are taken as names, not options.
    QTest::newRow("name with a dash after --") << QStringList{"--", "-lift.rob"} << R::Start
                                               << "/home/pupil/class/-lift.rob" << M::None << "";
    QTest::newRow("a lone dash is a name")
        << QStringList{"-"} << R::Start << "/home/pupil/class/-" << M::None << "";
    QTest::newRow("help") << QStringList{"--help"} << R::Help << "" << M::None << "";
    QTest::newRow("short help") << QStringList{"-h"} << R::Help << "" << M::None << "";
    QTest::newRow("version") << QStringList{"--version"} << R::Version << "" << M::None << "";
    QTest::newRow("short version") << QStringList{"-v"} << R::Version << "" << M::None << "";
    // Before Qt takes its own options out, they look unknown: help must still answer.
    QTest::newRow("help beside an option Qt knows")
        << QStringList{"-platform", "offscreen", "--help"} << R::Help << "" << M::None << "";
    // Help wins over version whatever their order, and version wins over a file name, which then
    // leaves file empty.
    QTest::newRow("version, then help")
        << QStringList{"-v", "-h"} << R::Help << "" << M::None << "";
    QTest::newRow("version beside a file")
        << QStringList{"lift.rob", "--version"} << R::Version << "" << M::None << "";
    // An unknown option is reported and no file is given back, even though a name follows it.
    QTest::newRow("unknown option") << QStringList{"--verbose", "lift.rob"} << R::Mistake << ""
                                    << M::UnknownOption << "--verbose";
    QTest::newRow("help after --")
        << QStringList{"--", "--help"} << R::Start << "/home/pupil/class/--help" << M::None << "";
    // The first name is accepted and the second one is named as the culprit.
    QTest::newRow("two files") << QStringList{"one.rob", "two.rob"} << R::Mistake << ""
                               << M::MoreThanOneFile << "two.rob";
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    QFETCH(QString, file);
    QFETCH(CommandLine::Mistake, mistake);
    QFETCH(QString, culprit);
    // The rows hold only what follows the program's name, so a program path is put in front, where
    // an argv list has it.
    arguments.prepend(QStringLiteral("/usr/libexec/kestro/kestro"));
    const CommandLine line = CommandLine::parse(arguments, QStringLiteral("/home/pupil/class"));
    QCOMPARE(line.request(), request);
    QCOMPARE(line.file(), file);
    QCOMPARE(line.mistake(), mistake);
    QCOMPARE(line.culprit(), culprit);
}

void TestCommandLine::startFolder_isTheLaunchersWhenItNamesOne() {
    // The variable's earlier value is kept so that it can be put back at the end.
    const QByteArray before = qgetenv("KESTRO_START_DIR");
    qputenv("KESTRO_START_DIR", "/home/pupil/class");
    QCOMPARE(CommandLine::startFolder(), QStringLiteral("/home/pupil/class"));
    qputenv("KESTRO_START_DIR", "relative/folder"); // not what the launcher sets: ignored
    QCOMPARE(CommandLine::startFolder(), QDir::currentPath());
    qunsetenv("KESTRO_START_DIR");
    QCOMPARE(CommandLine::startFolder(), QDir::currentPath());
    // If the variable was empty or unset before, it is left unset.
    if (!before.isEmpty()) qputenv("KESTRO_START_DIR", before);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
