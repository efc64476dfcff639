// The arm's motion alone against the virtual arm, without a window: one jog in flight, a row's
// nozzle sent only after its move was taken, a move left unanswered read before the next, and
// every position the arm learns told through one signal.
#include "ArmMotion.h"
#include "ArmRig.h"
#include "Statements.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int kHangMs = 15000;

using Rig = ArmRig<ArmMotion>;
} // namespace

Q_DECLARE_METATYPE(ActionInfo)

namespace {

// Starts the worker and opens the arm's port; true once the first read has told where the arm
// is.
bool connectRig(Rig &rig, const VirtualArm &arm) {
    QSignalSpy read(&rig.part(), &ArmMotion::connectRead);
    rig.worker.start();
    if (!rig.open(arm)) return false;
    rig.part().portOpened();
    return read.wait(kHangMs) && read.first().at(0).toBool();
}

bool settled(ArmMotion &motion) {
    return QTest::qWaitFor([&motion] { return !motion.jogBusy(); }, kHangMs);
}

// The statements that reached the arm after the first position read.
QStringList afterConnect(const VirtualArm &arm) {
    QStringList sent = arm.statements();
    if (!sent.isEmpty() && sent.first() == Statements::readPosition()) sent.removeFirst();
    return sent;
}
} // namespace

class TestArmMotion : public QObject {
    Q_OBJECT
private slots:
    void jogsAfterTeach_oneInFlight_leaveFromWhereTheHandLeftIt();
    void moveToRow_nozzleFollowsOnlyATakenMove_data();
    void moveToRow_nozzleFollowsOnlyATakenMove();
    void moveUnanswered_isInterruptedAndTheNextStepReadsFirst();
    void positionKnown_toldForEveryReadAndConfirmation();
    void silentController_isTypedNoNozzleOrTeachBehindItsSilence();
};

// After teach by hand the first step reads where the hand left the arm; a second click made
// meanwhile waits for that read and for the first step, and leaves from where the first ended,
// never from where the arm stood before the hand moved it.
void TestArmMotion::jogsAfterTeach_oneInFlight_leaveFromWhereTheHandLeftIt() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.teachPosition = QStringLiteral("150,-150,100");
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    ArmMotion &motion = rig.part();
    motion.teach();
    motion.jog(3, 8); // X+, twice, as two quick clicks
    motion.jog(3, 8);
    QVERIFY(settled(motion));
    QCOMPARE(afterConnect(arm),
             QStringList({Statements::teachingMode(), Statements::readPosition(),
                          Statements::setPosition(158, -150, 100, ArmMotion::kJogDurationMs),
                          Statements::setPosition(166, -150, 100, ArmMotion::kJogDurationMs)}));
    QCOMPARE(motion.confirmed(), (ArmPosition{166, -150, 100}));
}

void TestArmMotion::moveToRow_nozzleFollowsOnlyATakenMove_data() {
    QTest::addColumn<ActionInfo>("row");
    QTest::addColumn<bool>("taken");
    QTest::newRow("within reach") << ActionInfo{700, 150, -160, 100, 45, 1} << true;
    QTest::newRow("out of reach") << ActionInfo{700, 400, -160, 100, 45, 1} << false;
}

// A row's marker sends the arm there, then turns the nozzle and sets suction as the row has
// them; a move the arm refuses leaves the nozzle as it was and gives the position it stands at.
void TestArmMotion::moveToRow_nozzleFollowsOnlyATakenMove() {
    QFETCH(ActionInfo, row);
    QFETCH(bool, taken);
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    ArmMotion &motion = rig.part();
    const ArmPosition before = motion.confirmed();
    QSignalSpy refused(&motion, &ArmMotion::positionRefused);
    QSignalSpy angles(&motion, &ArmMotion::nozzleAngleChanged);
    motion.moveToRow(row);
    QVERIFY(settled(motion));
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the move')");
    rig.link.write(sentinel);
    QVERIFY(arm.waitForLog([&](const QJsonObject &e) {
        return e.value(QStringLiteral("statement")).toString() == sentinel;
    }));
    const QString move = Statements::setPosition(row.xValue, row.yValue, row.zValue, row.duration);
    if (taken) {
        QCOMPARE(afterConnect(arm), QStringList({move, Statements::setNozzleAngle(45),
                                                 Statements::nozzleOn(), sentinel}));
        QCOMPARE(motion.nozzleAngle(), 45);
        QVERIFY(motion.suctionOn());
        QCOMPARE(angles.size(), 1);
        QVERIFY(refused.isEmpty());
    } else {
        QCOMPARE(afterConnect(arm), QStringList({move, sentinel}));
        QCOMPARE(motion.nozzleAngle(), 0);
        QVERIFY(!motion.suctionOn());
        QVERIFY(angles.isEmpty());
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).value<ArmPosition>(), before);
        QCOMPARE(motion.working(), before);
    }
}

