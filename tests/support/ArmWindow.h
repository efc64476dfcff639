#pragma once

// A window connected to its own virtual arm through the port selector, for end-to-end tests.
// Header-only: only tests that link the window include it.
#include "SerialLink.h"
#include "VirtualArm.h"
#include "WindowHarness.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

struct ArmWindow {
    VirtualArm arm;
    std::unique_ptr<WindowHarness> h;

    // Starts the arm holding these files, builds the window and picks the arm in the selector:
    // the listing after the connect knows the files.
    bool start(const VirtualArmOptions &options = {},
               const QList<QPair<QString, QByteArray>> &files = {}) {
        if (!arm.start(options)) {
            qWarning() << "virtual arm:" << arm.errorString();
            return false;
        }
        for (const auto &[name, content] : files)
            if (!arm.storeFile(name, content)) return false;
        h = std::make_unique<WindowHarness>();
        return pick(arm.portName());
    }

    MainWindow &w() { return *h->window; }

    // Picks the entry with this text in the selector; true when the port is open then, the
    // position read that checks for an arm has been answered and the listing of the groups it
    // holds that follows it is over.
    bool pick(const QString &entry) {
        QSignalSpy listed(&w().arm().groups(), &GroupStore::groupsListed);
        return pickInSelector(w(), entry) && w().arm().isOpen() &&
               QTest::qWaitFor([this] { return !w().arm().motion().jogBusy(); }, 5000) &&
               QTest::qWaitFor([&] { return !listed.isEmpty() || !w().arm().isOpen(); }, 10000) &&
               w().arm().isOpen();
    }

    // The statements after the position read and the listing that follow every connect.
    QStringList statementsAfterConnect() const {
        QStringList result = arm.statements();
        const QStringList connect = {QStringLiteral("arm.read_position()"),
                                     QStringLiteral("import os"), QStringLiteral("os.listdir()")};
        for (const QString &statement : connect) {
            if (result.isEmpty() || result.first() != statement) break;
            result.removeFirst();
        }
        return result;
    }

    // Stores a file on the arm and has the window list the arm's groups again, as after a
    // download; true once the listing is there.
    bool storeListed(const QString &name, const QByteArray &content) {
        QSignalSpy listed(&w().arm().groups(), &GroupStore::groupsListed);
        if (!arm.storeFile(name, content)) return false;
        w().arm().groups().refreshListing();
        return listed.wait(10000);
    }

    // Removes a file from the arm behind the window's back: what the window listed is stale.
    bool removeUnlisted(const QString &name) const {
        return QFile::remove(arm.filesDir() + QLatin1Char('/') + name);
    }

    QStringList sentStartingWith(const QString &prefix) const {
        QStringList result;
        for (const QString &statement : arm.statements())
            if (statement.startsWith(prefix)) result.append(statement);
        return result;
    }

    bool waitForStatement(const QString &statement, int timeoutMs = 10000) const {
        return arm.waitForLog(
            [&](const QJsonObject &e) {
                return e.value(QStringLiteral("statement")).toString() == statement;
            },
            timeoutMs);
    }

    bool showsPicture(const char *name) { return connectionShows(w(), name); }
};
