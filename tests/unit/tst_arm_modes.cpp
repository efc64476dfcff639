/*
 * Checks ArmModes' two rule tables through data-driven slots. allowed(command, mode) says whether
 * a command may run in a mode, and refusalNotice gives the notice key for a refusal, or null when
 * there is none. changeAllowed(from, to) says whether the stored mode may move between two modes.
 * Every row of rule checks both calls, so an allowed command must also have no notice. The modes
 * covered are Disconnected, Idle, Transfer, RunUpload, OnlineRun and Recording.
 */
#include "ArmModes.h"

#include <QTest>

using ArmModes::Command;
using ArmModes::Mode;

// Lets Command and Mode sit in QTest data columns and come back out through QFETCH.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Mode)

// What each mode allows, and the notice a refusal shows (empty: refused without a word).
class TestArmModes : public QObject {
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void change_data();
    void change();
};

// Each row is command, mode, whether it is allowed, and the notice key, which is empty for allowed
// rows and silent refusals. In these rows Recording refuses with recording_busy, except Suction
// and NozzleAngle, which it allows. Transfer and RunUpload refuse what goes to the controller with
// transfer_busy. During OnlineRun, moving commands get arm_busy while table and file work gets
// run_busy.
void TestArmModes::rule_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("notice");
    // A null QString, equal to the null notice that rule() makes from a null key.
    const QString none;
    const QString connectFirst = QStringLiteral("connect_first");
    const QString busy = QStringLiteral("recording_busy");
    const QString armBusy = QStringLiteral("arm_busy");
    const QString transferBusy = QStringLiteral("transfer_busy");
    // What a run playing the table refuses, it says why: nothing is ignored without a word.
    const QString runBusy = QStringLiteral("run_busy");

    QTest::newRow("jog, idle") << Command::Jog << Mode::Idle << true << none;
    QTest::newRow("jog, no port") << Command::Jog << Mode::Disconnected << false << connectFirst;
    // Nothing reaches the controller while a transfer runs: it would land inside the file, or
    // wait behind it and move the arm long after it was meant.
    QTest::newRow("jog, during a transfer")
        << Command::Jog << Mode::Transfer << false << transferBusy;
    // A run's upload counts as a transfer here, so Jog gets transfer_busy rather than arm_busy.
    QTest::newRow("jog, run's upload") << Command::Jog << Mode::RunUpload << false << transferBusy;
    QTest::newRow("jog, run playing") << Command::Jog << Mode::OnlineRun << false << armBusy;
    QTest::newRow("jog, recording") << Command::Jog << Mode::Recording << false << busy;

    // Unlike Jog, MoveToRow needs no port and gives no notice then.
    QTest::newRow("marker, no port") << Command::MoveToRow << Mode::Disconnected << true << none;
    QTest::newRow("marker, run playing")
        << Command::MoveToRow << Mode::OnlineRun << false << armBusy;
    QTest::newRow("marker, during a transfer")
        << Command::MoveToRow << Mode::Transfer << false << transferBusy;
    QTest::newRow("marker, recording") << Command::MoveToRow << Mode::Recording << false << busy;

    QTest::newRow("suction, run playing")
        << Command::Suction << Mode::OnlineRun << false << armBusy;
    QTest::newRow("suction, during a transfer")
        << Command::Suction << Mode::Transfer << false << transferBusy;
    QTest::newRow("suction, run's upload")
        << Command::Suction << Mode::RunUpload << false << transferBusy;
    QTest::newRow("nozzle angle, no port: the controls only")
        << Command::NozzleAngle << Mode::Disconnected << true << none;
    QTest::newRow("nozzle angle, during a transfer")
        << Command::NozzleAngle << Mode::Transfer << false << transferBusy;
    QTest::newRow("nozzle angle, recording")
        << Command::NozzleAngle << Mode::Recording << true << none;
    QTest::newRow("teach, during a transfer: typed into the file")
        << Command::Teach << Mode::Transfer << false << transferBusy;
    QTest::newRow("run group, during a transfer")
        << Command::RunGroup << Mode::Transfer << false << transferBusy;
    QTest::newRow("read position, during a transfer: nothing waits behind it")
        << Command::ReadPosition << Mode::Transfer << false << transferBusy;
    // Suction, like NozzleAngle, stays allowed while recording.
    QTest::newRow("suction, recording") << Command::Suction << Mode::Recording << true << none;
    QTest::newRow("teach, no port")
        << Command::Teach << Mode::Disconnected << false << connectFirst;

    // While a run plays, ReadPosition is allowed even though Jog is refused.
    QTest::newRow("read position, run playing")
        << Command::ReadPosition << Mode::OnlineRun << true << none;
    QTest::newRow("read position, recording")
        << Command::ReadPosition << Mode::Recording << false << busy;

    QTest::newRow("download, idle") << Command::Download << Mode::Idle << true << none;
    // The only Transfer refusal in these rows with no notice.
    QTest::newRow("download, during a download: its button is off")
        << Command::Download << Mode::Transfer << false << none;
    QTest::newRow("download, run playing")
        << Command::Download << Mode::OnlineRun << false << runBusy;
    QTest::newRow("download, run's upload")
        << Command::Download << Mode::RunUpload << false << transferBusy;
    QTest::newRow("download, recording") << Command::Download << Mode::Recording << false << busy;
    QTest::newRow("download, no port")
        << Command::Download << Mode::Disconnected << false << connectFirst;

    QTest::newRow("erase, recording") << Command::Erase << Mode::Recording << false << busy;
    QTest::newRow("erase, run playing") << Command::Erase << Mode::OnlineRun << false << runBusy;
    QTest::newRow("erase, during a download")
        << Command::Erase << Mode::Transfer << false << transferBusy;

    QTest::newRow("run group, recording") << Command::RunGroup << Mode::Recording << false << busy;
    QTest::newRow("stop group, run playing")
        << Command::StopGroup << Mode::OnlineRun << true << none;
    QTest::newRow("stop group, during a transfer: typed into the file")
        << Command::StopGroup << Mode::Transfer << false << transferBusy;

    // The OnlineRun command is allowed during its own mode and during RunUpload, where the row
    // names say it stops or cancels.
    QTest::newRow("online run, run playing: stops it")
        << Command::OnlineRun << Mode::OnlineRun << true << none;
    QTest::newRow("online run, run's upload: cancels it")
        << Command::OnlineRun << Mode::RunUpload << true << none;
    // A run pressed after a download's Cancel must not start while that download cleans up.
    QTest::newRow("online run, during a download")
        << Command::OnlineRun << Mode::Transfer << false << transferBusy;
    QTest::newRow("online run, recording")
        << Command::OnlineRun << Mode::Recording << false << busy;

    QTest::newRow("record, run playing") << Command::Record << Mode::OnlineRun << false << runBusy;
    QTest::newRow("record, no port")
        << Command::Record << Mode::Disconnected << false << connectFirst;

    QTest::newRow("edit, no port") << Command::EditTable << Mode::Disconnected << true << none;
    // EditTable is allowed during a transfer but refused with run_busy during RunUpload and
    // OnlineRun.
    QTest::newRow("edit, during a transfer: the table is the user's")
        << Command::EditTable << Mode::Transfer << true << none;
    QTest::newRow("edit, run's upload")
        << Command::EditTable << Mode::RunUpload << false << runBusy;
    QTest::newRow("edit, run playing") << Command::EditTable << Mode::OnlineRun << false << runBusy;
    QTest::newRow("edit, recording") << Command::EditTable << Mode::Recording << false << busy;
    // AddRow, unlike EditTable, stays allowed while a run uploads or plays.
    QTest::newRow("add row, run playing") << Command::AddRow << Mode::OnlineRun << true << none;
    QTest::newRow("add row, run's upload") << Command::AddRow << Mode::RunUpload << true << none;
    QTest::newRow("add row, recording") << Command::AddRow << Mode::Recording << false << busy;

    QTest::newRow("open, run playing") << Command::Open << Mode::OnlineRun << false << runBusy;
    QTest::newRow("open, recording") << Command::Open << Mode::Recording << false << busy;
    QTest::newRow("save, run playing: says why")
        << Command::Save << Mode::OnlineRun << false << runBusy;
    // In RunUpload, Save gets run_busy, not the transfer_busy that Jog or Download get in the same
    // mode.
    QTest::newRow("save, run's upload: says why")
        << Command::Save << Mode::RunUpload << false << runBusy;
    QTest::newRow("save, recording") << Command::Save << Mode::Recording << false << busy;
    QTest::newRow("save, no port") << Command::Save << Mode::Disconnected << true << none;
    QTest::newRow("save, during a download") << Command::Save << Mode::Transfer << true << none;

    QTest::newRow("cancel, during a transfer") << Command::Cancel << Mode::Transfer << true << none;
    QTest::newRow("cancel, run's upload") << Command::Cancel << Mode::RunUpload << true << none;
    // Cancel is allowed only where something is being transferred; elsewhere it is refused without
    // a notice.
    QTest::newRow("cancel, nothing to cancel") << Command::Cancel << Mode::Idle << false << none;
    QTest::newRow("cancel, run playing") << Command::Cancel << Mode::OnlineRun << false << none;

    // What the user types at the console could do anything: only while nothing else runs.
    QTest::newRow("statement, idle") << Command::UserStatement << Mode::Idle << true << none;
    QTest::newRow("statement, no port")
        << Command::UserStatement << Mode::Disconnected << false << connectFirst;
    QTest::newRow("statement, during a transfer")
        << Command::UserStatement << Mode::Transfer << false << transferBusy;
    QTest::newRow("statement, run's upload")
        << Command::UserStatement << Mode::RunUpload << false << transferBusy;
    QTest::newRow("statement, run playing")
        << Command::UserStatement << Mode::OnlineRun << false << runBusy;
    QTest::newRow("statement, recording")
        << Command::UserStatement << Mode::Recording << false << busy;
    // ListGroups follows the same pattern as UserStatement: transfer_busy during a transfer,
    // run_busy during a run.
    QTest::newRow("listing, idle") << Command::ListGroups << Mode::Idle << true << none;
    QTest::newRow("listing, during a transfer")
        << Command::ListGroups << Mode::Transfer << false << transferBusy;
    QTest::newRow("listing, run playing")
        << Command::ListGroups << Mode::OnlineRun << false << runBusy;
}

