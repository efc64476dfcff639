// The real program, killed with unsaved rows, offers them back at its next start. Each run
// has a private data folder (HOME and XDG_DATA_HOME in a temporary folder) and is driven by the
// program's test hooks: KESTRO_TEST_APPEND appends a file after start, KESTRO_TEST_RECOVERY
// answers the recovery question.
#include "RecoveryStore.h"
#include "TestPaths.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kHangMs = 20000;

// One run of the kestro executable, its printed lines gathered.
class Program final {
public:
    Program(const QString &dataHome, const QList<QPair<QString, QString>> &hooks) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dataHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto &[name, value] : hooks)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(TestPaths::runDir());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(TestPaths::runDir() + QStringLiteral("/kestro"), QStringList());
    }
    ~Program() { kill(); }
    Q_DISABLE_COPY_MOVE(Program)

    bool started() { return m_process.waitForStarted(kHangMs); }

    // The first printed line that starts with prefix, or empty after the time-out.
    QString waitForLine(const QString &prefix) {
        QDeadlineTimer deadline(kHangMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix)) return line;
            }
            if (deadline.hasExpired() || m_process.state() != QProcess::Running) return QString();
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    // SIGKILL: no handler runs, nothing is cleaned up.
    void kill() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(kHangMs);
    }

private:
    QProcess m_process;
};

QStringList recoveryFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

QStringList rowTexts(const QVector<ActionFile::Row> &rows) {
    QStringList texts;
    for (const ActionFile::Row &r : rows)
        texts << QStringList{r.duration, r.x, r.y, r.z, r.nozzle, r.suck}.join(QLatin1Char(' '));
    return texts;
}
} // namespace

class TestRecoveryProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void killedProgram_offersItsTableBack();
};

void TestRecoveryProcess::killedProgram_offersItsTableBack() {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data/kestro/recovery"));
    const QString groupFile = home.filePath(QStringLiteral("group.rob"));
    const QVector<ActionInfo> actions{
        {1000, 120, -180, 150, 30, 1}, {800, -90, -220, 60, -45, 0}, {1500, 0, -160, 210, 0, 1}};
    {
        QFile file(groupFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ActionFile::write(actions));
    }
    const QStringList expectedRows = rowTexts(ActionFile::read(ActionFile::write(actions)).rows);

    // First run: rows appended, not saved, then the process is killed.
    Program first(home.path(), {{QStringLiteral("KESTRO_TEST_APPEND"), groupFile}});
    QVERIFY(first.started());
    QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(folder).size(), 1, kHangMs);
    const QString leftOver = QDir(folder).filePath(recoveryFiles(folder).first());
    {
        // While it runs, its file is its own: a window started now offers nothing.
        WindowHarness other(folder);
        other.window->offerRecovery();
        QVERIFY(other.dialogs.recoveryQuestions.isEmpty());
    }
    first.kill();
    QVERIFY(QFile::exists(leftOver));

    // Second run: the question comes; Restore gives the table it had, in no file: appended
    // rows are in none yet.
    Program second(home.path(),
                   {{QStringLiteral("KESTRO_TEST_RECOVERY"), QStringLiteral("restore")}});
    QVERIFY(second.started());
    const QString recovered = second.waitForLine(QStringLiteral("recovered "));
    QVERIFY2(recovered.startsWith(QStringLiteral("recovered ") + leftOver + QStringLiteral(": ")),
             qPrintable(recovered));
    QString error;
    const std::optional<Recovery::Snapshot> table =
        Recovery::decode(recovered.section(QStringLiteral(": "), 1).toUtf8(), &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(rowTexts(table->rows), expectedRows);
    QCOMPARE(table->sourcePath, QString());
    QCOMPARE(table->markedRow, 0);
    second.kill();
    QVERIFY(QFile::exists(leftOver)); // killed again: still there

    // Third run: Discard starts empty and removes the file.
    Program third(home.path(),
                  {{QStringLiteral("KESTRO_TEST_RECOVERY"), QStringLiteral("discard")}});
    QVERIFY(third.started());
    QCOMPARE(third.waitForLine(QStringLiteral("recovery discarded: ")),
             QStringLiteral("recovery discarded: ") + leftOver);
    QVERIFY(recoveryFiles(folder).isEmpty());
    third.kill();
    QVERIFY(recoveryFiles(folder).isEmpty());
}

QTEST_MAIN(TestRecoveryProcess)
#include "tst_recovery_process.moc"
