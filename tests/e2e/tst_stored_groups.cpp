// Download, erase, run and stop of groups stored on the controller, and the online run,
// against the virtual arm.
#include "ArmWindow.h"
#include "Controls.h"

#include "ActionFile.h"
#include "Controls.h"
#include "FileTransfer.h"
#include "ImagButton.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "SwitchButton.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>

namespace {
void addRows(MainWindow &w, int count, int duration = 1000) {
    for (int i = 0; i < count; ++i) {
        w.arm().motion().setWorking(
            {100 + i, w.arm().motion().working().y, w.arm().motion().working().z});
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

QByteArray withCarriageReturns(QByteArray text) {
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    return text;
}

QList<int> rowsOf(const QSignalSpy &spy) {
    QList<int> rows;
    for (const QList<QVariant> &arguments : spy)
        rows.append(arguments.at(0).toInt());
    return rows;
}
} // namespace

class TestStoredGroups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void download_storesLocalCopyWithCarriageReturns();
    void download_usesGroupNumberWhenTaskRuns();
    void download_traceback_failsAndReenablesButton();
    void download_refusedWithoutRows();
    void upload_afterUnreadTraceback_succeeds_data();
    void upload_afterUnreadTraceback_succeeds();
    void download_whileGroupPlays_markersDoNotConfuseIt();
    void eraseSingle_asksFirst();
    void eraseAll_removesEveryActionFile();
    void eraseAll_answeredNo_sendsNothing();
    void runAndStop_writeStatements();
    void run_notStored_isNamed_data();
    void run_notStored_isNamed();
    void run_playedToItsEnd_showsWhereItLeftTheArm_data();
    void run_playedToItsEnd_showsWhereItLeftTheArm();
    void onlineRun_marksRowsAndEnds();
    void onlineRun_loopsUntilStopped();
    void onlineRun_ignoresMarkersBeyondTable();
    void onlineRun_stoppedWithEndPending_staysStopped_data();
    void onlineRun_stoppedWithEndPending_staysStopped();
    void onlineRun_pressedDuringDownload_isRefused();
    void onlineRun_stoppedDuringUpload_neverStarts();
    void close_duringUpload_endsAtOnce();
    void close_duringOnlineRun_endsAtOnce();
};

void TestStoredGroups::download_storesLocalCopyWithCarriageReturns() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    addRows(w, 3);
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("7"));
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(!control<ImagButton>(w, "downloadBtn")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 20000);
    QVERIFY(a.h->noticeShows(a.h->text("download_success")));
    QFile local(QStringLiteral("temp/7.rob"));
    QVERIFY(local.open(QIODevice::ReadOnly));
    QCOMPARE(a.arm.storedFile(QStringLiteral("7.rob")), withCarriageReturns(local.readAll()));
}

void TestStoredGroups::download_usesGroupNumberWhenTaskRuns() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    addRows(w, 1);
    // The worker is held: the download waits for it while the number changes.
    w.arm().worker().hold();
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY(w.arm().worker().held());
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("12"));
    w.arm().worker().release();
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 20000);
    QVERIFY(a.arm.storedFiles().contains(QStringLiteral("12.rob")));
    QVERIFY(!a.arm.storedFiles().contains(QStringLiteral("1.rob")));
}

void TestStoredGroups::download_traceback_failsAndReenablesButton() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("traceback-on-write");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 3);
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 20000);
    QVERIFY(a.h->noticeShows(a.h->text("download_fail_not_stored")));
    QCOMPARE(a.sentStartingWith(QStringLiteral("fp.write(")).size(), 1);
    QVERIFY(!a.arm.storedFiles().contains(QStringLiteral("1.rob")));
}

void TestStoredGroups::download_refusedWithoutRows() {
    ArmWindow a;
    QVERIFY(a.start());
    click(control<ImagButton>(a.w(), "downloadBtn"));
    QCOMPARE(a.h->dialogs.informations.size(), 1);
    QCOMPARE(a.h->dialogs.informations.at(0).title, a.h->text("download"));
    QCOMPARE(a.h->dialogs.informations.at(0).text, a.h->text("download_add_first"));
    QVERIFY(control<ImagButton>(a.w(), "downloadBtn")->isEnabled());
    QCOMPARE(a.w().arm().worker().queued(), 0);
}

void TestStoredGroups::upload_afterUnreadTraceback_succeeds_data() {
    QTest::addColumn<bool>("online");
    QTest::newRow("download") << false;
    QTest::newRow("online run") << true;
}

