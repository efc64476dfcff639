/*
 * Runs the virtual arm script under python3 as a child process and reports through ready() or
 * failed() when its port appears. start() launches it with a fresh temporary folder that holds a
 * private ports folder and a ready file. A timer then polls until the ready file names an existing
 * path, the process ends, or kReadyLimitMs passes. m_location holds the port only while it is
 * ready; fail() and stop() both clear it and stop polling.
 */
#include "DemoArm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Each tick adds 50 ms to m_waitedMs, so with kReadyLimitMs at 15000 the wait gives up after 300
// ticks.
constexpr int kPollMs = 50;
constexpr int kStopGraceMs = 2000;
const QString kPortName = QStringLiteral("demo-arm");
} // namespace

DemoArm::DemoArm(const QString &script, const QString &filesFolder, QObject *parent)
    : QObject(parent), m_script(script), m_filesFolder(filesFolder),
      m_python(QStandardPaths::findExecutable(QStringLiteral("python3"))) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &DemoArm::poll);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is thrown away but standard error is kept, so poll() can report the last
    // line an ended process printed.
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

DemoArm::~DemoArm() {
    stop();
}

QString DemoArm::scriptIn(const QString &resourceDirectory) {
    return QDir(resourceDirectory).filePath(QStringLiteral("virtual-arm/virtual_arm.py"));
}

bool DemoArm::isAvailable() const {
    return !m_python.isEmpty() && QFileInfo(m_script).isFile();
}

bool DemoArm::isRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

void DemoArm::start() {
    if (isRunning()) {
        // A start while ready repeats ready() with the known port; while still waiting, nothing is
        // emitted here because poll() will emit later.
        if (!m_location.isEmpty()) emit ready(m_location);
        return;
    }
    if (!isAvailable()) {
        fail(m_python.isEmpty() ? QStringLiteral("python3 is not installed")
                                : QStringLiteral("%1 is missing").arg(m_script));
        return;
    }
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        fail(QStringLiteral("no temporary folder: %1").arg(m_folder->errorString()));
        return;
    }
    m_location.clear();
    m_waitedMs = 0;
    QFile::remove(m_folder->filePath(QStringLiteral("ready")));
    // Its ports folder is private: the demo never shows up as another program's port, and a
    // virtual arm the user started by hand keeps its own name.
    m_process.start(m_python,
                    {m_script, QStringLiteral("--name"), kPortName, QStringLiteral("--ports"),
                     m_folder->filePath(QStringLiteral("ports")), QStringLiteral("--files"),
                     m_filesFolder, QStringLiteral("--ready-file"),
                     m_folder->filePath(QStringLiteral("ready")),
                     QStringLiteral("--exit-with-parent")});
    m_poll.start();
}

void DemoArm::poll() {
    if (m_process.state() == QProcess::NotRunning) {
        const QString said = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        fail(said.isEmpty() ? QStringLiteral("the virtual arm ended at once")
                            : said.section(QLatin1Char('\n'), -1));
        return;
    }
    QFile readyFile(m_folder->filePath(QStringLiteral("ready")));
    if (readyFile.open(QIODevice::ReadOnly)) {
        const QString link = QString::fromLocal8Bit(readyFile.readLine()).trimmed();
        // Only a non-empty first line naming a path that exists counts; a file still being written
        // or an early line keeps the polling going.
        if (!link.isEmpty() && QFileInfo::exists(link)) {
            m_poll.stop();
            m_location = link;
            emit ready(link);
            return;
        }
    }
    m_waitedMs += kPollMs;
    if (m_waitedMs >= kReadyLimitMs) {
        stop();
        fail(QStringLiteral("the virtual arm's port was not ready in time"));
    }
}

void DemoArm::fail(const QString &reason) {
    m_poll.stop();
    m_location.clear();
    emit failed(reason);
}

void DemoArm::stop() {
    m_poll.stop();
    m_location.clear();
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate(); // it removes its port as it goes
    // Terminate is tried first; after 2 s without an end the process is killed and waited for up
    // to 2 s more, so stop() can block for about 4 s.
    if (!m_process.waitForFinished(kStopGraceMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopGraceMs);
    }
}
