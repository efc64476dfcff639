/*
 * Tests the launcher that runs the virtual arm script from the program. One case starts it, takes
 * the location carried by its ready signal, checks that a second start reports that same location
 * again, and checks that stop removes it. The other case gives a script that is missing or that
 * exits at once, and expects a single failed signal whose text holds the reason, with no ready
 * signal.
 */
#include "DemoArm.h"
#include "TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The virtual arm started from the program: it comes up on a port of its own and goes with the
// program; a missing or failing arm says why instead of hanging.
class TestDemoArm : public QObject {
    Q_OBJECT

private slots:
    void start_readyOnItsOwnPort_andStopRemovesIt();
    void cannotStart_saysWhy_data();
    void cannotStart_saysWhy();
};

void TestDemoArm::start_readyOnItsOwnPort_andStopRemovesIt() {
    QTemporaryDir files;
    DemoArm arm(TestPaths::sourcePath(QStringLiteral("tools/virtual-arm/virtual_arm.py")),
                files.path());
    QVERIFY(arm.isAvailable());
    QSignalSpy ready(&arm, &DemoArm::ready);
    QSignalSpy failed(&arm, &DemoArm::failed);
    arm.start();
    // The wait runs five seconds past the launcher's own ready limit, so a slow start is reported
    // by the launcher before this test gives up.
    QVERIFY(ready.wait(DemoArm::kReadyLimitMs + 5000));
    QCOMPARE(failed.count(), 0);
    const QString location = ready.at(0).at(0).toString();
    QCOMPARE(QFileInfo(location).fileName(), QStringLiteral("demo-arm"));
    QVERIFY(QFileInfo::exists(location));
    QCOMPARE(arm.location(), location);

    arm.start(); // already running: the same port again, no second arm
    // The count is checked with no wait, so the repeated start must emit ready before it returns.
    QCOMPARE(ready.count(), 2);
    QCOMPARE(ready.at(1).at(0).toString(), location);

    arm.stop();
    QVERIFY(!arm.isRunning());
    // The location may go only after stop returns, so the check polls instead of testing once.
    QTRY_VERIFY(!QFileInfo::exists(location));
}

void TestDemoArm::cannotStart_saysWhy_data() {
    QTest::addColumn<QByteArray>("script"); // empty: no script at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("no script") << QByteArray() << "is missing";
    QTest::newRow("ends at once") << QByteArray(
                                         "import sys\nsys.exit('error: the port name is taken')\n")
                                  << "error: the port name is taken";
}

void TestDemoArm::cannotStart_saysWhy() {
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("virtual_arm.py"));
    // An empty script writes no file, so the launcher is pointed at a path that does not exist.
    if (!script.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(script);
    }
    DemoArm arm(path, folder.filePath(QStringLiteral("files")));
    QSignalSpy ready(&arm, &DemoArm::ready);
    QSignalSpy failed(&arm, &DemoArm::failed);
    arm.start();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QVERIFY2(failed.at(0).at(0).toString().contains(reason),
             qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(ready.count(), 0);
    QVERIFY(!arm.isRunning());
}

QTEST_GUILESS_MAIN(TestDemoArm)
#include "tst_demo_arm.moc"
