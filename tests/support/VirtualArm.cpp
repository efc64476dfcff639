/*
 * Runs the Python virtual arm as a child process in its own temporary folder, waits until it
 * announces the link to its port, and then points KESTRO_VIRTUAL_PORTS at the ports folder. Tests
 * read the arm's JSON-lines call log, its file area and its standard error through the paths
 * start() sets. stop() ends the process, reports what it wrote on standard error and removes a
 * dangling link; the destructor also puts the environment variable back. RawLine is a separate raw
 * client of a serial line at 115200 baud that sends statements and collects what comes back in an
 * unread buffer, noting when the other side hangs up.
 */
#include "VirtualArm.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = 15000;    // python start-up on a busy machine
constexpr int kStopMs = 5000;      // SIGTERM, then SIGKILL
constexpr int kLogPollMs = 10;     // how often waitForLog looks at the file again
constexpr int kExitOutputMs = 500; // a failing arm's last words before it is stopped
constexpr char kPortsVariable[] = "KESTRO_VIRTUAL_PORTS";

// Clamps at zero: a deadline that never expires reports -1, which would mean an endless wait to
// poll or waitForReadyRead.
int remainingMs(const QDeadlineTimer &deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// VirtualArm

VirtualArm::VirtualArm() = default;

// The process goes first, then the environment variable is put back.
VirtualArm::~VirtualArm() {
    stop();
    restoreEnvironment();
}

// Any running arm is stopped first, so a second start replaces it in a new folder; the old folder
// goes away with m_dir unless it was kept.
bool VirtualArm::start(const VirtualArmOptions &options) {
    stop();
    m_options = options;
    m_error.clear();
    m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestro-arm-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    // KESTRO_KEEP_ARM=1 keeps the folder (call log, stderr, file area) for a look after a
    // rare failure.
    if (qEnvironmentVariableIntValue("KESTRO_KEEP_ARM") != 0) {
        m_dir->setAutoRemove(false);
        qInfo("virtual arm folder kept: %s", qPrintable(m_dir->path()));
    }
    // Made absolute because it is passed to the arm and put into the environment.
    m_portsDir = options.portsDir.isEmpty() ? m_dir->filePath(QStringLiteral("ports"))
                                            : QDir(options.portsDir).absolutePath();
    m_filesDir = m_dir->filePath(QStringLiteral("files"));
    m_logPath = m_dir->filePath(QStringLiteral("log.jsonl"));
    m_errorPath = m_dir->filePath(QStringLiteral("stderr.txt"));
    m_handPathFile = m_dir->filePath(QStringLiteral("hand-path.json"));
    m_portPath = QDir(m_portsDir).filePath(options.name);
    // Written before the launch so the arm finds the path from its start.
    if (!options.handPath.isEmpty() && !setHandPath(options.handPath)) {
        m_error = QStringLiteral("cannot write the hand path to %1").arg(m_handPathFile);
        return false;
    }

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        m_error = QStringLiteral("python3 is not on the PATH");
        return false;
    }
    QStringList arguments{TestPaths::sourcePath(QStringLiteral("tools/virtual-arm/virtual_arm.py")),
                          QStringLiteral("--name"),
                          options.name,
                          QStringLiteral("--ports"),
                          m_portsDir,
                          QStringLiteral("--files"),
                          m_filesDir,
                          QStringLiteral("--log"),
                          m_logPath,
                          QStringLiteral("--speed"),
                          QString::number(options.speed, 'g', 10),
                          QStringLiteral("--hand-path"),
                          m_handPathFile, // need not exist: setHandPath() may write it later
                          QStringLiteral("--exit-with-parent")};
    if (!options.origin.isEmpty()) arguments << QStringLiteral("--origin") << options.origin;
    if (!options.start.isEmpty()) arguments << QStringLiteral("--start") << options.start;
    if (!options.teachPosition.isEmpty())
        arguments << QStringLiteral("--teach-position") << options.teachPosition;
    // Each space-separated word becomes its own argument, empty parts skipped: "a  b" gives "a"
    // and "b".
    if (!options.fault.isEmpty())
        arguments << QStringLiteral("--fault")
                  << options.fault.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (options.baud > 0) arguments << QStringLiteral("--baud") << QString::number(options.baud);
    // These two flags are only passed when the option is switched off.
    if (!options.binascii) arguments << QStringLiteral("--no-binascii");
    if (!options.renameReplaces) arguments << QStringLiteral("--rename-no-replace");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps python from writing bytecode caches beside the script.
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    // The child starts without any ports variable this test process holds, for example one set by
    // an earlier arm.
    environment.remove(QString::fromLatin1(kPortsVariable));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // Kept in a file: shown with the reason when the arm does not come up, and at stop().
    m_process->setStandardErrorFile(m_errorPath);
    m_process->start(python, arguments);
    // fail() is used from here on so the arm's standard error ends up in the error text.
    if (!m_process->waitForStarted(kStartMs))
        return fail(QStringLiteral("python3 did not start: %1").arg(m_process->errorString()));

    // The arm prints its link path once the link is in place.
    const QDeadlineTimer deadline(kStartMs);
    // Waits in slices of at most 100 ms for one whole line, checking on each round whether the arm
    // has exited or the deadline has passed.
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning)
            return fail(QStringLiteral("the virtual arm exited with code %1 before its port %2 "
                                       "was ready")
                            .arg(m_process->exitCode())
                            .arg(m_portPath));
        if (deadline.hasExpired())
            return fail(QStringLiteral("the virtual arm's port %1 was not ready within %2 ms")
                            .arg(m_portPath)
                            .arg(kStartMs));
        m_process->waitForReadyRead(std::min(remainingMs(deadline), 100));
    }
    const QString announced = QString::fromUtf8(m_process->readLine()).trimmed();
    const QFileInfo link(m_portPath);
    // The announced text must equal the expected path, which must be a symlink whose target
    // exists: QFileInfo::exists follows the link.
    if (announced != m_portPath || !link.isSymLink() || !link.exists())
        return fail(QStringLiteral("the virtual arm announced %1, expected a live link at %2")
                        .arg(announced, m_portPath));

    // The earlier value is saved only on the first successful start, so a restart does not save
    // this arm's own value as the one to restore.
    if (!m_environmentSet) {
        m_hadEnvironment = qEnvironmentVariableIsSet(kPortsVariable);
        m_previousEnvironment = qgetenv(kPortsVariable);
        m_environmentSet = true;
    }
    qputenv(kPortsVariable, QFile::encodeName(m_portsDir));
    return true;
}

