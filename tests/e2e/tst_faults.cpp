// The program under faults, against the virtual arm: the cable pulled (or the line hung up)
// during an upload, an online run or a held jog; an arm that answers nothing, noise or a
// Traceback; noise bytes ahead of an answer. Every case ends with no hang, the message the
// program gives for it, the user's table and files as they were, and the program usable
// again.
#include "ArmWindow.h"
#include "Controls.h"

#include "ActionFile.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "FileTransfer.h"
#include "ImagButton.h"
#include "Statements.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Generous: only a hang takes this long.
constexpr int kHangMs = 15000;
// A line this slow keeps a download of 20 rows busy for seconds.
constexpr int kSlowBaud = 9600;

enum class Operation { Jog, Origin, ReadBack, EraseOne, EraseAll, Download, OnlineRun };

// Rows the arm can reach.
QVector<ActionInfo> reachableActions(int count, int duration) {
    QVector<ActionInfo> actions;
    for (int i = 0; i < count; ++i) {
        ActionInfo action;
        action.duration = duration;
        action.xValue = 150 + i;
        action.yValue = -160;
        action.zValue = 100;
        actions.append(action);
    }
    return actions;
}

// The table as the user sees it, one text per row: index, duration, x, y, z, nozzle, suck.
QStringList tableTexts(const MainWindow &w) {
    return TableText::rows(w.group());
}

std::function<bool(const QJsonObject &)> isCall(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("call")).toString() == QLatin1String(name);
    };
}

// Whether the arm's last word on its client is that it is there (true) or gone (false).
bool armSeesClient(const QList<QJsonObject> &entries, bool present) {
    bool seen = false; // an arm starts without a client
    for (const QJsonObject &entry : entries)
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("client"))
            seen = entry.value(QStringLiteral("present")).toBool();
    return seen == present;
}

// After the program closed the port: the arm has run every piece that reached it and has seen
// the program leave, so nothing from before the loss comes back on the line.
bool armSettledAfterLoss(const VirtualArm &arm) {
    return QTest::qWaitFor(
        [&arm] {
            const QList<QJsonObject> entries = arm.log();
            const auto pieces = std::count_if(entries.begin(), entries.end(), [](const auto &e) {
                return e.value(QStringLiteral("statement"))
                    .toString()
                    .startsWith(QLatin1String("fp.write("));
            });
            const auto written =
                std::count_if(entries.begin(), entries.end(), isCall("file.write"));
            return pieces == written && armSeesClient(entries, false);
        },
        kHangMs);
}

// One window on its own arm, holding a group the user opened from a file of theirs.
class FaultCase final {
public:
    ArmWindow a;

    MainWindow &w() { return a.w(); }
    QString text(const char *key) const { return a.h->text(key); }
    QByteArray userBytes() const { return m_userBytes; }

    bool start(const VirtualArmOptions &options, const QVector<ActionInfo> &actions) {
        if (!m_dir.isValid() || !a.start(options)) return false;
        m_device = QFileInfo(a.arm.portPath()).symLinkTarget();
        m_userFile = m_dir.filePath(QStringLiteral("group.rob"));
        m_userBytes = ActionFile::write(actions);
        if (!ActionFile::saveAtomically(m_userFile, m_userBytes).isEmpty()) return false;
        a.h->dialogs.openPath = m_userFile;
        click(control<ImagButton>(w(), "openFileBtn"));
        m_table = tableTexts(w());
        m_actions = w().group().actions();
        m_total = control<QLabel>(w(), "totalTimeLabel")->text();
        return m_table.size() == actions.size();
    }

    // The table (cells, records, total) and the user's file are as they were.
    void verifyUntouched() {
        QCOMPARE(tableTexts(w()), m_table);
        QVERIFY(w().group().actions() == m_actions);
        QCOMPARE(control<QLabel>(w(), "totalTimeLabel")->text(), m_total);
        QCOMPARE(control<QLabel>(w(), "filePathLabel")->text(), m_userFile);
        QFile file(m_userFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_userBytes);
    }

