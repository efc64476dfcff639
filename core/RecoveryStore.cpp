/*
 * Keeps one window's recovery file in one folder and finds the files that earlier runs left there.
 * save hands a snapshot to a writer thread started on first use. writeLoop takes the newest
 * pending snapshot, locks an own file on its first success, and writes with the mutex released
 * while m_writing is set; discard, adoptClaimed and waitForWrites wait on that flag. claimLeftOver
 * runs on the caller's thread, walks unlocked files newest first, and keeps the returned file
 * locked until adoptClaimed or discardClaimed.
 */
#include "RecoveryStore.h"

#include "Console.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>

namespace {
// Lock files (path plus ".lock") and set-aside names do not end in this suffix, so the
// "*.recovery" filter never lists them.
const QString kSuffix = QStringLiteral(".recovery");

std::unique_ptr<QLockFile> lockFor(const QString &path) {
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Only a dead holder makes a lock stale, never its age: a window may run for days.
    lock->setStaleLockTime(0);
    return lock;
}

// A name no other window, in this process or another, can have chosen.
QString newOwnName() {
    // Shared by every store in the process, so two windows naming a file in the same millisecond
    // still get different names.
    static std::atomic<int> counter{0};
    return QStringLiteral("table-%1-%2-%3")
               .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
               .arg(QCoreApplication::applicationPid())
               .arg(++counter) +
           kSuffix;
}

// Beside the file, under a name no recovery file has, so it is never offered again.
QString setAsideName(const QString &path) {
    QString name = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".damaged-%1").arg(n);
    return name;
}
} // namespace

RecoveryStore::RecoveryStore(const QString &folder) : m_folder(folder) {}

RecoveryStore::~RecoveryStore() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // Dropping the unwritten snapshot lets the writer wake only to see m_stop. A write under
        // way finishes first, and join waits for it, so no write can recreate the file removed
        // below.
        m_pending.reset();
    }
    m_changed.notify_all();
    if (m_writer.joinable()) m_writer.join();
    if (!m_ownPath.isEmpty()) QFile::remove(m_ownPath);
    // The locks unlock, and so remove their files, as they go.
}

void RecoveryStore::save(const Recovery::Snapshot &snapshot) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = snapshot;
        if (!m_writer.joinable()) m_writer = std::thread([this] { writeLoop(); });
    }
    m_changed.notify_all();
}

void RecoveryStore::discard() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pending.reset();
    // Waits out a running write so it cannot recreate the file after removal; the own path and
    // lock stay, so a later save writes the same file again.
    m_changed.wait(lock, [this] { return !m_writing; });
    if (!m_ownPath.isEmpty()) QFile::remove(m_ownPath);
}

bool RecoveryStore::waitForWrites(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return !m_pending && !m_writing; });
}

QString RecoveryStore::ownPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownPath;
}

QString RecoveryStore::lastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

int RecoveryStore::writesDone() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writesDone;
}

void RecoveryStore::setWriteReport(WriteReport report) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report = std::move(report);
}

void RecoveryStore::writeLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        // Taken out before writing, so a save made during the write lands in m_pending and is
        // written on the next pass.
        const Recovery::Snapshot snapshot = std::move(*m_pending);
        m_pending.reset();
        if (!takeOwnFile()) {
            Console::printLine(QStringLiteral("recovery not written: ") + m_lastError);
            if (m_report) m_report(m_lastError);
            // The snapshot is dropped and m_writesDone is not counted; the next save tries to take
            // an own file again, under a new name.
            continue;
        }
        const QString path = m_ownPath;
        m_writing = true;
        lock.unlock();
        const QString error = ActionFile::saveAtomically(path, Recovery::encode(snapshot));
        if (!error.isEmpty()) Console::printLine(QStringLiteral("recovery not written: ") + error);
        lock.lock();
        m_writing = false;
        m_lastError = error;
        ++m_writesDone;
        // Called with m_mutex held, so a report that calls a locking method of this store would
        // deadlock.
        if (m_report) m_report(error);
        m_changed.notify_all();
    }
}

bool RecoveryStore::takeOwnFile() {
    if (m_ownLock) return true;
    if (!QDir().mkpath(m_folder)) {
        m_lastError = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return false;
    }
    const QString path = QDir(m_folder).filePath(newOwnName());
    std::unique_ptr<QLockFile> lock = lockFor(path);
    if (!lock->tryLock(0)) {
        m_lastError = QStringLiteral("cannot lock %1").arg(path);
        return false;
    }
    m_ownPath = path;
    m_ownLock = std::move(lock);
    return true;
}

std::optional<RecoveryStore::LeftOver> RecoveryStore::claimLeftOver(QVector<SetAside> *setAside) {
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        // Files already locked once by this store are skipped, so repeated calls move on to the
        // next file.
        if (path == ownPath() || m_passed.contains(path)) continue;
        std::unique_ptr<QLockFile> lock = lockFor(path);
        if (!lock->tryLock(0)) continue; // a running window's
        // Recorded only once locked, so a file that a running window held is tried again on a
        // later call.
        m_passed.append(path);
        QFile file(path);
        QString error;
        std::optional<Recovery::Snapshot> snapshot;
        if (file.open(QIODevice::ReadOnly))
            snapshot = Recovery::decode(file.readAll(), &error);
        else
            error = file.errorString();
        file.close();
        if (!snapshot) {
            const QString keptAs = setAsideName(path);
            // When the rename fails, keptAs is the original path; this file's lock is released as
            // the loop continues.
            setAside->append({path, QFile::rename(path, keptAs) ? keptAs : path, error});
            continue;
        }
        m_claimedPath = path;
        m_claimedLock = std::move(lock);
        return LeftOver{path, *snapshot};
    }
    return std::nullopt;
}

void RecoveryStore::adoptClaimed() {
    if (!m_claimedLock) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_writing; });
    // The wait above keeps the writer off the old own file while it is removed; the move below
    // releases that file's lock.
    if (!m_ownPath.isEmpty()) QFile::remove(m_ownPath);
    m_ownPath = m_claimedPath;
    m_ownLock = std::move(m_claimedLock);
    m_claimedPath.clear();
}

void RecoveryStore::discardClaimed() {
    if (!m_claimedLock) return;
    QFile::remove(m_claimedPath);
    m_claimedLock.reset();
    m_claimedPath.clear();
}
