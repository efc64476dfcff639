// Long work shown and stopped: a download's and an online run's upload with their Cancel on a
// slow line, the question closing asks while work goes on (a download, an online run, a
// recording), and the workspace view's nozzle following the arm.
#include "ArmWindow.h"
#include "Controls.h"

#include "FileTransfer.h"
#include "ImagButton.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "WorkspaceView.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {
void addRows(MainWindow &w, int count, int duration = 1000) {
    for (int i = 0; i < count; ++i) {
        w.arm().motion().setWorking({100 + 3 * i, -160 - 2 * i, 150 + i});
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

int writesSent(const ArmWindow &a) {
    return a.sentStartingWith(QStringLiteral("fp.write(")).size();
}

const QByteArray kOldGroup = QByteArrayLiteral("the group stored before");

bool storeOnArm(const ArmWindow &a, const QString &name, const QByteArray &content) {
    QFile file(a.arm.filesDir() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The worker goes on after work was stopped: it takes the next task and reports it.
bool workerAnswers(MainWindow &w) {
    QSignalSpy read(&w.arm().motion(), &ArmMotion::positionRead);
    QSignalSpy unread(&w.arm().motion(), &ArmMotion::positionUnread);
    w.arm().motion().readPosition();
    return QTest::qWaitFor([&] { return read.size() + unread.size() == 1; }, 10000);
}
} // namespace

class TestTransferProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void cancelDownload_stopsWithinOneStatementAndKeepsOldGroup();
    void closeDuringDownload_asksFirst_data();
    void closeDuringDownload_asksFirst();
    void cancelRunUpload_endsRunAndKeepsOldGroup();
    void closeDuringOnlineRun_asksFirst_data();
    void closeDuringOnlineRun_asksFirst();
    void closeDuringRecording_asksFirst_data();
    void closeDuringRecording_asksFirst();
    void nozzle_followsJogAndOnlineRun();
};

void TestTransferProgress::cancelDownload_stopsWithinOneStatementAndKeepsOldGroup() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // many pieces on a slow line: the download takes seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    {
        QFile old(a.arm.filesDir() + QStringLiteral("/1.rob"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOldGroup);
    }
    addRows(w, 40);
    auto *bar = w.findChild<QProgressBar *>(QStringLiteral("transferProgress"));
    auto *cancel = w.findChild<QPushButton *>(QStringLiteral("cancelTransferBtn"));
    QVERIFY(bar && cancel);
    QVERIFY(!bar->isVisible());
    QSignalSpy progress(&w.arm(), &Arm::transferProgress);
    click(control<ImagButton>(w, "downloadBtn"));

    // Progress moves, and tells the time left once the pace is known.
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->value() >= 2, 20000);
    QVERIFY(bar->maximum() > bar->value());
    QVERIFY(bar->text().contains(
        LanguageTool::fill(a.h->text("transfer_left"), QString()).section(QLatin1Char(' '), 0, 0)));
    QVERIFY(cancel->isVisible() && cancel->isEnabled());

    const int writesAtCancel = writesSent(a);
    click(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 10000);
    // The piece on the line when Cancel was pressed is the last.
    QVERIFY2(writesSent(a) <= writesAtCancel + 1,
             qPrintable(
                 QStringLiteral("%1 pieces after the cancel").arg(writesSent(a) - writesAtCancel)));
    QVERIFY(writesSent(a) < progress.last().at(1).toInt());
    QVERIFY(a.h->noticeShows(a.h->text("download_cancelled")));
    QVERIFY(!bar->isVisible());
    // The partial file is gone; the group stored before is as it was.
    QCOMPARE(a.arm.storedFiles(), QStringList{QStringLiteral("1.rob")});
    QCOMPARE(a.arm.storedFile(QStringLiteral("1.rob")), kOldGroup);

    // The worker goes on: it takes the next task and reports it.
    QSignalSpy read(&w.arm().motion(), &ArmMotion::positionRead);
    QSignalSpy unread(&w.arm().motion(), &ArmMotion::positionUnread);
    w.arm().motion().readPosition();
    QTRY_VERIFY_WITH_TIMEOUT(read.size() + unread.size() == 1, 10000);
}

