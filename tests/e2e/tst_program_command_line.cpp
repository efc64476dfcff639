// The real program and its command line: a file named there opens in the window, also by a
// name relative to the folder the user started from (the installed launcher runs the program
// in a folder of its own and names that folder in KESTRO_START_DIR); --help and --version
// answer without a window or a display. The question about unsaved changes and the message for
// a file that cannot be read are checked on a window in this process, where they can be
// answered and read.
#include "ActionFile.h"
#include "ProgramStart.h"
#include "Settings.h"
#include "TestPaths.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using UnsavedAnswer = Dialogs::UnsavedAnswer;
Q_DECLARE_METATYPE(UnsavedAnswer)

namespace {
constexpr int kHangMs = 20000;

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The kestro executable run as the launcher runs it: in the folder with its pictures, with
// HOME and the XDG folders in home (so nothing of the user's is read or written), told the
// folder the user started from.
class Program final {
public:
    explicit Program(const QString &home) {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.remove(QStringLiteral("KESTRO_START_DIR"));
        m_process.setWorkingDirectory(TestPaths::runDir());
    }
    ~Program() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(kHangMs);
    }
    Q_DISABLE_COPY_MOVE(Program)

    void startedFrom(const QString &folder) {
        m_env.insert(QStringLiteral("KESTRO_START_DIR"), folder);
    }
    // As in a terminal with no display at all.
    void withoutDisplay() {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QString::fromLatin1(name));
    }
    bool start(const QStringList &arguments) {
        m_process.setProcessEnvironment(m_env);
        m_process.start(TestPaths::runDir() + QStringLiteral("/kestro"), arguments);
        return m_process.waitForStarted(kHangMs);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool finished() { return m_process.waitForFinished(kHangMs); }
    int exitCode() const { return m_process.exitCode(); }
    QString output() { return QString::fromLocal8Bit(m_process.readAllStandardOutput()); }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    // The first printed line that starts with one of prefixes; empty after the time-out.
    QString waitForLine(const QStringList &prefixes) {
        QDeadlineTimer deadline(kHangMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                for (const QString &prefix : prefixes)
                    if (line.startsWith(prefix)) return line;
            }
            if (deadline.hasExpired() || !running()) return QString();
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

private:
    QProcessEnvironment m_env;
    QProcess m_process;
};

void addRowAt(MainWindow &w, int x) {
    w.arm().motion().setWorking({x, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("1000"));
    control<ImagButton>(w, "addActionBtn")->click();
}
} // namespace

class TestProgramCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fileNamed_opensFromTheStartFolder_data();
    void fileNamed_opensFromTheStartFolder();
    void helpAndVersion_answerWithoutADisplay_data();
    void helpAndVersion_answerWithoutADisplay();
    void mistake_endsWithoutAWindow();
    void unsavedTable_isAskedAboutFirst_data();
    void unsavedTable_isAskedAboutFirst();
    void unreadableFile_usualNoticeAndEmptyTable_data();
    void unreadableFile_usualNoticeAndEmptyTable();

private:
    QTemporaryDir m_dir;
    QString m_lesson; // a two-action file in m_dir/class/lessons
};

void TestProgramCommandLine::initTestCase() {
    LanguageTool::loadAll();
    m_lesson = m_dir.filePath(QStringLiteral("class/lessons/lift.rob"));
    QVERIFY(writeFile(m_lesson,
                      ActionFile::write({{500, 9, -170, 90, 0, 0}, {800, 40, -200, 60, 45, 1}})));
}

void TestProgramCommandLine::fileNamed_opensFromTheStartFolder_data() {
    QTest::addColumn<QString>("name"); // as typed in m_dir/class
    QTest::addColumn<bool>("opens");
    QTest::newRow("relative name") << "lessons/lift.rob" << true;
    QTest::newRow("missing file") << "lessons/gone.rob" << false;
    QTest::newRow("a folder") << "lessons" << false;
}

void TestProgramCommandLine::fileNamed_opensFromTheStartFolder() {
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QTemporaryDir home;
    const QString startFolder = m_dir.filePath(QStringLiteral("class"));
    const QString path = QDir(startFolder).absoluteFilePath(name);
    // The program's own folder holds no such name: only the start folder makes it a file.
    QVERIFY(!QFileInfo::exists(QDir(TestPaths::runDir()).filePath(name)));
    Program program(home.path());
    program.startedFrom(startFolder);
    QVERIFY(program.start({name}));
    const QString told =
        program.waitForLine({QStringLiteral("opened "), QStringLiteral("not opened ")});
    QCOMPARE(told, (opens ? QStringLiteral("opened ") : QStringLiteral("not opened ")) + path);
    QVERIFY(program.running()); // a file it cannot read never ends the program
    // An opened file is in the recent files, by its whole path; one that was not is not.
    const Settings kept(home.filePath(QStringLiteral("config/kestro/kestro.ini")));
    QCOMPARE(kept.recentFiles(), opens ? QStringList{path} : QStringList());
}

