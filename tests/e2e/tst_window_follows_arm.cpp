// The window follows the arm: the group Stop ends an online run in the window too, a refused
// move leaves the position where the arm was confirmed and sends nothing after it, the view's
// nozzle goes wherever a read finds the arm, what a run playing refuses it says why, and a lost
// arm resets the controls of the work it ended and says what ended.
#include "ArmWindow.h"
#include "Controls.h"

#include "ActionFile.h"
#include "ImagButton.h"
#include "NumberEdit.h"
#include "WorkspaceView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QVector3D>

namespace {
// Generous: only a hang takes this long.
constexpr int kHangMs = 15000;

void addRow(MainWindow &w, const ArmPosition &at, int duration) {
    w.arm().motion().setWorking(at);
    control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
    click(control<ImagButton>(w, "addActionBtn"));
}

std::optional<QVector3D> viewNozzle(const MainWindow &w) {
    return control<WorkspaceView>(w, "workspaceView")->nozzle();
}

QVector3D vector(const ArmPosition &at) {
    return QVector3D(float(at.x), float(at.y), float(at.z));
}

QString labels(const MainWindow &w) {
    return control<QLabel>(w, "xValueLabel")->text() + control<QLabel>(w, "yValueLabel")->text() +
           control<QLabel>(w, "zValueLabel")->text();
}

QString labelsOf(const ArmPosition &at) {
    return QStringLiteral("X:%1mmY:%2mmZ:%3mm").arg(at.x).arg(at.y).arg(at.z);
}

std::function<bool(const QJsonObject &)> isCall(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("call")).toString() == QLatin1String(name);
    };
}

std::function<bool(const QJsonObject &)> isFault(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("fault")).toString() == QLatin1String(name);
    };
}

// Everything written before this reached the arm: it logs every line in order.
bool armHasAllSent(ArmWindow &a) {
    const QString sentinel = QStringLiteral("print('all sent')");
    a.w().arm().link().write(sentinel);
    return a.waitForStatement(sentinel, kHangMs);
}

// A jog is sent, answered and shown: nothing holds the arm any more.
void verifyJogConfirmed(ArmWindow &a) {
    MainWindow &w = a.w();
    const int y = w.arm().motion().working().y + w.jog().step();
    click(control<ControlView>(w, "controlView")->upBtn);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "yValueLabel")->text(),
                              QStringLiteral("Y:%1mm").arg(y), kHangMs);
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("set_success"));
}

// A table of three rows the arm can reach, started as an online run that plays for seconds.
bool startLongRun(ArmWindow &a, QSignalSpy &rows) {
    MainWindow &w = a.w();
    for (int i = 0; i < 3; ++i)
        addRow(w, {150 + 10 * i, -160, 100}, 3000);
    click(control<QPushButton>(w, "runOnlineBtn"));
    return rows.wait(kHangMs) && w.arm().mode() == ArmModes::Mode::OnlineRun;
}
} // namespace

// What the position read that the window follows comes after.
enum class ReadAfter { Connecting, StoredGroup, TeachThenReadBack, TeachThenJog };
Q_DECLARE_METATYPE(ReadAfter)

class TestWindowFollowsArm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void groupStop_duringOnlineRun_endsTheRunInTheWindow();
    void refusedMove_showsWhereTheArmWasConfirmed();
    void lostArm_duringWork_resetsItsControlsAndSaysWhatEnded_data();
    void lostArm_duringWork_resetsItsControlsAndSaysWhatEnded();
    void viewNozzle_followsEveryRead_data();
    void viewNozzle_followsEveryRead();
    void commandDuringOnlineRun_saysWhy_data();
    void commandDuringOnlineRun_saysWhy();
};