void TestTransferProgress::closeDuringDownload_asksFirst_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on") << false;
    QTest::newRow("stop it") << true;
}

void TestTransferProgress::closeDuringDownload_asksFirst() {
    QFETCH(bool, stop);
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    addRows(w, 40);
    w.document().undoStack().setClean(); // no unsaved question besides ours
    QSignalSpy progress(&w.arm(), &Arm::transferProgress);
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 20000);

    a.h->dialogs.answerYes = stop;
    w.close();
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.h->dialogs.questions.at(0).text, a.h->text("close_busy_download"));
    if (!stop) {
        // Going on is the default: the download continues with the window.
        QVERIFY(w.isVisible());
        QVERIFY(transferring(w.arm()));
        click(w.findChild<QPushButton *>(QStringLiteral("cancelTransferBtn")));
        QTRY_VERIFY_WITH_TIMEOUT(!transferring(w.arm()), 10000);
        QVERIFY(w.isVisible());
        return;
    }
    // Stopped: the window goes at once (the end gives the cancelled download a moment to
    // remove its partial file, no more), and no group was stored.
    QVERIFY(!w.isVisible());
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    VERIFY_WINDOW_ENDS_AT_ONCE(*a.h);
    QVERIFY(!a.arm.storedFiles().contains(QStringLiteral("1.rob")));
}

// The upload of an online run is cancelled as a download is: the run never starts, the file
// typed so far is removed and a run file stored before stays as it was.
void TestTransferProgress::cancelRunUpload_endsRunAndKeepsOldGroup() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    const QString runFile = QStringLiteral("runonline.rob");
    QVERIFY(storeOnArm(a, runFile, kOldGroup));
    addRows(w, 40);
    auto *bar = control<QProgressBar>(w, "transferProgress");
    auto *cancel = control<QPushButton>(w, "cancelTransferBtn");
    QSignalSpy started(&w.arm().onlineRun(), &OnlineRun::runStarted);
    QSignalSpy progress(&w.arm(), &Arm::transferProgress);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(runsOnline(w.arm()));

    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->value() >= 2, 20000);
    QVERIFY(cancel->isVisible() && cancel->isEnabled());
    const int writesAtCancel = writesSent(a);
    click(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 10000);
    QVERIFY(writesSent(a) <= writesAtCancel + 1);
    QVERIFY(writesSent(a) < progress.last().at(1).toInt());
    QVERIFY(a.h->noticeShows(a.h->text("runonline_stop")));
    QVERIFY(!bar->isVisible());
    // The run has ended before it began: nothing played, the table may be changed again.
    QVERIFY(started.isEmpty());
    QVERIFY(a.sentStartingWith(Statements::runActionGroup(QStringLiteral("runonline"))).isEmpty());
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Idle);
    click(control<QAbstractButton>(w, "deleteActionBtn"));
    QCOMPARE(w.group().size(), 39);
    QCOMPARE(a.arm.storedFiles(), QStringList{runFile});
    QCOMPARE(a.arm.storedFile(runFile), kOldGroup);
    QVERIFY(workerAnswers(w));
}

void TestTransferProgress::closeDuringOnlineRun_asksFirst_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on") << false;
    QTest::newRow("stop it") << true;
}

void TestTransferProgress::closeDuringOnlineRun_asksFirst() {
    QFETCH(bool, stop);
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1; // three rows of 1.5 s: the run is still playing when the window closes
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    addRows(w, 3, 1500);
    w.document().undoStack().setClean(); // no unsaved question besides ours
    QSignalSpy rows(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    // Playing, as the window knows it: the upload's end has reached it as well.
    QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty() && !transferring(w.arm()), 20000);

    a.h->dialogs.answerYes = stop;
    w.close();
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.h->dialogs.questions.at(0).text, a.h->text("close_busy_run"));
    const QString stopStatement = Statements::stopActionGroup();
    if (!stop) {
        // Going on is the default: the run plays on with the window.
        QVERIFY(w.isVisible());
        QVERIFY(runsOnline(w.arm()));
        QVERIFY(!a.arm.statements().contains(stopStatement));
        QTRY_VERIFY_WITH_TIMEOUT(rows.last().at(0).toInt() >= 1, 10000);
        QVERIFY(runsOnline(w.arm()));
        return;
    }
    // Stopped: the arm is told to stop, the run has ended, and the window closes at once.
    QVERIFY(!w.isVisible());
    QVERIFY(!runsOnline(w.arm()));
    QVERIFY(a.waitForStatement(stopStatement));
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    VERIFY_WINDOW_ENDS_AT_ONCE(*a.h);
}

