#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>

class QTemporaryDir;

// The virtual arm started on demand, so a class without an arm can try every feature: the
// selector offers it, choosing it starts it on a port of its own and connects once the port is
// there. It stops with the program (and, should the program die, by itself).
class DemoArm final : public QObject {
    Q_OBJECT
public:
    // script: the virtual arm's virtual_arm.py; filesFolder: its file area, where the groups
    // stored on it are kept between runs.
    DemoArm(const QString &script, const QString &filesFolder, QObject *parent = nullptr);
    ~DemoArm() override;
    Q_DISABLE_COPY_MOVE(DemoArm)

    // Where the program finds the virtual arm: beside its pictures and language files.
    static QString scriptIn(const QString &resourceDirectory);

    // Its script and a Python 3 are there.
    bool isAvailable() const;
    bool isRunning() const;
    // The port of the running arm; empty while it is not ready.
    QString location() const { return m_location; }

    // Starts it, unless it runs already; ready() or failed() follows, once.
    void start();
    void stop();

    static constexpr int kReadyLimitMs = 15000;

signals:
    void ready(const QString &location);
    void failed(const QString &reason);

private:
    void poll();
    void fail(const QString &reason);

    QString m_script;
    QString m_filesFolder;
    QString m_python;
    QProcess m_process;
    QTimer m_poll;
    std::unique_ptr<QTemporaryDir> m_folder; // its ports folder and ready file
    QString m_location;
    int m_waitedMs = 0;
};