    // The line is back, as the same link after a pulled cable or as a fresh arm after the
    // old one hung up, and the user picks it again in the selector.
    bool reconnect(bool freshArm) {
        if (w().arm().isOpen()) return false; // the loss must have been noticed
        if (freshArm) {
            if (!a.arm.waitForExit(kHangMs) || !a.arm.start()) return false;
        } else if (!QFile::link(m_device, a.arm.portPath())) {
            return false;
        }
        // The arm looks for a client coming back only now and then; a jog sent before it has
        // seen the program would find it late for the jog's answer window.
        if (!a.pick(a.arm.portName())) {
            qWarning("reconnect: the port did not open, or its first read did not end");
            return false;
        }
        if (!QTest::qWaitFor([this] { return a.showsPicture("connect.png"); }, kHangMs)) {
            qWarning("reconnect: the window does not show the arm connected (mode %d, %s)",
                     int(w().arm().mode()), w().arm().isOpen() ? "open" : "closed");
            return false;
        }
        return QTest::qWaitFor([this] { return armSeesClient(a.arm.log(), true); }, kHangMs);
    }

    // A jog is sent, answered and shown: the worker takes tasks and the line works.
    void verifyJogConfirmed() {
        const int y = w().arm().motion().working().y + w().jog().step();
        click(control<ControlView>(w(), "controlView")->upBtn);
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w(), "yValueLabel")->text(),
                                  QStringLiteral("Y:%1mm").arg(y), kHangMs);
        QCOMPARE(control<QLabel>(w(), "xyzSetStatusLabel")->text(), text("set_success"));
    }

    // A controller that leaves even the interrupt unanswered is typed nothing more, or it could
    // run it whenever it wakes: a jog asks for its prompt with an interrupt, finds none, and
    // says so.
    void verifyNothingTypedBehind() {
        auto *status = control<QLabel>(w(), "xyzSetStatusLabel");
        status->clear();
        const int steps = a.sentStartingWith(QStringLiteral("arm.set_position(")).size();
        click(control<ControlView>(w(), "controlView")->downBtn);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), text("pos_set_fail"), kHangMs);
        // The arm logs every line even while it answers none, in order: once this one is
        // there, everything typed before it is too.
        const QString sentinel = QStringLiteral("print('after the jog')");
        w().arm().link().write(sentinel);
        QVERIFY(a.waitForStatement(sentinel, kHangMs));
        QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")).size(), steps);
    }

private:
    QTemporaryDir m_dir;
    QString m_device;
    QString m_userFile;
    QByteArray m_userBytes;
    QStringList m_table;
    QVector<ActionInfo> m_actions;
    QString m_total;
};

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void cableLost_duringDownload_failsAndRecovers_data();
    void cableLost_duringDownload_failsAndRecovers();
    void cableLost_duringOnlineRun_endsTheRun_data();
    void cableLost_duringOnlineRun_endsTheRun();
    void cableLost_duringHeldJog_skipsStepsAndRecovers_data();
    void cableLost_duringHeldJog_skipsStepsAndRecovers();
    void endMarker_afterPortLost_changesNothing();
    void erase_duringDownload_refusedNotQueued_data();
    void erase_duringDownload_refusedNotQueued();
    void misbehavingArm_failsWithMessage_data();
    void misbehavingArm_failsWithMessage();
    void tracebackMidUpload_failsAndWorkerGoesOn_data();
    void tracebackMidUpload_failsAndWorkerGoesOn();
    void storedCopyDiffers_failsAndLeavesNoGroup_data();
    void storedCopyDiffers_failsAndLeavesNoGroup();
    void nulByteAhead_doesNotHideAnswer_data();
    void nulByteAhead_doesNotHideAnswer();
};