void TestTransferProgress::closeDuringRecording_asksFirst_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("go on") << false;
    QTest::newRow("stop it") << true;
}

void TestTransferProgress::closeDuringRecording_asksFirst() {
    QFETCH(bool, stop);
    ArmWindow a;
    VirtualArmOptions options;
    options.handPath = {
        {300, 0, -150, 210}, {600, 0, -140, 210}, {2500, 0, -130, 210}, {2800, 0, -120, 210}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    auto *record = control<ImagButton>(w, "recordBtn");
    click(record);
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 3, 10000);

    a.h->dialogs.answerYes = stop;
    // Asked next whether to drop the recorded rows: Cancel keeps the window open on them.
    a.h->dialogs.unsavedAnswer = Dialogs::UnsavedAnswer::Cancel;
    w.close();
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.h->dialogs.questions.at(0).text, a.h->text("close_busy_record"));
    QVERIFY(w.isVisible());
    if (!stop) {
        // Going on is the default: the hand's next moves still become rows.
        QVERIFY(isRecording(w.arm()));
        QVERIFY(a.h->dialogs.unsavedQuestions.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 5, 10000);
        click(record);
        QVERIFY(!isRecording(w.arm()));
        return;
    }
    // Stopped: the recording has ended, its rows stay in the table, unsaved, and the hand's
    // later moves add none: nothing reads them but a sample on its way at the stop and the one
    // read of where the hand left it.
    QVERIFY(!isRecording(w.arm()));
    QCOMPARE(a.h->dialogs.unsavedQuestions.size(), 1);
    QCOMPARE(record->labelText(), a.h->text("record"));
    QCOMPARE(w.group().size(), 3);
    QVERIFY(w.document().unsaved());
    const int readsAtStop = a.sentStartingWith(Statements::readPosition()).size();
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().motion().jogBusy(), 10000);
    const QString sentinel = QStringLiteral("print('after the stop')");
    w.arm().link().write(sentinel); // statements reach the arm in order
    QVERIFY(a.waitForStatement(sentinel));
    QVERIFY(a.sentStartingWith(Statements::readPosition()).size() <= readsAtStop + 2);
    QCoreApplication::processEvents();
    QCOMPARE(w.group().size(), 3);
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Idle);
    QVERIFY(workerAnswers(w));
}

void TestTransferProgress::nozzle_followsJogAndOnlineRun() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1; // rows long enough that each marker arrives in a read of its own
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    auto *view = w.findChild<WorkspaceView *>(QStringLiteral("workspaceView"));
    QVERIFY(view && view->nozzle());

    QSignalSpy confirmed(&w.arm().motion(), &ArmMotion::positionConfirmed);
    click(control<QPushButton>(w, "zAddBtn"));
    QVERIFY(confirmed.wait(10000));
    const ArmPosition at = w.arm().motion().confirmed();
    QCOMPARE(*view->nozzle(), QVector3D(float(at.x), float(at.y), float(at.z)));

    addRows(w, 3, 1500);
    auto *bar = w.findChild<QProgressBar *>(QStringLiteral("transferProgress"));
    QSignalSpy rows(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty() && rows.last().at(0).toInt() == 1, 20000);
    const ActionInfo second = w.group().at(1).action;
    // The spy hears the worker's report at once; the view once it is delivered.
    QTRY_COMPARE(*view->nozzle(),
                 QVector3D(float(second.xValue), float(second.yValue), float(second.zValue)));
    QTRY_COMPARE(view->markedRow(), 1);
    // The run shows the row playing of the total.
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), LanguageTool::fill(a.h->text("run_row"), QStringLiteral("2 / 3")));
    QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 20000);
    QVERIFY(!bar->isVisible());
}

QTEST_MAIN(TestTransferProgress)
#include "tst_transfer_progress.moc"