void TestStoredGroups::upload_afterUnreadTraceback_succeeds() {
    QFETCH(bool, online);
    ArmWindow a;
    QVERIFY(a.start({}, {{QStringLiteral("9.rob"), "{}"}}));
    MainWindow &w = a.w();
    addRows(w, 3, 100);
    // Running a group the arm no longer holds (removed since it was listed): the controller
    // answers with a Traceback that no one reads, and it waits on the line for whatever reads
    // next.
    QVERIFY(a.removeUnlisted(QStringLiteral("9.rob")));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("9"));
    click(control<ImagButton>(w, "runBtn"));
    QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() ==
                   QLatin1String("robot.runActionGroup") &&
               e.contains(QStringLiteral("error"));
    }));
    if (online) {
        click(control<QPushButton>(w, "runOnlineBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 20000);
        QCOMPARE(a.h->dialogs.informations.size(), 1);
        QCOMPARE(a.h->dialogs.informations.at(0).title, a.h->text("runonline_over"));
        QCOMPARE(a.sentStartingWith(QStringLiteral("robot.runActionGroup('runonline',1)")).size(),
                 1);
    } else {
        click(control<ImagButton>(w, "downloadBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 20000);
        QVERIFY(a.h->noticeShows(a.h->text("download_success")));
    }
    // Held against the table, not temp/: test programs running side by side share that folder.
    const QString name = online ? QStringLiteral("runonline.rob") : QStringLiteral("9.rob");
    QCOMPARE(a.arm.storedFile(name), withCarriageReturns(ActionFile::write(w.group().actions())));
}

void TestStoredGroups::download_whileGroupPlays_markersDoNotConfuseIt() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    // At the line's pace echoes come back in slices, so markers can fall even inside them.
    options.baud = 115200;
    // A stored group of short rows prints a marker every 10 ms for some seconds.
    QVector<ActionInfo> playing(400);
    for (ActionInfo &action : playing) {
        action.duration = 10;
        action.yValue = -160;
        action.zValue = 100;
    }
    QVERIFY(a.start(options, {{QStringLiteral("5.rob"), ActionFile::write(playing)}}));
    MainWindow &w = a.w();
    addRows(w, 20);
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("5"));
    click(control<ImagButton>(w, "runBtn"));
    QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("event")).toString() == QLatin1String("marker");
    }));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("7"));
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), 20000);
    QVERIFY(a.h->noticeShows(a.h->text("download_success")));
    QCOMPARE(a.arm.storedFile(QStringLiteral("7.rob")),
             withCarriageReturns(ActionFile::write(w.group().actions())));

    // The group played on while the pieces went out: markers came between them.
    int markersAmidPieces = 0;
    bool typing = false;
    for (const QJsonObject &entry : a.arm.log()) {
        const QString call = entry.value(QStringLiteral("call")).toString();
        if (call == QLatin1String("file.write")) typing = true;
        if (call == QLatin1String("file.close")) break;
        if (typing && entry.value(QStringLiteral("event")).toString() == QLatin1String("marker"))
            ++markersAmidPieces;
    }
    QVERIFY2(markersAmidPieces > 5, qPrintable(QString::number(markersAmidPieces)));
}

void TestStoredGroups::eraseSingle_asksFirst() {
    ArmWindow a;
    QVERIFY(a.start({}, {{QStringLiteral("12.rob"), "{}"}, {QStringLiteral("13.rob"), "{}"}}));
    MainWindow &w = a.w();
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("12"));

    a.h->dialogs.answerYes = false;
    click(control<ImagButton>(w, "eraseSingleBtn"));
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.h->dialogs.questions.at(0).title, a.h->text("delete_tip"));
    QCOMPARE(a.h->dialogs.questions.at(0).text,
             LanguageTool::fill(a.h->text("delete_file_tip"),
                                LanguageTool::fill(a.h->text("action_group_name"), "12")));
    QCOMPARE(w.arm().worker().queued(), 0);

    a.h->dialogs.answerYes = true;
    click(control<ImagButton>(w, "eraseSingleBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(a.h->text("delete_file_success")), 10000);
    QVERIFY(!a.arm.storedFiles().contains(QStringLiteral("12.rob")));

    // Erasing what the arm no longer holds, though it was listed, is not reported as done.
    QVERIFY(a.removeUnlisted(QStringLiteral("13.rob")));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("13"));
    click(control<ImagButton>(w, "eraseSingleBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(a.h->text("delete_file_fail")), 10000);
}

void TestStoredGroups::eraseAll_removesEveryActionFile() {
    ArmWindow a;
    QVERIFY(a.start());
    for (const char *name : {"1.rob", "7.rob", "runonline.rob", "boot.py"})
        QVERIFY(a.arm.storeFile(QString::fromLatin1(name), "x"));
    click(control<ImagButton>(a.w(), "eraseAllBtn"));
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.h->dialogs.questions.first().text, a.h->text("delete_all_file_tip"));
    QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(a.h->text("delete_all_file_success")), 10000);
    QCOMPARE(a.arm.storedFiles(), QStringList{QStringLiteral("boot.py")});
}