void TestFaults::cableLost_duringDownload_failsAndRecovers_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("link removed") << QString();
    // "import os", the open, two pieces: the line hangs up early in the upload.
    // After the connect's read and listing.
    QTest::newRow("line hung up") << QStringLiteral("vanish-after 7");
}

void TestFaults::cableLost_duringDownload_failsAndRecovers() {
    QFETCH(QString, fault);
    FaultCase f;
    VirtualArmOptions options;
    options.fault = fault;
    options.baud = kSlowBaud;
    QVERIFY(f.start(options, reachableActions(20, 1000))); // some 36 pieces: seconds of typing
    MainWindow &w = f.w();
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("229"));
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(f.a.arm.waitForLog(isCall("file.write"), kHangMs));
    if (fault.isEmpty()) f.a.arm.pullCable();

    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
    // The file was opened and could not be removed: the user is told it may be there (after
    // the loss itself, when that was seen first). The loss frees the button at once; what the
    // download left is told when its own end comes through from the worker.
    const ToastTip &notice = w.notice();
    QTRY_VERIFY2_WITH_TIMEOUT(notice.isShow &&
                                  notice.tipLabel->text().endsWith(f.text("download_fail_partial")),
                              qPrintable(notice.tipLabel->text()), kHangMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.a.showsPicture("disconnect.png"), kHangMs);
    QVERIFY(!w.arm().isOpen());
    QVERIFY(f.a.sentStartingWith(Statements::closeFile()).isEmpty());
    f.verifyUntouched();
    if (QTest::currentTestFailed()) return;
    // The upload copy is the whole table, not the part that got through.
    QFile copy(QStringLiteral("temp/229.rob"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), f.userBytes());

    if (fault.isEmpty()) {
        // The slow line was there to keep the upload busy until the cable was pulled. The jog
        // reads its answer in a fixed window sized for the program's 115200 baud; at 9600 on a
        // busy machine the answer trickles in and may pause past that window. And the arm is
        // still taking in the piece written before the port closed: let it finish, so its echo
        // and answer do not fall into the jog's window either.
        QVERIFY(f.a.arm.unpaceLine(kHangMs));
        QVERIFY(armSettledAfterLoss(f.a.arm));
    }
    QVERIFY(f.reconnect(!fault.isEmpty()));
    f.verifyJogConfirmed();
}

void TestFaults::cableLost_duringOnlineRun_endsTheRun_data() {
    QTest::addColumn<bool>("hangUp");
    QTest::newRow("link removed after the first row started") << false;
    QTest::newRow("line hung up right after the start") << true;
}

// The run ends with its port, and the arm says what ended: the window shows no run, the table
// may be changed, and the next run is a new one.
void TestFaults::cableLost_duringOnlineRun_endsTheRun() {
    QFETCH(bool, hangUp);
    const QVector<ActionInfo> actions = reachableActions(3, 1000);
    VirtualArmOptions options;
    options.speed = 1;
    if (hangUp) {
        // "import os", the open, every piece, the close, the six lines of the check (the
        // size, binascii, the checksum's opening, loop, empty line and print) and the start
        // are answered.
        const int pieces =
            FileTransfer::pieces(QString::fromLatin1(ActionFile::write(actions))).size();
        // And the connect's read and listing.
        options.fault = QStringLiteral("vanish-after %1").arg(pieces + 13);
    }
    FaultCase f;
    QVERIFY(f.start(options, actions));
    MainWindow &w = f.w();
    QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
    QSignalSpy lost(&w.arm(), &Arm::portLost);
    click(control<QPushButton>(w, "runOnlineBtn"));
    if (hangUp) {
        QVERIFY(f.a.arm.waitForExit(kHangMs));
    } else {
        QVERIFY(marks.wait(kHangMs));
        f.a.arm.pullCable();
    }
    // A line hung up may first fail the run's own read, and only then be found gone: the loss
    // is what ends the work, so wait for it rather than for the picture.
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kHangMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.a.showsPicture("disconnect.png"), kHangMs);
    QVERIFY(!w.arm().isOpen());

    const auto ended = lost.first().at(0).value<ArmWork>();
    QVERIFY2(ended == ArmWork::OnlineRun || (hangUp && ended == ArmWork::RunUpload),
             qPrintable(QString::number(int(ended))));
    // The window can no longer follow the run: it ends there, the run button shows play
    // again, and the next run or jog waits only for a port.
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Disconnected);
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
    QVERIFY(!control<QWidget>(w, "transferPanel")->isVisibleTo(&w));
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(f.a.h->noticeShows(f.text("connect_first")));

    QVERIFY(f.reconnect(hangUp));
    QVERIFY(f.a.h->dialogs.informations.isEmpty());
    f.verifyJogConfirmed(); // the progress loop let go of the worker
    f.verifyUntouched();
}

