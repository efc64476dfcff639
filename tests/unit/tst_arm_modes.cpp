#include "ArmModes.h"

#include <QTest>

using ArmModes::Command;
using ArmModes::Mode;

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Mode)

// What each mode allows, and the notice a refusal shows (empty: refused without a word).
class TestArmModes : public QObject {
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
};

void TestArmModes::rule_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("notice");
    const QString none;
    const QString connectFirst = QStringLiteral("connect_first");
    const QString busy = QStringLiteral("recording_busy");
    const QString armBusy = QStringLiteral("arm_busy");
    // What a run playing the table refuses, it says why: nothing is ignored without a word.
    const QString runBusy = QStringLiteral("run_busy");

    QTest::newRow("jog, idle") << Command::Jog << Mode::Idle << true << none;
    QTest::newRow("jog, no port") << Command::Jog << Mode::Disconnected << false << connectFirst;
    // A motion is never queued behind other work: it would reach the arm long after.
    QTest::newRow("jog, during a transfer") << Command::Jog << Mode::Transfer << false << armBusy;
    QTest::newRow("jog, run playing") << Command::Jog << Mode::OnlineRun << false << armBusy;
    QTest::newRow("jog, run marked without port")
        << Command::Jog << Mode::OnlineRunUnlinked << false << armBusy;
    QTest::newRow("jog, recording") << Command::Jog << Mode::Recording << false << busy;

    QTest::newRow("marker, no port") << Command::MoveToRow << Mode::Disconnected << true << none;
    QTest::newRow("marker, run playing")
        << Command::MoveToRow << Mode::OnlineRun << false << armBusy;
    QTest::newRow("marker, during a transfer")
        << Command::MoveToRow << Mode::Transfer << false << armBusy;
    QTest::newRow("marker, recording") << Command::MoveToRow << Mode::Recording << false << busy;

    QTest::newRow("suction, run playing")
        << Command::Suction << Mode::OnlineRun << false << armBusy;
    QTest::newRow("suction, during a transfer")
        << Command::Suction << Mode::Transfer << false << armBusy;
    QTest::newRow("suction, run marked without port")
        << Command::Suction << Mode::OnlineRunUnlinked << false << armBusy;
    QTest::newRow("nozzle angle, no port: the controls only")
        << Command::NozzleAngle << Mode::Disconnected << true << none;
    QTest::newRow("nozzle angle, during a transfer")
        << Command::NozzleAngle << Mode::Transfer << false << armBusy;
    QTest::newRow("nozzle angle, recording")
        << Command::NozzleAngle << Mode::Recording << true << none;
    QTest::newRow("teach, during a transfer: typed into the file")
        << Command::Teach << Mode::Transfer << false << armBusy;
    QTest::newRow("run group, during a transfer")
        << Command::RunGroup << Mode::Transfer << false << armBusy;
    QTest::newRow("read position, during a transfer: waits in the queue")
        << Command::ReadPosition << Mode::Transfer << true << none;
    QTest::newRow("suction, recording") << Command::Suction << Mode::Recording << true << none;
    QTest::newRow("teach, no port")
        << Command::Teach << Mode::Disconnected << false << connectFirst;

    QTest::newRow("read position, run playing")
        << Command::ReadPosition << Mode::OnlineRun << true << none;
    QTest::newRow("read position, recording")
        << Command::ReadPosition << Mode::Recording << false << busy;

    QTest::newRow("download, idle") << Command::Download << Mode::Idle << true << none;
    QTest::newRow("download, during a download")
        << Command::Download << Mode::Transfer << false << none;
    QTest::newRow("download, run playing")
        << Command::Download << Mode::OnlineRun << false << runBusy;
    QTest::newRow("download, recording") << Command::Download << Mode::Recording << false << busy;
    QTest::newRow("download, no port")
        << Command::Download << Mode::Disconnected << false << connectFirst;

    QTest::newRow("erase, recording: waits in the queue")
        << Command::Erase << Mode::Recording << true << none;
    QTest::newRow("erase, run playing") << Command::Erase << Mode::OnlineRun << false << runBusy;
    QTest::newRow("erase, during a download") << Command::Erase << Mode::Transfer << true << none;

    QTest::newRow("run group, recording") << Command::RunGroup << Mode::Recording << false << busy;
    QTest::newRow("stop group, run playing")
        << Command::StopGroup << Mode::OnlineRun << true << none;
    QTest::newRow("stop group, run marked without port")
        << Command::StopGroup << Mode::OnlineRunUnlinked << false << connectFirst;

    QTest::newRow("online run, run playing: stops it")
        << Command::OnlineRun << Mode::OnlineRun << true << none;
    QTest::newRow("online run, run marked without port")
        << Command::OnlineRun << Mode::OnlineRunUnlinked << false << connectFirst;
    QTest::newRow("online run, recording")
        << Command::OnlineRun << Mode::Recording << false << busy;

    QTest::newRow("record, run playing") << Command::Record << Mode::OnlineRun << false << runBusy;
    QTest::newRow("record, no port")
        << Command::Record << Mode::Disconnected << false << connectFirst;

    QTest::newRow("edit, no port") << Command::EditTable << Mode::Disconnected << true << none;
    QTest::newRow("edit, run playing") << Command::EditTable << Mode::OnlineRun << false << runBusy;
    QTest::newRow("edit, recording") << Command::EditTable << Mode::Recording << false << busy;
    QTest::newRow("add row, run playing") << Command::AddRow << Mode::OnlineRun << true << none;
    QTest::newRow("add row, run marked without port")
        << Command::AddRow << Mode::OnlineRunUnlinked << true << none;
    QTest::newRow("add row, recording") << Command::AddRow << Mode::Recording << false << busy;

    QTest::newRow("open, run playing") << Command::Open << Mode::OnlineRun << false << runBusy;
    QTest::newRow("open, recording") << Command::Open << Mode::Recording << false << busy;
    QTest::newRow("save, run playing") << Command::Save << Mode::OnlineRun << false << runBusy;
    QTest::newRow("save, run marked without port")
        << Command::Save << Mode::OnlineRunUnlinked << false << runBusy;
    QTest::newRow("save, recording") << Command::Save << Mode::Recording << false << busy;
    QTest::newRow("save, no port") << Command::Save << Mode::Disconnected << true << none;
}

void TestArmModes::rule() {
    QFETCH(Command, command);
    QFETCH(Mode, mode);
    QFETCH(bool, allowed);
    QFETCH(QString, notice);
    QCOMPARE(ArmModes::allowed(command, mode), allowed);
    const char *key = ArmModes::refusalNotice(command, mode);
    QCOMPARE(key ? QString::fromLatin1(key) : QString(), notice);
}

QTEST_GUILESS_MAIN(TestArmModes)
#include "tst_arm_modes.moc"