void TestStoredGroups::eraseAll_answeredNo_sendsNothing() {
    ArmWindow a;
    QVERIFY(a.start());
    QVERIFY(a.arm.storeFile(QStringLiteral("1.rob"), "x"));
    a.h->dialogs.answerYes = false;
    click(control<ImagButton>(a.w(), "eraseAllBtn"));
    QCOMPARE(a.h->dialogs.questions.size(), 1);
    QCOMPARE(a.w().arm().mode(), ArmModes::Mode::Idle);
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the answer')");
    a.w().arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.statementsAfterConnect(), QStringList{sentinel});
    QCOMPARE(a.arm.storedFiles(), QStringList{QStringLiteral("1.rob")});
}

void TestStoredGroups::runAndStop_writeStatements() {
    ArmWindow a;
    QVERIFY(a.start(
        {}, {{QStringLiteral("7.rob"), ActionFile::write({{100000, 150, -160, 100, 0, 0}})}}));
    MainWindow &w = a.w();
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("7"));
    click(control<ImagButton>(w, "runBtn"));
    click(control<ImagButton>(w, "stopBtn"));
    QVERIFY(a.waitForStatement(QStringLiteral("robot.stopActionGroup()")));
    // Then where the stop left the arm is read.
    QTRY_COMPARE(a.statementsAfterConnect(),
                 QStringList({QStringLiteral("robot.runActionGroup('7',1)"),
                              QStringLiteral("robot.stopActionGroup()"),
                              QStringLiteral("arm.read_position()")}));
}

void TestStoredGroups::run_notStored_isNamed_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << true;
    QTest::newRow("not stored") << false;
}

// The controller answers a group it does not have with a Traceback; the user hears of it.
void TestStoredGroups::run_notStored_isNamed() {
    QFETCH(bool, stored);
    ArmWindow a;
    QVERIFY(
        a.start({}, {{QStringLiteral("7.rob"), ActionFile::write({{100, 0, -160, 210, 0, 0}})}}));
    MainWindow &w = a.w();
    // Removed since it was listed: only the controller can tell.
    if (!stored) QVERIFY(a.removeUnlisted(QStringLiteral("7.rob")));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("7"));
    QSignalSpy notStored(&w.arm().groups(), &GroupStore::groupNotStored);
    click(control<ImagButton>(w, "runBtn"));
    QVERIFY(a.waitForStatement(QStringLiteral("robot.runActionGroup('7',1)")));
    const QString notice =
        LanguageTool::fill(a.h->text("run_group_not_stored"), QStringLiteral("7"));
    if (stored) {
        QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
            return e.value(QStringLiteral("event")).toString() == QLatin1String("marker");
        }));
        // The worker answers in order: once a later read is back, the run's answer was read.
        QSignalSpy read(&w.arm().motion(), &ArmMotion::positionRead);
        click(control<ImagButton>(w, "readAngleBtn"));
        QVERIFY(read.wait(10000));
        QCOMPARE(notStored.count(), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(notice), 10000);
    }
}

void TestStoredGroups::run_playedToItsEnd_showsWhereItLeftTheArm_data() {
    QTest::addColumn<int>("rowMs");
    // At the arm's test speed rows of 10 ms are over about when the run's prompt comes back;
    // rows of 15 s play for some 600 ms after it, while the worker waits for tasks.
    QTest::newRow("ends before its prompt") << 10;
    QTest::newRow("plays a while") << 15000;
}

