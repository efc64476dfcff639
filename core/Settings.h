#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

// What the program remembers between runs, in the platform's own place (XDG_CONFIG_HOME on
// Linux). Every value is checked as it is read: one that is missing or makes no sense gives its
// default, so a damaged file never stops the program. A file that cannot be read or written is
// reported once through problem(), and again once it works again (healed()).
class Settings final {
public:
    // The platform's settings file for this program.
    Settings();
    // A file of its own (tests).
    explicit Settings(const QString &file);
    ~Settings();
    Q_DISABLE_COPY_MOVE(Settings)

    static constexpr int kMaxRecentFiles = 8;

    // "cn" or "en"; empty when none was chosen yet (the system's language applies then).
    QString language() const;
    void setLanguage(const QString &code);

    // The position of the chosen step button, 0 to stepCount - 1; fallback when none is kept.
    int stepPosition(int stepCount, int fallback) const;
    void setStepPosition(int position);

    // The device name of the port last opened, as the selector shows it.
    QString lastPort() const;
    void setLastPort(const QString &deviceName);

    // The folder of the last file opened or saved; empty when none.
    QString lastFolder() const;
    void setLastFolder(const QString &folder);

    // The window's saved geometry (QWidget::saveGeometry), empty when none.
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray &geometry);

    // Where the workspace view shares the action table's place: whether the view is in front
    // (the default) or the table.
    bool viewInFront() const;
    void setViewInFront(bool inFront);
    // Whether the workspace view was enlarged over the window's content.
    bool viewEnlarged() const;
    void setViewEnlarged(bool enlarged);

    // Whether the console is shown; hidden until the user shows it.
    bool consoleShown() const;
    void setConsoleShown(bool shown);

    // The files last opened or saved, the newest first, at most kMaxRecentFiles.
    QStringList recentFiles() const;
    // Puts path first, dropping an older entry of the same file and the oldest past the limit.
    void addRecentFile(const QString &path);
    void removeRecentFile(const QString &path);

    // Why the settings cannot be kept, once after it started to fail: empty when nothing new
    // is to be told. Reading it counts as telling.
    QString takeProblem();
    // True once, when the settings work again after a problem was told.
    bool takeHealed();

private:
    std::unique_ptr<QSettings> openStore() const;
    void write(const QString &key, const QVariant &value);
    void checkStatus();

    QString m_file; // empty: the platform's place

    std::unique_ptr<QSettings> m_store;
    bool m_failing = false;
    bool m_problemTold = false;
    bool m_healedPending = false;
    QString m_problem;
};