// Always returns false, so callers can return its result. The error text is set after stop(),
// which leaves m_error alone.
bool VirtualArm::fail(const QString &why) {
    if (m_process) m_process->waitForFinished(kExitOutputMs); // let it finish saying why
    const QString output = armOutput();
    // Cleared before stop() so stop() does not log the same output a second time.
    m_errorPath.clear(); // said here: stop() need not repeat it
    stop();
    m_error = output.isEmpty() ? why : why + QStringLiteral("; it wrote:\n") + output;
    return false;
}

QString VirtualArm::armOutput() const {
    QFile file(m_errorPath);
    // Empty when the path is cleared or the file cannot be opened.
    if (m_errorPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Each point becomes {"t","x","y","z"}; before start() has set the file name this returns false.
bool VirtualArm::setHandPath(const QVector<HandPoint> &points) const {
    QJsonArray path;
    for (const HandPoint &point : points)
        path.append(QJsonObject{{QStringLiteral("t"), point.ms},
                                {QStringLiteral("x"), point.x},
                                {QStringLiteral("y"), point.y},
                                {QStringLiteral("z"), point.z}});
    // Written aside and renamed, so the arm never reads half a path.
    QSaveFile file(m_handPathFile);
    return !m_handPathFile.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(path).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
}

bool VirtualArm::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool VirtualArm::waitForExit(int timeoutMs) {
    // True at once when no arm was started or it has already exited.
    if (!isRunning()) return true;
    return m_process->waitForFinished(timeoutMs);
}

QByteArray VirtualArm::storedFile(const QString &name) const {
    QFile file(QDir(m_filesDir).filePath(name));
    // A missing or unreadable file also gives an empty array, so it reads the same as an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList VirtualArm::storedFiles() const {
    // Files only, hidden and system ones included, sorted by name.
    return QDir(m_filesDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool VirtualArm::storeFile(const QString &name, const QByteArray &content) const {
    QFile file(QDir(m_filesDir).filePath(name));
    // Replaces any earlier content; true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QList<QJsonObject> VirtualArm::log() const {
    QList<QJsonObject> entries;
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    // The whole log is read again on each call; the empty piece after the last newline and any
    // partly written line are skipped because they are not JSON objects.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line still being written does not parse yet; the next read sees it whole.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) entries.append(document.object());
    }
    return entries;
}

QStringList VirtualArm::statements() const {
    QStringList texts;
    const QList<QJsonObject> entries = log();
    for (const QJsonObject &entry : entries)
        if (entry.contains(QLatin1String("statement")))
            texts.append(entry.value(QLatin1String("statement")).toString());
    return texts;
}

bool VirtualArm::waitForLog(const std::function<bool(const QJsonObject &)> &predicate,
                            int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // The predicate is checked before the deadline, so even a zero timeout looks once;
    // QTest::qWait runs the event loop between looks, so the window under test keeps working.
    for (;;) {
        const QList<QJsonObject> entries = log();
        if (std::any_of(entries.begin(), entries.end(), predicate)) return true;
        if (deadline.hasExpired()) return false;
        QTest::qWait(kLogPollMs);
    }
}

bool VirtualArm::unpaceLine(int timeoutMs) {
    // SIGUSR1 to the arm's process, then success means a log entry with event "baud" appeared;
    // false if the arm is not running or the signal could not be sent.
    if (!isRunning() || ::kill(pid_t(m_process->processId()), SIGUSR1) != 0) return false;
    return waitForLog(
        [](const QJsonObject &e) {
            return e.value(QStringLiteral("event")).toString() == QLatin1String("baud");
        },
        timeoutMs);
}

void VirtualArm::pullCable() {
    // Only a symlink is removed, so a real file at that path stays; the arm process keeps running.
    if (QFileInfo(m_portPath).isSymLink()) QFile::remove(m_portPath);
}

void VirtualArm::stop() {
    if (isRunning()) {
        m_process->terminate(); // SIGTERM to its pid: the arm removes its link and exits
        if (!m_process->waitForFinished(kStopMs)) {
            qWarning("the virtual arm did not stop on SIGTERM; killing it");
            m_process->kill();
            m_process->waitForFinished(kStopMs);
        }
    }
    // The process object is dropped even after a failed kill.
    m_process.reset();
    // Whatever the arm wrote on standard error (a Python traceback, say) belongs in the log.
    const QString output = armOutput();
    if (!output.isEmpty()) qWarning("the virtual arm wrote:\n%s", qPrintable(output));
    // Cleared so later armOutput() calls give nothing and a second stop() logs nothing.
    m_errorPath.clear();
    // A killed arm leaves its link behind, pointing at a device that is gone.
    if (!m_portPath.isEmpty() && QFileInfo(m_portPath).isSymLink() &&
        !QFileInfo::exists(m_portPath))
        QFile::remove(m_portPath);
}

void VirtualArm::restoreEnvironment() {
    if (!m_environmentSet) return;
    // Restored only if the variable still holds this arm's ports folder, so a value set meanwhile
    // by other code is kept.
    if (qgetenv(kPortsVariable) == QFile::encodeName(m_portsDir)) {
        if (m_hadEnvironment)
            qputenv(kPortsVariable, m_previousEnvironment);
        else
            qunsetenv(kPortsVariable);
    }
    m_environmentSet = false;
}

// ---------------------------------------------------------------------------------------------
// RawLine

RawLine::RawLine(const QString &path) {
    // Non-blocking and without becoming the controlling terminal; on any failure m_error holds the
    // errno text and m_fd is -1.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    termios settings{};
    if (::tcgetattr(m_fd, &settings) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return;
    }
    ::cfmakeraw(&settings); // 8 data bits, no parity, no echo, no line editing
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on; one stop bit and no
    // hardware flow control follow.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CSTOPB | CRTSCTS);
    settings.c_cc[VMIN] = 1; // with O_NONBLOCK: EAGAIN when empty, 0 only at a hang-up
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
    }
}

RawLine::~RawLine() {
    close();
}

// Safe to call twice: the descriptor is set to -1 after closing.
void RawLine::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool RawLine::send(const QByteArray &statement) {
    return writeAll(statement + "\r\n");
}

bool RawLine::sendRaw(const QByteArray &bytes) {
    return writeAll(bytes);
}

// The interrupt byte and a line end, with the length given as three bytes.
bool RawLine::sendInterrupt() {
    return writeAll(QByteArray("\x03\r\n", 3));
}

bool RawLine::writeAll(const QByteArray &bytes) {
    // Refuses at once on a closed or hung-up line; kDeadlineMs bounds the time spent on stalled
    // writes.
    if (m_fd < 0 || m_hungUp) return false;
    const QDeadlineTimer deadline(kDeadlineMs);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // EIO on a pseudo-terminal means the other end is gone, so later calls fail at once.
            m_hungUp = errno == EIO;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the line took no more input");
            return false;
        }
        // The other side echoes what it gets: keep reading so neither side stalls.
        readMore(std::min(remainingMs(deadline), 50));
        // readMore may have seen the hang-up while draining the echo.
        if (m_hungUp) return false;
    }
    return true;
}