// The group ends by itself: where its last row took the arm is read and shown, without a jog,
// and the next jog starts there.
void TestStoredGroups::run_playedToItsEnd_showsWhereItLeftTheArm() {
    QFETCH(int, rowMs);
    ArmWindow a;
    VirtualArmOptions options;
    options.start = QStringLiteral("120,-150,100");
    QVERIFY(a.start(
        options, {{QStringLiteral("4.rob"), ActionFile::write({{rowMs, 0, -200, 150, 0, 0},
                                                               {rowMs, 140, -170, 60, 0, 0}})}}));
    MainWindow &w = a.w();
    const auto *x = control<QLabel>(w, "xValueLabel");
    const auto *y = control<QLabel>(w, "yValueLabel");
    const auto *z = control<QLabel>(w, "zValueLabel");
    QCOMPARE(x->text(), QStringLiteral("X:120mm"));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("4"));
    click(control<QAbstractButton>(w, "runBtn"));

    QTRY_COMPARE_WITH_TIMEOUT(x->text(), QStringLiteral("X:140mm"), 10000);
    QCOMPARE(y->text(), QStringLiteral("Y:-170mm"));
    QCOMPARE(z->text(), QStringLiteral("Z:60mm"));
    QCOMPARE(w.arm().motion().confirmed(), (ArmPosition{140, -170, 60}));
    QVERIFY(a.sentStartingWith(QStringLiteral("arm.set_position(")).isEmpty());

    // The position read at the end is known: the jog goes out at once, without another read.
    click(control<QAbstractButton>(w, "upBtn"));
    const QString jog = Statements::setPosition(140, -170 + w.jog().step(), 60, 50);
    QVERIFY(a.waitForStatement(jog));
    QCOMPARE(a.statementsAfterConnect(), QStringList({QStringLiteral("robot.runActionGroup('4',1)"),
                                                      QStringLiteral("arm.read_position()"), jog}));
}

void TestStoredGroups::onlineRun_marksRowsAndEnds() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    // Only the first marker of a read counts: rows long enough that no stall of a loaded
    // machine lets two markers arrive in one read.
    addRows(w, 3, 1000);
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(runsOnline(w.arm()));
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("pause-online.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 20000);
    QCOMPARE(rowsOf(marks), QList<int>({0, 1, 2}));
    QCOMPARE(currentRow(w), 2);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:102mm"));
    QCOMPARE(a.h->dialogs.informations.size(), 1);
    QCOMPARE(a.h->dialogs.informations.at(0).title, a.h->text("runonline_over"));
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
    QCOMPARE(a.sentStartingWith(QStringLiteral("robot.runActionGroup('runonline',1)")).size(), 1);
}

void TestStoredGroups::onlineRun_loopsUntilStopped() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 2, 300);
    QTest::mousePress(control<SwitchButton>(w, "loopSwitch"), Qt::LeftButton);
    QVERIFY(control<SwitchButton>(w, "loopSwitch")->state());
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    // Started again after the end: the marker goes back to the first row at once.
    QTRY_VERIFY_WITH_TIMEOUT(
        a.sentStartingWith(QStringLiteral("robot.runActionGroup('runonline',1)")).size() >= 2,
        20000);
    QTRY_VERIFY(rowsOf(marks).count(0) >= 2);
    QVERIFY(runsOnline(w.arm()));
    QVERIFY(a.h->dialogs.informations.isEmpty());

    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(!runsOnline(w.arm()));
    QVERIFY(a.waitForStatement(QStringLiteral("robot.stopActionGroup()")));
    // The worker is free again within a read: a queued read-back runs.
    w.arm().motion().readPosition();
    QTRY_VERIFY_WITH_TIMEOUT(a.waitForStatement(QStringLiteral("arm.read_position()"), 100), 5000);
}

void TestStoredGroups::onlineRun_ignoresMarkersBeyondTable() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    addRows(w, 2, 30000); // the group stays on its first row while the markers below arrive
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(marks.wait(20000));
    QCOMPARE(currentRow(w), 0);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:100mm"));
    // A marker the arm prints for a row the table does not have; chr() keeps it out of the
    // echo.
    w.arm().link().write(QStringLiteral("print(chr(36)*2+'>5<'+chr(36)*2)"));
    QTRY_VERIFY_WITH_TIMEOUT(rowsOf(marks).contains(5), 5000);
    QCoreApplication::processEvents(); // the window's queued copy of the marker
    QCOMPARE(w.group().markedRow(), 0);
    QCOMPARE(currentRow(w), 0);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:100mm"));
    w.arm().link().write(QStringLiteral("print(chr(36)*2+'>1<'+chr(36)*2)"));
    QTRY_COMPARE_WITH_TIMEOUT(currentRow(w), 1, 5000);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:101mm"));
    click(control<QPushButton>(w, "runOnlineBtn"));
}

void TestStoredGroups::onlineRun_stoppedWithEndPending_staysStopped_data() {
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("startAgain");
    QTest::newRow("loop on") << true << false;
    QTest::newRow("loop off") << false << false;
    QTest::newRow("started again at once") << false << true;
}

