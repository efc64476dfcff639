// The arm as the owner of its parts, against the virtual arm without a window: what a lost port
// ends and says, the group Stop ending an online run, and the mode it stores through it all.
#include "ActionFile.h"
#include "Arm.h"
#include "Statements.h"
#include "VirtualArm.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int kHangMs = 20000;

QVector<ActionInfo> rows(int count, int durationMs) {
    QVector<ActionInfo> actions;
    for (int i = 0; i < count; ++i)
        actions.append({durationMs, 150 + i, -160, 100, 0, 0});
    return actions;
}

std::function<bool(const QJsonObject &)> isCall(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("call")).toString() == QLatin1String(name);
    };
}

// An arm on the virtual arm's port, its first read answered.
bool connectArm(Arm &arm, const VirtualArm &virtualArm) {
    QSignalSpy read(&arm.motion(), &ArmMotion::connectRead);
    return arm.open(virtualArm.portPath(), virtualArm.portName()).isEmpty() && read.wait(kHangMs) &&
           read.first().at(0).toBool();
}
} // namespace

class TestArm : public QObject {
    Q_OBJECT
private slots:
    void portLost_endsTheWorkAndSaysWhich_data();
    void portLost_endsTheWorkAndSaysWhich();
    void groupStop_duringOnlineRun_endsTheRun();
};

void TestArm::portLost_endsTheWorkAndSaysWhich_data() {
    QTest::addColumn<ArmWork>("work");
    QTest::newRow("nothing") << ArmWork::None;
    QTest::newRow("a download") << ArmWork::Download;
    QTest::newRow("an online run's upload") << ArmWork::RunUpload;
    QTest::newRow("an online run") << ArmWork::OnlineRun;
    QTest::newRow("a recording") << ArmWork::Recording;
    QTest::newRow("a stored group") << ArmWork::StoredGroup;
    QTest::newRow("a jog not yet answered") << ArmWork::Motion;
}

// Whatever the arm was doing ends with its port, and the loss names it, so the window can say
// what ended; the mode is Disconnected, and the next port opened starts idle.
void TestArm::portLost_endsTheWorkAndSaysWhich() {
    QFETCH(ArmWork, work);
    VirtualArm virtualArm;
    VirtualArmOptions options;
    options.speed = 1; // rows of seconds
    if (work == ArmWork::Download || work == ArmWork::RunUpload) options.baud = 9600;
    if (work == ArmWork::Motion) options.fault = QStringLiteral("slow-moves 10000");
    QVERIFY2(virtualArm.start(options), qPrintable(virtualArm.errorString()));
    QVERIFY(virtualArm.storeFile(QStringLiteral("4.rob"), ActionFile::write(rows(3, 5000))));
    Arm arm;
    QVERIFY(connectArm(arm, virtualArm));
    QSignalSpy lost(&arm, &Arm::portLost);
    QSignalSpy started(&arm.onlineRun(), &OnlineRun::runStarted);
    switch (work) {
    case ArmWork::None:
        break;
    case ArmWork::Download:
        QVERIFY(arm.groups().download(rows(20, 1000)));
        QVERIFY(virtualArm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case ArmWork::RunUpload:
        QVERIFY(arm.onlineRun().start(rows(20, 1000)) != 0);
        QVERIFY(virtualArm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case ArmWork::OnlineRun:
        QVERIFY(arm.onlineRun().start(rows(3, 5000)) != 0);
        QVERIFY(started.wait(kHangMs));
        break;
    case ArmWork::Recording:
        QVERIFY(arm.recording().start(1000) != 0);
        QVERIFY(virtualArm.waitForLog(isCall("arm.read_position"), kHangMs));
        break;
    case ArmWork::StoredGroup:
        QVERIFY(arm.groups().run(QStringLiteral("4")));
        QVERIFY(virtualArm.waitForLog(isCall("robot.runActionGroup"), kHangMs));
        break;
    case ArmWork::Motion:
        arm.motion().jog(1, 2);
        QVERIFY(virtualArm.waitForLog(
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("fault")).toString() == QLatin1String("slow-moves");
            },
            kHangMs));
        break;
    default:
        break;
    }
    virtualArm.pullCable();
    QVERIFY(lost.wait(kHangMs));
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().at(0).value<ArmWork>(), work);
    QCOMPARE(arm.mode(), ArmModes::Mode::Disconnected);
    QVERIFY(!arm.transfer());
    QVERIFY(!arm.groups().playing());
    QVERIFY(!arm.recording().active());
    // Whatever the ended work reports late changes nothing: the mode stays.
    QTRY_VERIFY(arm.worker().waitUntilIdle(0));
    QCoreApplication::processEvents();
    QCOMPARE(arm.mode(), ArmModes::Mode::Disconnected);
    QVERIFY(!arm.motion().moving());
    QVERIFY(arm.shutdown(kHangMs));
}

// The group Stop stops whatever group plays on the controller, an online run too: the run ends
// with it, and where the arm stopped is read.
void TestArm::groupStop_duringOnlineRun_endsTheRun() {
    VirtualArm virtualArm;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY2(virtualArm.start(options), qPrintable(virtualArm.errorString()));
    Arm arm;
    QVERIFY(connectArm(arm, virtualArm));
    QSignalSpy started(&arm.onlineRun(), &OnlineRun::runStarted);
    QSignalSpy modes(&arm, &Arm::modeChanged);
    QSignalSpy known(&arm.motion(), &ArmMotion::positionKnown);
    const int run = arm.onlineRun().start(rows(3, 5000));
    QVERIFY(started.wait(kHangMs));
    QCOMPARE(arm.mode(), ArmModes::Mode::OnlineRun);
    QVERIFY(arm.groups().stop());
    QCOMPARE(arm.mode(), ArmModes::Mode::Idle);
    QVERIFY(!arm.onlineRun().isCurrent(run));
    QCOMPARE(modes.last().at(0).value<ArmModes::Mode>(), ArmModes::Mode::Idle);
    QVERIFY(known.wait(kHangMs)); // where the stop left the arm
    QVERIFY(virtualArm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("state")).toString() == QLatin1String("stopped");
    }));
    QVERIFY(arm.shutdown(kHangMs));
}

QTEST_GUILESS_MAIN(TestArm)
#include "tst_arm.moc"