// One poll of up to waitMs, then drains everything available into m_unread until EAGAIN; true only
// if bytes arrived. Poll reporting a hang-up or error with no data marks the line hung up.
bool RawLine::readMore(int waitMs) {
    if (m_fd < 0 || m_hungUp) return false;
    pollfd watched{m_fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, waitMs);
    if (ready <= 0) return false;
    bool received = false;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_unread.append(buffer, int(n));
            received = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) // end of file or EIO: the other side hung up
            m_hungUp = true;
        break;
    }
    if (!received && (watched.revents & (POLLHUP | POLLERR))) m_hungUp = true;
    return received;
}

QByteArray RawLine::readUntil(const QByteArray &text, int timeoutMs) {
    return readUntil([&text](const QByteArray &received) { return received.contains(text); },
                     timeoutMs);
}

// done is tested before any read, so bytes already buffered can end it at once; on a match, a
// timeout or a hang-up every unread byte is returned, including any past the match, and the buffer
// is emptied.
QByteArray RawLine::readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done(m_unread) && !m_hungUp && !deadline.hasExpired())
        readMore(remainingMs(deadline));
    return std::exchange(m_unread, QByteArray());
}

// Keeps reading while each wait of quietMs brings something; ends after a quiet gap of quietMs, at
// a hang-up, or at timeoutMs.
QByteArray RawLine::readUntilQuiet(int quietMs, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_hungUp && !deadline.hasExpired() &&
           readMore(std::min(quietMs, remainingMs(deadline)))) {
    }
    return std::exchange(m_unread, QByteArray());
}

bool RawLine::waitForHangUp(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_hungUp && !deadline.hasExpired())
        readMore(remainingMs(deadline));
    return m_hungUp;
}

QByteArray RawLine::ask(const QByteArray &statement, int timeoutMs) {
    const QByteArray echo = statement + "\r\n";
    if (!send(statement)) return QByteArray();
    // Answered when the echo is there and the buffer ends with a prompt that starts after the
    // echo, so the prompt shown before the statement does not count. For "print(1)\r\n1\r\n>>> "
    // the echo is at 0 with length 10 and the last prompt at 13, so it is answered.
    const auto answered = [&echo](const QByteArray &received) {
        const int at = received.indexOf(echo);
        return at >= 0 && received.endsWith(">>> ") &&
               received.lastIndexOf(">>> ") >= at + echo.size();
    };
    const QByteArray received = readUntil(answered, timeoutMs);
    const int at = received.indexOf(echo);
    // Gives the text after the echo, "1\r\n>>> " in that example; with no echo everything received
    // is returned, and a failed send gives an empty array.
    return at >= 0 ? received.mid(at + echo.size()) : received;
}