void TestStoredGroups::onlineRun_stoppedWithEndPending_staysStopped() {
    QFETCH(bool, loop);
    QFETCH(bool, startAgain);
    // Declared first: the worker reports into it until the window is gone.
    QSemaphore ended;
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 1, 1000); // long enough that the run's start is seen before its end
    if (loop) QTest::mousePress(control<SwitchButton>(w, "loopSwitch"), Qt::LeftButton);
    QCOMPARE(control<SwitchButton>(w, "loopSwitch")->state(), loop);
    // The worker prints the end marker it read just before it hands the end to the window.
    Console::setSink([&ended](const QString &line) {
        if (line == QLatin1String("runonline:end")) ended.release();
    });
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    QSignalSpy started(&w.arm().onlineRun(), &OnlineRun::runStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(started.wait(20000));
    QCOMPARE(w.arm().mode(), ArmModes::Mode::OnlineRun);
    // The interface thread takes no events, as if busy, until the end marker waits to be
    // handled; then the user stops the run before that notice is seen.
    QVERIFY(ended.tryAcquire(1, 20000));
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(!runsOnline(w.arm()));
    if (startAgain) click(control<QPushButton>(w, "runOnlineBtn"));
    const int marksAtStop = marks.size();
    QCoreApplication::sendPostedEvents(); // the late end notice is handled here
    const QString start = QStringLiteral("robot.runActionGroup('runonline',1)");
    if (startAgain) {
        // The old run's end does not end the new one: it plays and ends by itself.
        QVERIFY(runsOnline(w.arm()));
        QVERIFY(a.h->dialogs.informations.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 20000);
        QCOMPARE(a.sentStartingWith(start).size(), 2);
        QCOMPARE(a.h->dialogs.informations.size(), 1);
        QCOMPARE(a.h->dialogs.informations.at(0).title, a.h->text("runonline_over"));
        return;
    }

    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the stop')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.sentStartingWith(start).size(), 1);
    QCOMPARE(marks.size(), marksAtStop);
    QVERIFY(!runsOnline(w.arm()));
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
    QVERIFY(a.h->dialogs.informations.isEmpty());
}

// Nothing waits behind a download: run clicks meanwhile are refused with a notice, and no run
// starts when it ends.
void TestStoredGroups::onlineRun_pressedDuringDownload_isRefused() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // some 36 pieces on a slow line: the download takes seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 20);
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() == QLatin1String("file.write");
    }));
    for (int i = 0; i < 3; ++i) {
        click(control<QPushButton>(w, "runOnlineBtn"));
        QVERIFY(a.h->noticeShows(a.h->text("transfer_busy")));
        QCOMPARE(w.arm().mode(), ArmModes::Mode::Transfer);
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(a.h->text("download_success")), 30000);
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Idle);
    QVERIFY(a.sentStartingWith(Statements::openForWrite(
                                   FileTransfer::temporaryName(QStringLiteral("runonline.rob"))))
                .isEmpty());
    QVERIFY(a.sentStartingWith(QStringLiteral("robot.runActionGroup(")).isEmpty());
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
}

// Stop pressed while the run's file is still being typed: the upload may finish, but the arm
// is never told to play it after the user said stop.
void TestStoredGroups::onlineRun_stoppedDuringUpload_neverStarts() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // the upload takes seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 20);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() == QLatin1String("file.write");
    }));
    click(control<QPushButton>(w, "runOnlineBtn"));
    // The upload stops before its next statement and cleans up; until then the mode is its.
    QCOMPARE(w.arm().mode(), ArmModes::Mode::RunUpload);
    QTRY_COMPARE_WITH_TIMEOUT(w.arm().mode(), ArmModes::Mode::Idle, 20000);
    QCOMPARE(a.sentStartingWith(QStringLiteral("robot.runActionGroup('runonline',1)")).size(), 0);
}

void TestStoredGroups::close_duringUpload_endsAtOnce() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // many pieces on a slow line: the upload takes seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 40);
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() == QLatin1String("file.write");
    }));
    w.close();
    VERIFY_WINDOW_ENDS_AT_ONCE(*a.h);
}

void TestStoredGroups::close_duringOnlineRun_endsAtOnce() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 2, 5000);
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(marks.wait(20000));
    w.close();
    VERIFY_WINDOW_ENDS_AT_ONCE(*a.h);
}

QTEST_MAIN(TestStoredGroups)
#include "tst_stored_groups.moc"