void TestFaults::cableLost_duringHeldJog_skipsStepsAndRecovers_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("link removed") << QString();
    // After the connect's read and listing.
    QTest::newRow("line hung up") << QStringLiteral("vanish-after 6");
}

void TestFaults::cableLost_duringHeldJog_skipsStepsAndRecovers() {
    QFETCH(QString, fault);
    FaultCase f;
    VirtualArmOptions options;
    options.fault = fault;
    QVERIFY(f.start(options, reachableActions(2, 1000)));
    MainWindow &w = f.w();
    click(control<QPushButton>(w, "stepBtns0")); // 2 mm: the whole stream stays within reach
    ControlButton *down = control<ControlView>(w, "controlView")->downBtn;
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    const QString step = QStringLiteral("arm.set_position(");
    QTRY_VERIFY_WITH_TIMEOUT(f.a.sentStartingWith(step).size() >= 3, kHangMs);
    if (fault.isEmpty()) f.a.arm.pullCable();
    QTRY_VERIFY_WITH_TIMEOUT(f.a.showsPicture("disconnect.png"), kHangMs);
    QVERIFY(!w.arm().isOpen());

    // The click reported at release finds the port closed.
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    QVERIFY(f.a.h->noticeShows(f.text("connect_first")));
    // Steps the held button queued after the loss are skipped, not stuck.
    QTRY_COMPARE_WITH_TIMEOUT(w.arm().worker().queued(), 0, kHangMs);
    int confirmedY = 0;
    { confirmedY = w.arm().motion().confirmed().y; }
    QVERIFY2(confirmedY < -160, "the steps before the loss were confirmed");
    QCOMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:%1mm").arg(confirmedY));
    f.verifyUntouched();
    if (QTest::currentTestFailed()) return;

    QVERIFY(f.reconnect(!fault.isEmpty()));
    f.verifyJogConfirmed();
}

// The end marker of a run, read just before the port went and handled after: the run ended
// with its port, so the late end changes nothing and shows no box.
void TestFaults::endMarker_afterPortLost_changesNothing() {
    // Declared first: the window's threads report into them until it is gone.
    QSemaphore ended;
    FaultCase f;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(f.start(options, reachableActions(1, 1500)));
    MainWindow &w = f.w();
    QSignalSpy lost(&w.arm(), &Arm::portLost);
    // The worker prints the end marker it read just before it hands the end to the window.
    Console::setSink([&ended](const QString &line) {
        if (line == QLatin1String("runonline:end")) ended.release();
    });
    QSignalSpy started(&w.arm().onlineRun(), &OnlineRun::runStarted);
    QSignalSpy overs(&w.arm().onlineRun(), &OnlineRun::runOver);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(started.wait(kHangMs)); // the row plays; the end follows 1.5 s later

    // The interface thread now takes no events, as if busy: the cable is pulled while the
    // worker still reads the line, the end arrives, and the port check finds the port gone
    // before the end is handled.
    f.a.arm.pullCable();
    QVERIFY(ended.tryAcquire(1, kHangMs));
    QVERIFY(lost.isEmpty());
    w.arm().link().checkPresence();
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().at(0).value<ArmWork>(), ArmWork::OnlineRun);
    QCoreApplication::sendPostedEvents(); // the late end is handled here

    QVERIFY(overs.isEmpty());
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Disconnected);
    QVERIFY(f.a.h->dialogs.informations.isEmpty());
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(f.a.h->noticeShows(f.text("connect_first")));

    QVERIFY(f.reconnect(false));
    f.verifyJogConfirmed();
    f.verifyUntouched();
}