// The group Stop stops whatever the controller plays: an online run ends in the window too,
// its row and pause picture go, and the arm jogs again at once.
void TestWindowFollowsArm::groupStop_duringOnlineRun_endsTheRunInTheWindow() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    QSignalSpy rows(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    QVERIFY(startLongRun(a, rows));
    QTRY_VERIFY(control<QWidget>(w, "transferPanel")->isVisibleTo(&w));
    auto *runButton = control<QPushButton>(w, "runOnlineBtn");
    QVERIFY(runButton->styleSheet().contains(QLatin1String("pause-online.png")));

    click(control<ImagButton>(w, "stopBtn"));
    QVERIFY(a.waitForStatement(QStringLiteral("robot.stopActionGroup()"), kHangMs));
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Idle);
    QVERIFY(!control<QWidget>(w, "transferPanel")->isVisibleTo(&w));
    QVERIFY(runButton->styleSheet().contains(QLatin1String("play-online.png")));
    verifyJogConfirmed(a);
}

// A row's marker sends the arm to a point it cannot reach: once it refuses, the position and
// the view's nozzle are where the arm was confirmed, not the refused target, and the row's
// nozzle angle and suction, which were to follow the move, are not sent.
void TestWindowFollowsArm::refusedMove_showsWhereTheArmWasConfirmed() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    const ArmPosition confirmed = w.arm().motion().confirmed();
    QTRY_COMPARE(viewNozzle(w), std::optional<QVector3D>(vector(confirmed)));
    addRow(w, {400, -160, 100}, 1000); // 431 mm out: beyond the arm's reach
    QVERIFY(typeInCell(w, 0, ActionGroup::Angle, QStringLiteral("30")));
    QVERIFY(typeInCell(w, 0, ActionGroup::Suction, QStringLiteral("1")));
    clickCell(w, w.group().index(0, ActionGroup::Marker));
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((400,-160,100),1000)")));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "xyzSetStatusLabel")->text(),
                              a.h->text("pos_exceeded"), kHangMs);
    QCOMPARE(labels(w), labelsOf(confirmed));
    QCOMPARE(viewNozzle(w), std::optional<QVector3D>(vector(confirmed)));

    QVERIFY(armHasAllSent(a));
    QVERIFY(a.sentStartingWith(QStringLiteral("nozzle.")).isEmpty());
    QCOMPARE(control<QSlider>(w, "nozzleSlider")->value(), 0);
    QCOMPARE(control<QPushButton>(w, "suckUpBtn")->text(), a.h->text("click_suck"));
    verifyJogConfirmed(a); // the next jog starts from there
}

void TestWindowFollowsArm::lostArm_duringWork_resetsItsControlsAndSaysWhatEnded_data() {
    QTest::addColumn<ArmWork>("work");
    QTest::addColumn<QString>("said"); // the language key of what the window says ended
    QTest::newRow("a download") << ArmWork::Download << "download_port_lost";
    QTest::newRow("an online run's upload") << ArmWork::RunUpload << "runupload_port_lost";
    QTest::newRow("an online run") << ArmWork::OnlineRun << "disconnect_to_stop";
    QTest::newRow("a recording: its rows stay") << ArmWork::Recording << "record_port_lost";
    QTest::newRow("an erase") << ArmWork::Erase << "erase_port_lost";
    QTest::newRow("a stored group playing") << ArmWork::StoredGroup << "group_port_lost";
    QTest::newRow("a jog") << ArmWork::Motion << "motion_port_lost";
}

