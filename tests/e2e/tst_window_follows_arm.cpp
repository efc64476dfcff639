// The window follows the arm: the group Stop ends an online run in the window too, a refused
// move leaves the position where the arm was confirmed, the view's nozzle goes wherever a read
// finds the arm, and what a run playing refuses it says why.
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

class TestWindowFollowsArm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void groupStop_duringOnlineRun_endsTheRunInTheWindow();
    void refusedMove_showsWhereTheArmWasConfirmed();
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
// the view's nozzle are where the arm was confirmed, not the refused target.
void TestWindowFollowsArm::refusedMove_showsWhereTheArmWasConfirmed() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    const ArmPosition confirmed = w.arm().motion().confirmed();
    QTRY_COMPARE(viewNozzle(w), std::optional<QVector3D>(vector(confirmed)));
    addRow(w, {400, -160, 100}, 1000); // 431 mm out: beyond the arm's reach
    clickCell(w, w.group().index(0, ActionGroup::Marker));
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((400,-160,100),1000)")));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "xyzSetStatusLabel")->text(),
                              a.h->text("pos_exceeded"), kHangMs);
    QCOMPARE(labels(w), labelsOf(confirmed));
    QCOMPARE(viewNozzle(w), std::optional<QVector3D>(vector(confirmed)));
    verifyJogConfirmed(a); // the next jog starts from there
}

void TestWindowFollowsArm::viewNozzle_followsEveryRead_data() {
    QTest::addColumn<bool>("storedGroup");
    QTest::newRow("read after connecting") << false;
    QTest::newRow("read after a stored group played to its end") << true;
}

// Wherever the program reads the arm's position, the labels and the view's nozzle show it.
void TestWindowFollowsArm::viewNozzle_followsEveryRead() {
    QFETCH(bool, storedGroup);
    ArmWindow a;
    VirtualArmOptions options;
    options.start = QStringLiteral("120,-200,150"); // not where the program starts its display
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    ArmPosition read{120, -200, 150};
    if (storedGroup) {
        ActionInfo last;
        last.duration = 200;
        last.xValue = 90;
        last.yValue = -230;
        last.zValue = 80;
        QVERIFY(a.arm.storeFile(QStringLiteral("4.rob"), ActionFile::write({last})));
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