// refusalNotice returns a C string or null. Null becomes a null QString, so it matches the
// expected "none", while a key is read as Latin-1 and compared with the expected text.
void TestArmModes::rule() {
    QFETCH(Command, command);
    QFETCH(Mode, mode);
    QFETCH(bool, allowed);
    QFETCH(QString, notice);
    QCOMPARE(ArmModes::allowed(command, mode), allowed);
    const char *key = ArmModes::refusalNotice(command, mode);
    QCOMPARE(key ? QString::fromLatin1(key) : QString(), notice);
}

// The stored mode changes only where the mode it leaves lets it: work starts from idle, ends
// back in idle, and a lost port ends anything.
void TestArmModes::change_data() {
    QTest::addColumn<Mode>("from");
    QTest::addColumn<Mode>("to");
    QTest::addColumn<bool>("allowed");
    // Disconnected may move to Idle but not straight into work such as Transfer.
    QTest::newRow("opened") << Mode::Disconnected << Mode::Idle << true;
    QTest::newRow("no work without a port") << Mode::Disconnected << Mode::Transfer << false;
    QTest::newRow("a download starts") << Mode::Idle << Mode::Transfer << true;
    QTest::newRow("a download ends") << Mode::Transfer << Mode::Idle << true;
    // In these rows Transfer leads only back to Idle: neither a run's upload nor a recording may
    // follow it directly.
    QTest::newRow("no run behind a download") << Mode::Transfer << Mode::RunUpload << false;
    QTest::newRow("no recording behind a download") << Mode::Transfer << Mode::Recording << false;
    // A run goes from RunUpload to OnlineRun. Both it and a playing run may drop back to Idle.
    QTest::newRow("a run's file typed, it plays") << Mode::RunUpload << Mode::OnlineRun << true;
    QTest::newRow("a run's upload cancelled") << Mode::RunUpload << Mode::Idle << true;
    QTest::newRow("a run ends") << Mode::OnlineRun << Mode::Idle << true;
    QTest::newRow("no transfer during a run") << Mode::OnlineRun << Mode::Transfer << false;
    QTest::newRow("no recording during a run") << Mode::OnlineRun << Mode::Recording << false;
    // A lost port moves OnlineRun or Recording straight to Disconnected, without passing through
    // Idle.
    QTest::newRow("a run's port lost") << Mode::OnlineRun << Mode::Disconnected << true;
    QTest::newRow("a recording's port lost") << Mode::Recording << Mode::Disconnected << true;
    QTest::newRow("no run during a recording") << Mode::Recording << Mode::RunUpload << false;
}

// Only the changeAllowed predicate is checked; no mode is stored or changed here.
void TestArmModes::change() {
    QFETCH(Mode, from);
    QFETCH(Mode, to);
    QFETCH(bool, allowed);
    QCOMPARE(ArmModes::changeAllowed(from, to), allowed);
}

// Runs without a GUI. The .moc include is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_GUILESS_MAIN(TestArmModes)
#include "tst_arm_modes.moc"
