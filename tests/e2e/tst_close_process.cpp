// Closing the real program in every state it can be in: once its questions are answered the
// process is gone, and with it its hold on the serial device (the port opens again), its port
// lock and its recovery file's lock. Driven as a person would through the program's test hooks
// (KESTRO_TEST_DRIVE), against a virtual arm of the test's own.
#include "ActionFile.h"
#include "SerialLink.h"
#include "StopSignal.h"
#include "TestPaths.h"
#include "VirtualArm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kHangMs = 20000;
// The program ends within a second of the last answer; only a hang takes as long as this.
constexpr int kGoneMs = 5000;

// One run of the kestro executable, driven through its standard input.
class Program final {
public:
    Program(const QString &home, const QList<QPair<QString, QString>> &hooks) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KESTRO_TEST_DRIVE"), QStringLiteral("1"));
        for (const auto &[name, value] : hooks)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(TestPaths::runDir());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(TestPaths::runDir() + QStringLiteral("/kestro"), QStringList());
    }
    ~Program() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(kHangMs);
    }
    Q_DISABLE_COPY_MOVE(Program)

    bool started() { return m_process.waitForStarted(kHangMs); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void send(const QString &command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }

    // Waits until the program printed a line starting with prefix; false after the time-out.
    bool waitForLine(const QString &prefix) {
        QDeadlineTimer deadline(kHangMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines.append(line);
                if (line.startsWith(prefix)) return true;
            }
            if (deadline.hasExpired() || !running()) return false;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }
    bool printed(const QString &prefix) {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const QString &line) { return line.startsWith(prefix); });
    }
    // How long the process took to end, or -1 when it is still there after timeoutMs.
    qint64 msToEnd(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        if (!m_process.waitForFinished(timeoutMs)) return -1;
        return clock.elapsed();
    }
    // The last lines it printed, other than statements: what it was doing when a check failed.
    QString lastWords() {
        printed(QString());
        QStringList words;
        for (const QString &line : m_lines)
            if (!line.startsWith(QLatin1String("command:"))) words.append(line);
        return words.mid(qMax(0, words.size() - 12)).join(QLatin1Char('\n'));
    }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

enum class State { Idle, Download, RunUpload, OnlineRun, Recording, Erase, GroupPlaying, ArmGone };

QVector<ActionInfo> rows(int count, int durationMs) {
    QVector<ActionInfo> actions;
    for (int i = 0; i < count; ++i)
        actions.append({durationMs, 150 + i, -160, 100, 0, 0});
    return actions;
}

std::function<bool(const QJsonObject &)> isCall(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("call")).toString() == QLatin1String(name);
    };
}

std::function<bool(const QJsonObject &)> isEvent(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("event")).toString() == QLatin1String(name);
    };
}

QString modeLine(int mode) {
    return QStringLiteral("mode: %1").arg(mode);
}
} // namespace

Q_DECLARE_METATYPE(State)

class TestCloseProcess : public QObject {
    Q_OBJECT
private slots:
    void close_inEveryState_processEndsAndLetsGo_data();
    void close_inEveryState_processEndsAndLetsGo();
};

void TestCloseProcess::close_inEveryState_processEndsAndLetsGo_data() {
    QTest::addColumn<State>("state");
    QTest::newRow("idle") << State::Idle;
    QTest::newRow("download") << State::Download;
    QTest::newRow("online run's upload") << State::RunUpload;
    QTest::newRow("online run") << State::OnlineRun;
    QTest::newRow("recording") << State::Recording;
    QTest::newRow("erase") << State::Erase;
    QTest::newRow("stored group playing") << State::GroupPlaying;
    QTest::newRow("arm gone") << State::ArmGone;
}

void TestCloseProcess::close_inEveryState_processEndsAndLetsGo() {
    QFETCH(State, state);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    VirtualArm arm;
    VirtualArmOptions options;
    switch (state) {
    case State::Download:
    case State::RunUpload:
        options.baud = 9600; // the table's pieces take seconds to type
        break;
    case State::OnlineRun:
    case State::GroupPlaying:
        options.speed = 1; // rows of seconds
        break;
    case State::Erase:
        options.fault = QStringLiteral("slow-files 3000");
        break;
    default:
        break;
    }
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    const QVector<ActionInfo> table = rows(30, 2000);
    QVERIFY(arm.storeFile(QStringLiteral("1.rob"), ActionFile::write(table)));
    QVERIFY(arm.storeFile(QStringLiteral("6.rob"), ActionFile::write(table)));

    // The user's table, never saved: closing asks about it, and the answer is Discard.
    const QString groupFile = home.filePath(QStringLiteral("group.rob"));
    QVERIFY(ActionFile::saveAtomically(groupFile, ActionFile::write(table)).isEmpty());
    Program program(home.path(),
                    {{QStringLiteral("KESTRO_TEST_APPEND"), groupFile},
                     {QStringLiteral("KESTRO_TEST_QUESTION"), QStringLiteral("yes")},
                     {QStringLiteral("KESTRO_TEST_UNSAVED"), QStringLiteral("discard")}});
    QVERIFY(program.started());
    program.send(QStringLiteral("pick ") + arm.portName());
    QVERIFY(program.waitForLine(modeLine(1)));                     // idle, the port open
    QVERIFY(arm.waitForLog(isCall("arm.read_position"), kHangMs)); // the arm answered

    switch (state) {
    case State::Idle:
        break;
    case State::Download:
        program.send(QStringLiteral("click downloadBtn"));
        QVERIFY(arm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case State::RunUpload:
        program.send(QStringLiteral("click runOnlineBtn"));
        QVERIFY(arm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case State::OnlineRun:
        program.send(QStringLiteral("click runOnlineBtn"));
        QVERIFY(arm.waitForLog(isEvent("marker"), kHangMs));
        break;
    case State::Recording:
        program.send(QStringLiteral("click recordBtn"));
        QVERIFY(arm.waitForLog(isCall("arm.teaching_mode"), kHangMs));
        break;
    case State::Erase:
        program.send(QStringLiteral("click eraseAllBtn"));
        QVERIFY(arm.waitForLog(isCall("os.listdir"), kHangMs));
        break;
    case State::GroupPlaying:
        program.send(QStringLiteral("click runBtn")); // group 1, the first in the selector
        QVERIFY(arm.waitForLog(isCall("robot.runActionGroup"), kHangMs));
        break;
    case State::ArmGone:
        arm.stop();
        QVERIFY(program.waitForLine(modeLine(0)));
        break;
    }

    program.send(QStringLiteral("close"));
    const qint64 tookMs = program.msToEnd(kGoneMs);
    QVERIFY2(tookMs >= 0, qPrintable(QStringLiteral("still running after the close; it said:\n") +
                                     program.lastWords()));
    qInfo("the program ended %lld ms after the close", tookMs);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0); // not the exit of a worker that did not stop
    QVERIFY(program.printed(QStringLiteral("unsaved: "))); // the table was asked about

    // Nothing is held: the port opens again, and no recovery file or lock is left.
    if (state != State::ArmGone) {
        StopSignal stop;
        SerialLink link;
        link.setStopSignal(&stop);
        const QString error = link.open(arm.portPath());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        link.close();
    }
    const QDir recovery(home.filePath(QStringLiteral("data/kestro/recovery")));
    QCOMPARE(recovery.entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestCloseProcess)
#include "tst_close_process.moc"