void TestFaults::erase_duringDownload_refusedNotQueued_data() {
    QTest::addColumn<Operation>("operation");
    QTest::newRow("erase one") << Operation::EraseOne;
    QTest::newRow("erase all") << Operation::EraseAll;
}

// Nothing waits behind a download, to run long after it was meant: an erase pressed meanwhile
// is refused with a notice, and the download's loss leaves the group it would have erased.
void TestFaults::erase_duringDownload_refusedNotQueued() {
    QFETCH(Operation, operation);
    FaultCase f;
    VirtualArmOptions options;
    options.baud = kSlowBaud;
    QVERIFY(f.start(options, reachableActions(20, 1000))); // some 36 pieces: seconds of typing
    MainWindow &w = f.w();
    QVERIFY(f.a.arm.storeFile(QStringLiteral("5.rob"), "{}"));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("229"));
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(f.a.arm.waitForLog(isCall("file.write"), kHangMs));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("5"));
    click(operation == Operation::EraseOne ? control<ImagButton>(w, "eraseSingleBtn")
                                           : control<ImagButton>(w, "eraseAllBtn"));
    QVERIFY(f.a.h->noticeShows(f.text("transfer_busy")));
    QVERIFY(f.a.h->dialogs.questions.isEmpty());
    f.a.arm.pullCable();

    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
    QVERIFY(!w.arm().isOpen());
    QVERIFY(f.a.sentStartingWith(Statements::removeFile(QStringLiteral("5.rob"))).isEmpty());
    QVERIFY(f.a.arm.storedFiles().contains(QStringLiteral("5.rob")));
    f.verifyUntouched();
}

void TestFaults::misbehavingArm_failsWithMessage_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("key"); // the error notice, or for a jog the red status
    // From the second statement: the connect's position read is answered; the listing after it
    // is not, so nothing is known of the groups stored and nothing is refused on its account.
    for (const char *fault : {"silent 2", "garbage 2"}) {
        const auto row = [fault](const char *what, Operation operation, const char *key) {
            QTest::addRow("%s: %s", fault, what)
                << QString::fromLatin1(fault) << operation << QByteArray(key);
        };
        row("jog", Operation::Jog, "pos_set_fail");
        row("origin", Operation::Origin, "read_angle_fail");
        row("read-back", Operation::ReadBack, "read_angle_fail");
        row("erase one", Operation::EraseOne, "delete_file_fail");
        row("erase all", Operation::EraseAll, "delete_file_fail");
        // Nothing was stored before the silence: the group stored before is kept.
        row("download", Operation::Download, "download_late_kept");
        row("online run", Operation::OnlineRun, "runonline_unanswered");
    }
}

