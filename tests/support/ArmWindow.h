#pragma once

// A window connected to its own virtual arm through the port selector, for end-to-end tests.
// Header-only: only tests that link the window include it.
#include "SerialLink.h"
#include "VirtualArm.h"
#include "WindowHarness.h"

#include <QJsonArray>
#include <QLabel>
#include <QtTest>

struct ArmWindow {
    VirtualArm arm;
    std::unique_ptr<WindowHarness> h;

    // Starts the arm, builds the window and picks the arm in the selector.
    bool start(const VirtualArmOptions &options = {}) {
        if (!arm.start(options)) {
            qWarning() << "virtual arm:" << arm.errorString();
            return false;
        }
        h = std::make_unique<WindowHarness>();
        return pick(arm.portName());
    }

    MainWindow &w() { return *h->window; }

    // Picks the entry with this text in the selector; true when the port is open then and
    // the position read that checks for an arm has been answered.
    bool pick(const QString &entry) {
        return pickInSelector(w(), entry) && w().arm().isOpen() &&
               QTest::qWaitFor([this] { return !w().arm().motion().jogBusy(); }, 5000) &&
               w().arm().isOpen();
    }

    // The statements after the position read that follows every connect.
    QStringList statementsAfterConnect() const {
        QStringList result = arm.statements();
        if (!result.isEmpty() && result.first() == QLatin1String("arm.read_position()"))
            result.removeFirst();
        return result;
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
