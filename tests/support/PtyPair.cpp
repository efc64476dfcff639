/*
 * Opens a pseudo-terminal master, unlocks it, opens its slave end in raw mode and makes the master
 * non-blocking, so the test side can write and read with its own deadlines. A step that fails
 * records its errno text, closes what was opened and leaves the master at -1, which isValid()
 * reports. write, read and readFor stop working once closeMaster() has set the master to -1, while
 * the slave descriptor stays open until destruction.
 */
#include "PtyPair.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Reads the current errno, so each caller calls it before ::close(), which could change errno.
QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PtyPair::PtyPair() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        m_error = systemError("posix_openpt");
        return;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        m_error = systemError("grantpt/unlockpt");
        ::close(master);
        return;
    }
    char name[128] = {};
    if (ptsname_r(master, name, sizeof name) != 0) {
        m_error = systemError("ptsname_r");
        ::close(master);
        return;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        m_error = systemError("open slave");
        ::close(master);
        return;
    }
    // Raw mode on the slave passes bytes unchanged, with no echo, line editing or CR/LF
    // translation; if tcgetattr fails the defaults stay.
    termios raw{};
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    // Non-blocking, so a full buffer gives EAGAIN instead of blocking past write's deadline.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeMaster();
    if (m_slave >= 0) ::close(m_slave);
}

// A zero return, EAGAIN or EINTR waits up to 10 ms for room and retries; false on another error,
// at the 5 s deadline, or when the master closes midway.
bool PtyPair::write(const QByteArray &bytes) {
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    while (m_master >= 0 && done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return done == bytes.size();
}

// Each poll waits only the time left; each read is capped at the bytes still missing, so at most
// count bytes come back.
QByteArray PtyPair::read(int count, int timeoutMs) {
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    while (m_master >= 0 && out.size() < count) {
        const int left = int(deadline.remainingTime());
        pollfd p{m_master, POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[4096];
        const ssize_t n = ::read(
            m_master, chunk,
            sizeof chunk < size_t(count - out.size()) ? sizeof chunk : size_t(count - out.size()));
        if (n > 0)
            out.append(chunk, int(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return out;
}

QByteArray PtyPair::readFor(int ms) {
    QByteArray out;
    QDeadlineTimer deadline(ms);
    while (m_master >= 0 && !deadline.hasExpired()) {
        const QByteArray got = read(1 << 20, int(deadline.remainingTime()));
        // An empty result before the deadline means read stopped on an error or end of file, not
        // on time.
        if (got.isEmpty() && !deadline.hasExpired())
            break; // the line failed; nothing more will come
        out += got;
    }
    return out;
}

void PtyPair::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}