// The cable is pulled while the window has work under way: once the loss and whatever the
// ended work reports late are handled, every control of that work is as at rest, the window
// says what ended (a recording in its box, the rest in a notice) and nothing else, and the
// position shows where the arm was last confirmed.
void TestWindowFollowsArm::lostArm_duringWork_resetsItsControlsAndSaysWhatEnded() {
    QFETCH(ArmWork, work);
    QFETCH(QString, said);
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1; // rows of seconds
    if (work == ArmWork::Download || work == ArmWork::RunUpload) options.baud = 9600;
    if (work == ArmWork::Erase) options.fault = QStringLiteral("hung-files 10000");
    if (work == ArmWork::Motion) options.fault = QStringLiteral("slow-moves 10000");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    for (int i = 0; i < 20; ++i)
        addRow(w, {150 + i, -160, 100}, 3000);
    QVERIFY(a.storeListed(QStringLiteral("4.rob"), ActionFile::write(w.group().actions())));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("4"));
    QSignalSpy rows(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    QSignalSpy lost(&w.arm(), &Arm::portLost);
    switch (work) {
    case ArmWork::Download:
        click(control<ImagButton>(w, "downloadBtn"));
        QVERIFY(a.arm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case ArmWork::RunUpload:
        click(control<QPushButton>(w, "runOnlineBtn"));
        QVERIFY(a.arm.waitForLog(isCall("file.write"), kHangMs));
        break;
    case ArmWork::OnlineRun:
        click(control<QPushButton>(w, "runOnlineBtn"));
        QVERIFY(rows.wait(kHangMs));
        break;
    case ArmWork::Recording:
        click(control<ImagButton>(w, "recordBtn"));
        QVERIFY(a.waitForStatement(QStringLiteral("arm.teaching_mode()"), kHangMs));
        break;
    case ArmWork::Erase:
        click(control<ImagButton>(w, "eraseSingleBtn"));
        QVERIFY(a.arm.waitForLog(isFault("hung-files"), kHangMs));
        break;
    case ArmWork::StoredGroup:
        click(control<ImagButton>(w, "runBtn"));
        QVERIFY(a.arm.waitForLog(isCall("robot.runActionGroup"), kHangMs));
        break;
    case ArmWork::Motion:
        click(control<ControlView>(w, "controlView")->upBtn);
        QVERIFY(a.arm.waitForLog(isFault("slow-moves"), kHangMs));
        break;
    default:
        QFAIL("no such work");
    }
    a.h->dialogs.informations.clear();
    a.arm.pullCable();
    QVERIFY(lost.wait(kHangMs));
    QCOMPARE(lost.first().at(0).value<ArmWork>(), work);
    // What the ended work reports late is handled too.
    QTRY_VERIFY_WITH_TIMEOUT(w.arm().worker().waitUntilIdle(0), kHangMs);
    QCoreApplication::processEvents();

    QCOMPARE(w.arm().mode(), ArmModes::Mode::Disconnected);
    QVERIFY(a.showsPicture("disconnect.png"));
    QVERIFY(control<ImagButton>(w, "downloadBtn")->isEnabled());
    QVERIFY(!control<QWidget>(w, "transferPanel")->isVisibleTo(&w));
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
    QCOMPARE(control<ImagButton>(w, "recordBtn")->labelText(), a.h->text("record"));
    // A run shows the rows it played; anything else, no target the arm did not confirm.
    if (work != ArmWork::OnlineRun) QCOMPARE(labels(w), labelsOf(w.arm().motion().confirmed()));
    if (work == ArmWork::Recording) {
        QCOMPARE(a.h->dialogs.informations.size(), 1);
        QCOMPARE(a.h->dialogs.informations.first().text, a.h->text("record_port_lost"));
    } else {
        QVERIFY(a.h->dialogs.informations.isEmpty());
        const QString notice = w.notice().tipLabel->text();
        QVERIFY2(w.notice().isShow && notice.startsWith(a.h->text(qPrintable(said))),
                 qPrintable(notice));
    }
    // The controls ask for a port, as at rest.
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(a.h->noticeShows(a.h->text("connect_first")));
}

void TestWindowFollowsArm::viewNozzle_followsEveryRead_data() {
    QTest::addColumn<ReadAfter>("after");
    QTest::newRow("read after connecting") << ReadAfter::Connecting;
    QTest::newRow("read after a stored group played to its end") << ReadAfter::StoredGroup;
    QTest::newRow("read back after teaching by hand") << ReadAfter::TeachThenReadBack;
    QTest::newRow("a jog after teaching by hand, from where the hand left it")
        << ReadAfter::TeachThenJog;
}

// Wherever the program reads the arm's position, the labels and the view's nozzle show it.
void TestWindowFollowsArm::viewNozzle_followsEveryRead() {
    QFETCH(ReadAfter, after);
    ArmWindow a;
    VirtualArmOptions options;
    options.start = QStringLiteral("120,-200,150"); // not where the program starts its display
    options.teachPosition = QStringLiteral("180,-120,90"); // where a hand leaves it
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    ArmPosition read{120, -200, 150};
    if (after == ReadAfter::TeachThenReadBack || after == ReadAfter::TeachThenJog) {
        QTRY_COMPARE_WITH_TIMEOUT(labels(w), labelsOf(read), kHangMs);
        click(control<ImagButton>(w, "manualBtn"));
        QVERIFY(a.waitForStatement(QStringLiteral("arm.teaching_mode()")));
        read = {180, -120, 90};
    }
    if (after == ReadAfter::TeachThenReadBack) {
        click(control<ImagButton>(w, "readAngleBtn"));
    } else if (after == ReadAfter::TeachThenJog) {
        // The jog leads on from where the hand left the arm, read first.
        click(control<ControlView>(w, "controlView")->upBtn);
        read.y += w.jog().step();
    } else if (after == ReadAfter::StoredGroup) {
        ActionInfo last;
        last.duration = 200;
        last.xValue = 90;
        last.yValue = -230;
        last.zValue = 80;
        QVERIFY(a.storeListed(QStringLiteral("4.rob"), ActionFile::write({last})));
        control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("4"));
        click(control<ImagButton>(w, "runBtn"));
        read = {90, -230, 80};
    }
    QTRY_COMPARE_WITH_TIMEOUT(labels(w), labelsOf(read), kHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(viewNozzle(w), std::optional<QVector3D>(vector(read)), kHangMs);
}

void TestWindowFollowsArm::commandDuringOnlineRun_saysWhy_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Ctrl+S") << "Ctrl+S";
    QTest::newRow("save button") << "saveFileBtn";
    QTest::newRow("open button") << "openFileBtn";
    QTest::newRow("delete a row") << "deleteActionBtn";
    QTest::newRow("download") << "downloadBtn";
}

