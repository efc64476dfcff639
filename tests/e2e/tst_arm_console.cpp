// The console's hooks on the arm, against the virtual arm without a window: the link's traffic
// told in order, and the user's own statements sent unchanged under the rule for a silent
// controller.
#include "ArmConsole.h"
#include "ArmRig.h"
#include "Transfer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int kHangMs = 15000;

using Rig = ArmRig<ArmConsole>;

bool connectRig(Rig &rig, const VirtualArm &arm) {
    rig.worker.start();
    return rig.open(arm);
}
} // namespace

Q_DECLARE_METATYPE(ConsoleAnswer::Kind)

class TestArmConsole : public QObject {
    Q_OBJECT
private slots:
    void trafficTap_tellsEveryCrossingInOrder();
    void userStatement_answeredOrInterrupted_data();
    void userStatement_answeredOrInterrupted();
    void userStatement_refusedWhileWorkRuns();
};

// A statement goes out whole, then its echo and answer come back in chunks: the tap tells
// each, sent before received, with times that never go back.
void TestArmConsole::trafficTap_tellsEveryCrossingInOrder() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.baud = 9600; // the answer comes back in several chunks
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    rig.link.setTrafficTap(true);
    QSignalSpy traffic(&rig.link, &ArmLink::traffic);
    QSignalSpy answered(&rig.part(), &ArmConsole::answered);
    QVERIFY(rig.part().send(QStringLiteral("print('tap' * 3)")));
    QVERIFY(answered.wait(kHangMs));
    QCoreApplication::processEvents(); // crossings posted with the answer's last chunk

    QVERIFY(traffic.size() >= 2);
    const auto crossing = [&traffic](int i) { return traffic.at(i).at(0).value<LinkTraffic>(); };
    QCOMPARE(crossing(0).kind, LinkTraffic::Kind::Sent);
    QCOMPARE(crossing(0).bytes, QByteArray("print('tap' * 3)\r\n"));
    QByteArray received;
    for (int i = 1; i < traffic.size(); ++i) {
        QCOMPARE(crossing(i).kind, LinkTraffic::Kind::Received);
        QVERIFY(crossing(i).atMs >= crossing(i - 1).atMs);
        received += crossing(i).bytes;
    }
    QCOMPARE(received, QByteArray("print('tap' * 3)\r\ntaptaptap\r\n>>> "));

    rig.link.setTrafficTap(false);
    traffic.clear();
    QVERIFY(rig.part().send(QStringLiteral("1")));
    QVERIFY(answered.wait(kHangMs));
    QCoreApplication::processEvents();
    QVERIFY(traffic.isEmpty());
}

void TestArmConsole::userStatement_answeredOrInterrupted_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<ConsoleAnswer::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("a result") << "1+1" << ConsoleAnswer::Kind::Answered << "2\r\n";
    QTest::newRow("a failure") << "nozzle.set_angle(500, 1000)" << ConsoleAnswer::Kind::Answered
                               << "Traceback";
    // Still running at its time: interrupted, so it cannot run on behind what comes next.
    QTest::newRow("past its time")
        << "sum(i for i in range(10**10))" << ConsoleAnswer::Kind::Interrupted << "";
    QTest::newRow("a block never ended")
        << "while True: pass" << ConsoleAnswer::Kind::Interrupted << "";
}

// The statement goes out as typed; its answer is what the controller printed up to its
// prompt, or that it was interrupted, after which the controller answers the next at once.
void TestArmConsole::userStatement_answeredOrInterrupted() {
    QFETCH(QString, statement);
    QFETCH(ConsoleAnswer::Kind, kind);
    QFETCH(QString, text);
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    rig.part().setAnswerMs(1000);
    QSignalSpy answered(&rig.part(), &ArmConsole::answered);
    QVERIFY(rig.part().send(statement));
    QVERIFY(answered.wait(kHangMs));
    const auto answer = answered.first().at(0).value<ConsoleAnswer>();
    QCOMPARE(answer.statement, statement);
    QCOMPARE(answer.kind, kind);
    QVERIFY2(text.isEmpty() ? answer.text.isEmpty() : answer.text.startsWith(text),
             qPrintable(answer.text));
    QVERIFY(arm.statements().contains(statement));

    QVERIFY(rig.part().send(QStringLiteral("'next'")));
    QVERIFY(answered.wait(kHangMs));
    const auto next = answered.last().at(0).value<ConsoleAnswer>();
    QCOMPARE(next.kind, ConsoleAnswer::Kind::Answered);
    QCOMPARE(next.text, QStringLiteral("'next'\r\n"));
}

// Anything typed could move the arm or touch its files: refused while other work runs.
void TestArmConsole::userStatement_refusedWhileWorkRuns() {
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    QVERIFY(rig.mode.begin(std::make_shared<Transfer>(Transfer::Kind::Erase, QString())));
    QVERIFY(!rig.part().send(QStringLiteral("os.remove('1.rob')")));
    QVERIFY(rig.mode.set(ArmModes::Mode::Idle));
    QVERIFY(!rig.part().send(QStringLiteral("   ")));
    QVERIFY(rig.part().send(QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(TestArmConsole)
#include "tst_arm_console.moc"