void TestProgramCommandLine::helpAndVersion_answerWithoutADisplay_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer"); // what standard output holds
    QTest::newRow("help") << "--help"
                          << "kestro [OPTION] [FILE.rob]";
    QTest::newRow("version") << "--version"
                             << "Kestro " KESTRO_VERSION "\n";
}

void TestProgramCommandLine::helpAndVersion_answerWithoutADisplay() {
    QFETCH(QString, option);
    QFETCH(QString, answer);
    QTemporaryDir home;
    Program program(home.path());
    program.withoutDisplay();
    QVERIFY(program.start({option, QStringLiteral("lessons/lift.rob")}));
    QVERIFY(program.finished());
    const QString output = program.output();
    QVERIFY2(output.contains(answer), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("language ")), qPrintable(output)); // no tables
    QCOMPARE(program.errors(), QString());
    QCOMPARE(program.exitCode(), 0);
}

void TestProgramCommandLine::mistake_endsWithoutAWindow() {
    QTemporaryDir home;
    Program program(home.path());
    QVERIFY(program.start({QStringLiteral("--verbose"), QStringLiteral("lift.rob")}));
    QVERIFY(program.finished());
    QCOMPARE(program.exitCode(), 2);
    const QString errors = program.errors();
    QVERIFY2(errors.contains(QStringLiteral("--verbose")) &&
                 errors.contains(QStringLiteral("kestro --help")),
             qPrintable(errors));
}

void TestProgramCommandLine::unsavedTable_isAskedAboutFirst_data() {
    QTest::addColumn<UnsavedAnswer>("answer");
    QTest::addColumn<QString>("saveName"); // empty: the save dialog is cancelled
    QTest::addColumn<bool>("opens");
    QTest::newRow("cancel") << UnsavedAnswer::Cancel << QString() << false;
    QTest::newRow("discard") << UnsavedAnswer::Discard << QString() << true;
    QTest::newRow("save, dialog cancelled") << UnsavedAnswer::Save << QString() << false;
    QTest::newRow("save") << UnsavedAnswer::Save << "kept.rob" << true;
}

void TestProgramCommandLine::unsavedTable_isAskedAboutFirst() {
    QFETCH(UnsavedAnswer, answer);
    QFETCH(QString, saveName);
    QFETCH(bool, opens);
    WindowHarness h;
    MainWindow &w = *h.window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    addRowAt(w, 3);
    h.dialogs.unsavedAnswer = answer;
    QTemporaryDir saveDir;
    if (!saveName.isEmpty()) h.dialogs.savePath = saveDir.filePath(saveName);
    QCOMPARE(ProgramStart::openNamedFile(w, m_lesson), opens);
    QCOMPARE(h.dialogs.unsavedQuestions.size(), 1);
    QCOMPARE(h.dialogs.unsavedQuestions.first().title, h.text("unsaved_title"));
    QCOMPARE(w.group().size(), opens ? 2 : 3);
    QCOMPARE(w.group().path(), opens ? m_lesson : QString());
    QCOMPARE(w.document().unsaved(), !opens);
    if (!saveName.isEmpty()) {
        QFile saved(h.dialogs.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(ActionFile::read(saved.readAll()).rows.size(), 3);
    }
    QVERIFY(h.printed.lines().contains(
        (opens ? QStringLiteral("opened ") : QStringLiteral("not opened ")) + m_lesson));
}

void TestProgramCommandLine::unreadableFile_usualNoticeAndEmptyTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written to name unless empty
    QTest::newRow("missing") << "gone.rob" << QByteArray();
    QTest::newRow("a folder") << "class" << QByteArray();
    QTest::newRow("not an action file") << "notes.rob" << QByteArray("dear class,\n");
}

void TestProgramCommandLine::unreadableFile_usualNoticeAndEmptyTable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(name);
    if (!content.isEmpty()) QVERIFY(writeFile(path, content));
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(!ProgramStart::openNamedFile(w, path));
    const QString usual = LanguageTool::fill(h.text("open_file_fail"), QString());
    QVERIFY(w.notice().isShow);
    QVERIFY2(w.notice().tipLabel->text().startsWith(usual),
             qPrintable(w.notice().tipLabel->text()));
    QCOMPARE(w.group().size(), 0);
    QCOMPARE(w.group().path(), QString());
    QVERIFY(!w.document().unsaved());
    QVERIFY(h.dialogs.unsavedQuestions.isEmpty()); // nothing to lose: nothing asked
}

QTEST_MAIN(TestProgramCommandLine)
#include "tst_program_command_line.moc"