// While the table plays on the arm, what would change the table, its file or the controller
// is refused, and the notice says why; nothing is written or asked.
void TestWindowFollowsArm::commandDuringOnlineRun_saysWhy() {
    QFETCH(QString, command);
    QTemporaryDir files;
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy rows(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    QVERIFY(startLongRun(a, rows));
    const QString kept = files.filePath(QStringLiteral("kept.rob"));
    w.group().setPath(kept); // Save writes here without asking, when it may
    a.h->dialogs.openPath = kept;
    a.h->dialogs.savePath = kept;

    if (command == QLatin1String("Ctrl+S")) {
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    } else {
        if (command == QLatin1String("deleteActionBtn"))
            setCurrentCell(control<QTableView>(w, "actionList"), 0, ActionGroup::X);
        click(control<QAbstractButton>(w, qPrintable(command)));
    }
    QVERIFY(a.h->noticeShows(a.h->text("run_busy")));
    QVERIFY(!QFile::exists(kept));
    QVERIFY(a.h->dialogs.fileCaptions.isEmpty());
    QVERIFY(a.h->dialogs.informations.isEmpty());
    QCOMPARE(w.group().size(), 3);
    QCOMPARE(w.arm().mode(), ArmModes::Mode::OnlineRun);
    click(control<QPushButton>(w, "runOnlineBtn")); // the run stops as ever
    QTRY_COMPARE(w.arm().mode(), ArmModes::Mode::Idle);
}

QTEST_MAIN(TestWindowFollowsArm)
#include "tst_window_follows_arm.moc"
