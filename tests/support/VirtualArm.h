#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

// A point of the path a hand moves the arm along in teach mode: reached `ms` milliseconds
// after the path starts, held until the next point's time.
struct HandPoint {
    int ms;
    double x, y, z;
};

// How a test's virtual arm behaves; whatever is not given is temporary per instance.
struct VirtualArmOptions {
    QString name = QStringLiteral("virtual-arm"); // the port's name: the link's file name
    double speed = 50.0;                          // action groups play this many times faster
    // "", "silent", "garbage", "traceback-on-write [N]" (from the Nth non-empty fp.write on,
    // default the 1st), "vanish-after N", "drop-bytes [N]" (the Nth non-empty fp.write,
    // default the 2nd, stores one byte less but answers in full), "flip-byte [N]" (the same,
    // but one byte changed instead), "extra-byte [N]" (the same, one byte more),
    // "silent-open [N]" (the Nth open() hangs until interrupted, default the 1st),
    // "refuse-remove [N]" (os.remove fails from the Nth on, default the 1st),
    // "slow-crc [US]" (binascii.crc32 takes US microseconds a byte, default 2000),
    // "slow-files [MS]" (os.listdir, os.remove and os.rename take MS ms, default 300),
    // "late-files [MS]" (os.remove and os.rename are done at once, answered MS ms later),
    // "hung-files [MS]" (os.remove and os.rename wait MS ms before acting; an interrupt leaves
    // them undone), "slow-moves [MS]" (arm.set_position waits MS ms before the arm goes; an
    // interrupt leaves it where it stood) or "miss-read [N]" (every Nth arm.read_position()
    // prints nothing, default every 3rd);
    // see tools/virtual-arm/README.md
    QString fault;
    QString origin;        // "x,y,z" for arm.ORIGIN; empty: (0.0, -163.5, 212.5)
    QString start;         // "x,y,z" where the arm stands at start; empty: (0, -160, 210)
    QString teachPosition; // "x,y,z" where teaching_mode() puts the arm; empty: it stays
    QString portsDir;      // a ports folder to share with other arms; empty: one of its own
    int baud = 0;          // paces both directions at this rate, 10 bits a byte; 0: unpaced
    bool binascii = true;  // false: `import binascii` fails, as on a firmware without it
    // false: os.rename() over an existing file raises OSError instead of replacing it
    bool renameReplaces = true;
    // Where a hand moves the arm once teaching_mode() is called; setHandPath() changes it.
    QVector<HandPoint> handPath;
};

// A virtual arm process (tools/virtual-arm) for end-to-end tests, with its own ports folder,
// file area and call log. start() points KESTRO_VIRTUAL_PORTS of this process at its ports
// folder, so the program's port list finds it; the destructor stops it and restores that.
class VirtualArm final {
public:
    VirtualArm();
    ~VirtualArm();
    Q_DISABLE_COPY_MOVE(VirtualArm)

    // Starts the arm and waits (bounded) until its link is in place. False with
    // errorString() when it could not, saying why (with what the arm wrote on its way out).
    bool start(const VirtualArmOptions &options = VirtualArmOptions());
    QString errorString() const { return m_error; }
    bool isRunning() const;
    bool waitForExit(int timeoutMs); // true once the process has ended (e.g. vanish-after N)

    QString portName() const { return m_options.name; } // as the port selector shows it
    QString portPath() const { return m_portPath; }     // the link: what the program opens
    QString portsDir() const { return m_portsDir; }
    QString filesDir() const { return m_filesDir; }
    QString logPath() const { return m_logPath; }
    QString handPathFile() const { return m_handPathFile; }

    // Replaces the hand path while the arm runs (the whole file at once). In teach mode the
    // new path starts at once, from where the hand holds the arm; otherwise at the next
    // teaching_mode().
    bool setHandPath(const QVector<HandPoint> &points) const;

    // The controller's file system, byte for byte.
    QByteArray storedFile(const QString &name) const; // empty when missing
    QStringList storedFiles() const;                  // names in order
    bool storeFile(const QString &name, const QByteArray &content) const;

    // The call log, read again on every call: one object per line, in order.
    QList<QJsonObject> log() const;
    QStringList statements() const; // the received lines as text; the interrupt is "\u0003"
    bool waitForLog(const std::function<bool(const QJsonObject &)> &predicate,
                    int timeoutMs = 10000) const;

    // From now on the line goes as fast as the pseudo-terminal (SIGUSR1), for a test that
    // needed a slow line only for a while; true once the arm has logged the change.
    bool unpaceLine(int timeoutMs = 10000);

    // Removes the link only, as a pulled cable makes the port disappear; the arm keeps running
    // and a line that is already open keeps working.
    void pullCable();
    // SIGTERM by pid, a bounded wait, then SIGKILL; the link is gone afterwards.
    void stop();

private:
    bool fail(const QString &why); // stops the arm, keeps why and what it wrote; false
    QString armOutput() const;     // what the arm wrote on standard error
    void restoreEnvironment();

    VirtualArmOptions m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
    QString m_portsDir;
    QString m_filesDir;
    QString m_logPath;
    QString m_errorPath;
    QString m_handPathFile;
    QString m_portPath;
    bool m_environmentSet = false;
    bool m_hadEnvironment = false;
    QByteArray m_previousEnvironment;
};

// A raw line to a port for tests that do not use the program's serial classes: opened with
// termios at 115200 8N1 raw, statements framed exactly as the program frames them.
class RawLine final {
public:
    static constexpr int kDeadlineMs = 10000;

    explicit RawLine(const QString &path);
    ~RawLine();
    Q_DISABLE_COPY_MOVE(RawLine)

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    bool hungUp() const { return m_hungUp; } // the other side went away
    void close();

    bool send(const QByteArray &statement); // the statement, then CR LF
    bool sendRaw(const QByteArray &bytes);
    bool sendInterrupt(); // the bytes 3, 13, 10

    // Everything received until `text` has arrived, `done` holds, the line has been quiet for
    // quietMs, or it hangs up; always bounded by timeoutMs.
    QByteArray readUntil(const QByteArray &text, int timeoutMs = kDeadlineMs);
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done,
                         int timeoutMs = kDeadlineMs);
    QByteArray readUntilQuiet(int quietMs, int timeoutMs = kDeadlineMs);
    bool waitForHangUp(int timeoutMs = kDeadlineMs);

    // Sends a statement and returns what follows its echo up to the next ">>> " prompt.
    QByteArray ask(const QByteArray &statement, int timeoutMs = kDeadlineMs);

private:
    bool writeAll(const QByteArray &bytes);
    bool readMore(int waitMs); // false when nothing came within waitMs

    int m_fd = -1;
    QString m_error;
    bool m_hungUp = false;
    QByteArray m_unread;
};