// A move still running at its time limit is interrupted: it may have moved the arm or not, so
// the next step first reads where the arm is, and leaves from there.
void TestArmMotion::moveUnanswered_isInterruptedAndTheNextStepReadsFirst() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("slow-moves 3000");
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    ArmMotion &motion = rig.part();
    QSignalSpy unanswered(&motion, &ArmMotion::positionUnanswered);
    motion.jog(1, 8); // Y+
    QVERIFY(unanswered.wait(kHangMs));
    QVERIFY(settled(motion));
    QCOMPARE(motion.working(), ArmMotion::kStartPosition); // not taken for moved
    motion.jog(1, 8);
    QVERIFY(settled(motion));
    const QString step = Statements::setPosition(0, -152, 210, ArmMotion::kJogDurationMs);
    QCOMPARE(afterConnect(arm),
             QStringList({step, QStringLiteral("\u0003"), Statements::readPosition(), step,
                          QStringLiteral("\u0003")}));
    // Interrupted before it went, the arm stands where it stood.
    QCOMPARE(motion.confirmed(), ArmMotion::kStartPosition);
}

// The position display and the view follow one signal: every position read or confirmed.
void TestArmMotion::positionKnown_toldForEveryReadAndConfirmation() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.start = QStringLiteral("120,-150,100");
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    Rig rig;
    QSignalSpy known(&rig.part(), &ArmMotion::positionKnown);
    QVERIFY(connectRig(rig, arm));
    ArmMotion &motion = rig.part();
    motion.jog(5, 10); // confirmed
    QVERIFY(settled(motion));
    motion.readPosition(); // read for a row
    QVERIFY(settled(motion));
    motion.goHome(); // the origin, then where the move home ended
    QVERIFY(settled(motion));
    QList<ArmPosition> told;
    for (const QList<QVariant> &arguments : qAsConst(known))
        told.append(arguments.at(0).value<ArmPosition>());
    QCOMPARE(
        told,
        (QList<ArmPosition>{
            {120, -150, 100}, {120, -150, 110}, {120, -150, 110}, {0, -164, 212}, {0, -164, 212}}));
}

// A controller that leaves even the interrupt unanswered could wake any time and run what was
// typed meanwhile: the nozzle's and teach mode's statements wait their turn and are typed only
// once it answers an interrupt again.
void TestArmMotion::silentController_isTypedNoNozzleOrTeachBehindItsSilence() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent 2"); // the first read is answered
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    ArmMotion &motion = rig.part();
    QSignalSpy unanswered(&motion, &ArmMotion::positionUnanswered);
    motion.jog(1, 8);
    QVERIFY(unanswered.wait(kHangMs));
    motion.setSuction(true);
    motion.setNozzleAngle(30);
    motion.teach();
    QVERIFY(motion.suctionOn()); // the controls keep what the user set
    QTRY_VERIFY_WITH_TIMEOUT(rig.worker.waitUntilIdle(0), kHangMs);
    // The arm logs every line even while it answers none, in order: once this one is there,
    // everything typed before it is too.
    const QString sentinel = QStringLiteral("print('after the silence')");
    rig.link.write(sentinel);
    QVERIFY(arm.waitForLog([&](const QJsonObject &e) {
        return e.value(QStringLiteral("statement")).toString() == sentinel;
    }));
    QStringList sent = afterConnect(arm);
    QCOMPARE(sent.takeFirst(), Statements::setPosition(0, -152, 210, ArmMotion::kJogDurationMs));
    QCOMPARE(sent.takeLast(), sentinel);
    for (const QString &statement : qAsConst(sent))
        QCOMPARE(statement, QStringLiteral("\u0003"));
}

QTEST_GUILESS_MAIN(TestArmMotion)
#include "tst_arm_motion.moc"