void TestFaults::misbehavingArm_failsWithMessage() {
    QFETCH(QString, fault);
    QFETCH(Operation, operation);
    QFETCH(QByteArray, key);
    FaultCase f;
    VirtualArmOptions options;
    options.fault = fault;
    QVERIFY(f.start(options, reachableActions(2, 1000)));
    MainWindow &w = f.w();
    QVERIFY(f.a.arm.storeFile(QStringLiteral("5.rob"), "{}"));
    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("5"));
    // The group's number fills the notices that name it.
    const QString message = LanguageTool::fill(f.text(key.constData()), QStringLiteral("5"));

    switch (operation) {
    case Operation::Jog:
        for (int i = 0; i < 4; ++i)
            click(control<ControlView>(w, "controlView")->leftBtn);
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "xyzSetStatusLabel")->text(), message,
                                  kHangMs);
        QVERIFY(
            control<QLabel>(w, "xyzSetStatusLabel")->styleSheet().contains(QLatin1String("red")));
        QCOMPARE(control<QLabel>(w, "xValueLabel")->text(),
                 QStringLiteral("X:0mm")); // nothing unconfirmed shown
        break;
    case Operation::Origin:
        click(control<ControlView>(w, "controlView")->centerBtn);
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(message), kHangMs);
        // The arm is taken to be at its usual origin; a controller that answers nothing is not
        // sent home behind its silence.
        QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-163mm"));
        QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:213mm"));
        QVERIFY(f.a.sentStartingWith(Statements::goHome()).isEmpty());
        break;
    case Operation::ReadBack:
        click(control<ImagButton>(w, "readAngleBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(message), kHangMs);
        break;
    case Operation::EraseOne:
        click(control<ImagButton>(w, "eraseSingleBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(message), kHangMs);
        break;
    case Operation::EraseAll:
        click(control<ImagButton>(w, "eraseAllBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(message), kHangMs);
        break;
    case Operation::Download:
        click(control<ImagButton>(w, "downloadBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
        QVERIFY(f.a.h->noticeShows(message));
        // No prompt after the first statement: nothing more is typed, no file opened.
        QVERIFY(f.a.sentStartingWith(QStringLiteral("fp")).isEmpty());
        break;
    case Operation::OnlineRun:
        click(control<QPushButton>(w, "runOnlineBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(message), kHangMs);
        QVERIFY(f.a.sentStartingWith(QStringLiteral("fp")).isEmpty());
        QVERIFY(f.a.sentStartingWith(QStringLiteral("robot.runActionGroup(")).isEmpty());
        // Nothing runs: the window is idle again, not left marked as running.
        QVERIFY(!runsOnline(w.arm()));
        QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                    ->styleSheet()
                    .contains(QLatin1String("play-online.png")));
        break;
    }
    QVERIFY(f.a.arm.storedFiles().contains(QStringLiteral("5.rob")));
    f.verifyUntouched();
    if (QTest::currentTestFailed()) return;
    f.verifyNothingTypedBehind();
}

void TestFaults::tracebackMidUpload_failsAndWorkerGoesOn_data() {
    QTest::addColumn<Operation>("operation");
    QTest::newRow("download") << Operation::Download;
    QTest::newRow("online run") << Operation::OnlineRun;
}

void TestFaults::tracebackMidUpload_failsAndWorkerGoesOn() {
    QFETCH(Operation, operation);
    FaultCase f;
    VirtualArmOptions options;
    options.fault = QStringLiteral("traceback-on-write 3"); // the third piece fails
    QVERIFY(f.start(options, reachableActions(3, 1000)));
    MainWindow &w = f.w();
    const QString name = operation == Operation::Download ? QStringLiteral("229.rob")
                                                          : QStringLiteral("runonline.rob");
    const QString notStored = f.text("download_fail_not_stored");
    // A group stored before under the same name outlives the failed upload, byte for byte.
    const QByteArray before = ActionFile::write(reachableActions(7, 500));
    QVERIFY(f.a.arm.storeFile(name, before));
    if (operation == Operation::Download) {
        control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("229"));
        click(control<ImagButton>(w, "downloadBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
        QVERIFY(f.a.h->noticeShows(notStored));
    } else {
        click(control<QPushButton>(w, "runOnlineBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(notStored), kHangMs);
        QVERIFY(f.a.sentStartingWith(QStringLiteral("robot.runActionGroup(")).isEmpty());
        // The failed run is over: the window is idle, not left marked as running.
        QVERIFY(!runsOnline(w.arm()));
        QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                    ->styleSheet()
                    .contains(QLatin1String("play-online.png")));
    }
    // Nothing more is typed after the Traceback but what closes and removes the half file,
    // so no cut group can be run later.
    QCOMPARE(f.a.sentStartingWith(QStringLiteral("fp.write(")).size(), 3);
    QCOMPARE(f.a.sentStartingWith(Statements::closeFile()).size(), 1);
    QCOMPARE(f.a.sentStartingWith(QStringLiteral("os.remove(")),
             QStringList{Statements::removeFile(FileTransfer::temporaryName(name))});
    QCOMPARE(f.a.arm.storedFiles(), QStringList{name});
    QCOMPARE(f.a.arm.storedFile(name), before);
    f.verifyUntouched();
    f.verifyJogConfirmed();
}

void TestFaults::storedCopyDiffers_failsAndLeavesNoGroup_data() {
    QTest::addColumn<Operation>("operation");
    QTest::newRow("download") << Operation::Download;
    QTest::newRow("online run") << Operation::OnlineRun;
}

void TestFaults::storedCopyDiffers_failsAndLeavesNoGroup() {
    QFETCH(Operation, operation);
    FaultCase f;
    VirtualArmOptions options;
    options.fault = QStringLiteral("drop-bytes"); // the second piece loses a byte, unnoticed
    QVERIFY(f.start(options, reachableActions(3, 1000)));
    MainWindow &w = f.w();
    const QString name = operation == Operation::Download ? QStringLiteral("229.rob")
                                                          : QStringLiteral("runonline.rob");
    const QString mismatch = f.text("download_fail_verify");
    if (operation == Operation::Download) {
        control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("229"));
        click(control<ImagButton>(w, "downloadBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
        QVERIFY(f.a.h->noticeShows(mismatch));
    } else {
        click(control<QPushButton>(w, "runOnlineBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(f.a.h->noticeShows(mismatch), kHangMs);
        // The arm never plays a copy that differs from the table.
        QVERIFY(f.a.sentStartingWith(QStringLiteral("robot.runActionGroup(")).isEmpty());
        QVERIFY(!runsOnline(w.arm()));
    }
    QVERIFY(!f.a.arm.storedFiles().contains(name));
    if (operation == Operation::Download) {
        // The local copy is the whole table, kept for a look. (Not looked at for the online
        // run: other test programs may run one meanwhile in the same folder.)
        QFile copy(QStringLiteral("temp/229.rob"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), f.userBytes());
    }
    f.verifyUntouched();
    f.verifyJogConfirmed();
}

void TestFaults::nulByteAhead_doesNotHideAnswer_data() {
    QTest::addColumn<Operation>("operation");
    QTest::newRow("jog answer") << Operation::Jog;
    QTest::newRow("end marker") << Operation::OnlineRun;
}

void TestFaults::nulByteAhead_doesNotHideAnswer() {
    QFETCH(Operation, operation);
    FaultCase f;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(f.start(options, reachableActions(1, 10000)));
    MainWindow &w = f.w();
    // The arm prints a NUL byte, as line noise would, just ahead of what the program waits
    // for; the statements spell the markers with chr() so that their echo holds none.
    if (operation == Operation::Jog) {
        w.arm().link().write(QStringLiteral("print(chr(0))"));
        click(control<ControlView>(w, "controlView")->upBtn);
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "yValueLabel")->text(),
                                  QStringLiteral("Y:-152mm"), kHangMs);
        QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), f.text("set_success"));
    } else {
        QSignalSpy marks(&w.arm().onlineRun(), &OnlineRun::rowStarted);
        click(control<QPushButton>(w, "runOnlineBtn"));
        QVERIFY(marks.wait(kHangMs)); // the only row plays for ten seconds
        w.arm().link().write(QStringLiteral("print(chr(0)+chr(36)*2+'>end<'+chr(36)*2)"));
        QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 5000);
        QCOMPARE(f.a.h->dialogs.informations.size(), 1);
        QCOMPARE(f.a.h->dialogs.informations.at(0).title, f.text("runonline_over"));
    }
    f.verifyUntouched();
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
