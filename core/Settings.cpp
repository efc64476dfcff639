/*
 * Keeps the program's settings in an INI-format QSettings store, either the per-user one for
 * "kestro" or a file given by the caller. Each getter checks the kept value and falls back to a
 * default, while every setter goes through write(). write() skips unchanged values, syncs and then
 * calls checkStatus(). checkStatus() keeps three flags so that takeProblem() reports a failure
 * once and takeHealed() reports recovery once after a told problem. While failing, each write
 * moves all values into a freshly opened store, because the old one keeps its error.
 */
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kLanguage = QStringLiteral("language");
const QString kStep = QStringLiteral("jog/step");
const QString kLastPort = QStringLiteral("port/last");
const QString kLastFolder = QStringLiteral("files/lastFolder");
const QString kRecent = QStringLiteral("files/recent");
const QString kGeometry = QStringLiteral("window/geometry");
const QString kViewInFront = QStringLiteral("window/viewInFront");
const QString kViewEnlarged = QStringLiteral("window/viewEnlarged");
const QString kConsoleShown = QStringLiteral("window/console");

// A kept yes or no; anything else gives fallback.
bool flag(const QVariant &value, bool fallback) {
    // Compared as text, so only the exact words true and false count; "1", "yes" or a missing key
    // give fallback.
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return fallback;
}

QString statusText(QSettings::Status status, const QString &file) {
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("%1 cannot be read or written").arg(QDir::toNativeSeparators(file));
    case QSettings::FormatError:
        return QStringLiteral("%1 is damaged").arg(QDir::toNativeSeparators(file));
    }
    // Any status not listed above counts as no problem.
    return {};
}
} // namespace

Settings::Settings() : m_store(openStore()) {
    checkStatus();
}

Settings::Settings(const QString &file) : m_file(file), m_store(openStore()) {
    checkStatus();
}

// Called from the constructors' initializer lists, which works because m_file is declared before
// m_store and so is already set here.
std::unique_ptr<QSettings> Settings::openStore() const {
    if (m_file.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("kestro"), QStringLiteral("kestro"));
    return std::make_unique<QSettings>(m_file, QSettings::IniFormat);
}

Settings::~Settings() {
    m_store->sync();
}

void Settings::checkStatus() {
    QString problem = statusText(m_store->status(), m_store->fileName());
    // QSettings reads a file it may not write without complaint and drops every later write.
    if (problem.isEmpty() && !m_store->isWritable())
        problem = QStringLiteral("%1 cannot be written")
                      .arg(QDir::toNativeSeparators(m_store->fileName()));
    if (!problem.isEmpty()) {
        // Only a failure that follows a healthy spell is told anew; while it keeps failing, a
        // changed message replaces m_problem but is not told again.
        if (!m_failing) m_problemTold = false;
        m_failing = true;
        m_problem = problem;
        return;
    }
    // Healing is flagged only when the problem was told; a failure that takeProblem() never handed
    // out heals silently.
    if (m_failing && m_problemTold) m_healedPending = true;
    m_failing = false;
    m_problem.clear();
}

void Settings::write(const QString &key, const QVariant &value) {
    // While failing, even an unchanged value is written, so every write retries the file.
    if (!m_failing && m_store->value(key) == value) return;
    m_store->setValue(key, value);
    if (m_failing) {
        // A store keeps its first error for good: a fresh one, holding every value of this
        // run, tells whether the file can be written again.
        std::unique_ptr<QSettings> fresh = openStore();
        // allKeys() covers the values read from the file as well as those set in this run, so the
        // fresh store loses nothing.
        const QStringList keys = m_store->allKeys();
        for (const QString &each : keys)
            fresh->setValue(each, m_store->value(each));
        m_store = std::move(fresh);
    }
    m_store->sync();
    checkStatus();
}

QString Settings::takeProblem() {
    // Empty while healthy or once the current problem has been taken.
    if (!m_failing || m_problemTold) return {};
    m_problemTold = true;
    return m_problem;
}

bool Settings::takeHealed() {
    const bool healed = m_healedPending;
    m_healedPending = false;
    return healed;
}

QString Settings::language() const {
    const QString code = m_store->value(kLanguage).toString();
    // Any other code, including a missing key, gives empty.
    return code == QLatin1String("cn") || code == QLatin1String("en") ? code : QString();
}

void Settings::setLanguage(const QString &code) {
    write(kLanguage, code);
}

int Settings::stepPosition(int stepCount, int fallback) const {
    bool ok = false;
    const int position = m_store->value(kStep).toInt(&ok);
    // With stepCount 5, a kept 7 or a kept "x" (ok false) gives fallback; a kept 3 gives 3.
    return ok && position >= 0 && position < stepCount ? position : fallback;
}

void Settings::setStepPosition(int position) {
    write(kStep, position);
}

QString Settings::lastPort() const {
    return m_store->value(kLastPort).toString();
}

void Settings::setLastPort(const QString &deviceName) {
    write(kLastPort, deviceName);
}

QString Settings::lastFolder() const {
    const QString folder = m_store->value(kLastFolder).toString();
    // A folder removed since it was kept gives empty.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Settings::setLastFolder(const QString &folder) {
    write(kLastFolder, folder);
}

QByteArray Settings::windowGeometry() const {
    return m_store->value(kGeometry).toByteArray();
}

void Settings::setWindowGeometry(const QByteArray &geometry) {
    write(kGeometry, geometry);
}

bool Settings::viewInFront() const {
    return flag(m_store->value(kViewInFront), true);
}

void Settings::setViewInFront(bool inFront) {
    write(kViewInFront, inFront);
}

bool Settings::viewEnlarged() const {
    return flag(m_store->value(kViewEnlarged), false);
}

void Settings::setViewEnlarged(bool enlarged) {
    write(kViewEnlarged, enlarged);
}

bool Settings::consoleShown() const {
    // Only the value this program writes shows it: anything else keeps the default.
    return m_store->value(kConsoleShown).toString() == QLatin1String("true");
}

void Settings::setConsoleShown(bool shown) {
    write(kConsoleShown, shown);
}

QStringList Settings::recentFiles() const {
    QStringList files;
    // Drops empty and repeated entries and stops at the limit: a kept [a, "", a, b] gives [a, b].
    for (const QString &path : m_store->value(kRecent).toStringList()) {
        if (path.isEmpty() || files.contains(path)) continue;
        files.append(path);
        if (files.size() == kMaxRecentFiles) break;
    }
    return files;
}

void Settings::addRecentFile(const QString &path) {
    // With eight entries a to h, adding c gives [c, a, b, d, …, h]; adding a new i drops h.
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    write(kRecent, files);
}

void Settings::removeRecentFile(const QString &path) {
    QStringList files = recentFiles();
    files.removeAll(path);
    write(kRecent, files);
}
