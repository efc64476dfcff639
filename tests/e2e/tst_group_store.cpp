// The stored groups alone against the virtual arm, without a window: a rename or a removal the
// controller answers too late is interrupted and looked up before anything is said, and a
// stored group is followed to its end.
#include "ActionFile.h"
#include "ArmRig.h"
#include "Crc32.h"
#include "GroupStore.h"
#include "Statements.h"
#include "Transfer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int kHangMs = 20000;
// A file system answering this late is past the limit the test sets.
constexpr int kFileAnswerMs = 500;

const QByteArray kOldGroup = QByteArrayLiteral("the group stored before");

using Rig = ArmRig<GroupStore>;

// Wires the store as the arm does (every byte read passes its end watch, an idle worker looks
// at the line while a group plays) and opens the arm's port.
bool connectRig(Rig &rig, const VirtualArm &arm) {
    GroupStore *store = &rig.part();
    rig.link.serial().setReadWatch([store](const QByteArray &bytes) { store->watch(bytes); });
    rig.worker.setIdleWatch([store] { return store->readWhileFollowing(); });
    rig.worker.setFileAnswerMs(kFileAnswerMs);
    rig.worker.start();
    return rig.open(arm);
}

QByteArray withCarriageReturns(QByteArray text) {
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    return text;
}

// The statements the arm received from the first one starting with prefix on.
QStringList sentFrom(const VirtualArm &arm, const QString &prefix) {
    const QStringList all = arm.statements();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).startsWith(prefix)) return all.mid(i);
    return {};
}
} // namespace

class TestGroupStore : public QObject {
    Q_OBJECT
private slots:
    void unansweredFileStatement_isLookedUpBeforeItIsTold_data();
    void unansweredFileStatement_isLookedUpBeforeItIsTold();
    void storedGroup_followedToItsEndOrStopped_data();
    void storedGroup_followedToItsEndOrStopped();
    void storedGroup_rowOutOfReach_isToldRefused();
    void list_tellsTheGroupNumbersStored();
    void refreshListing_waitsForTheWorkUnderWay();
    void run_duringListing_goesOutAfterIt_data();
    void run_duringListing_goesOutAfterIt();
    void fingerprint_ofWhatThisConnectionStored();
};

void TestGroupStore::unansweredFileStatement_isLookedUpBeforeItIsTold_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("download"); // or the erase of group 1
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("newGroupStored"); // after a download; after an erase: group 1 gone
    // The controller made the change, then answered late.
    QTest::newRow("rename answered late") << "late-files 1500" << true << true << true;
    QTest::newRow("removal answered late") << "late-files 1500" << false << true << true;
    // The controller was still about to make the change when it was interrupted.
    QTest::newRow("rename hung") << "hung-files 1500" << true << false << false;
    QTest::newRow("removal hung") << "hung-files 1500" << false << false << false;
}

// Past its time limit the statement is interrupted and its outcome is unknown, not failed: the
// listing says what the controller holds, and the result says that (a new group stored, the
// group stored before kept, a group erased or still there), each time as learned late.
void TestGroupStore::unansweredFileStatement_isLookedUpBeforeItIsTold() {
    QFETCH(QString, fault);
    QFETCH(bool, download);
    QFETCH(bool, done);
    QFETCH(bool, newGroupStored);
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = fault;
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    QVERIFY(arm.storeFile(QStringLiteral("1.rob"), kOldGroup));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy downloaded(&store, &GroupStore::downloadFinished);
    QSignalSpy erased(&store, &GroupStore::eraseFinished);
    const QVector<ActionInfo> actions{{500, 150, -160, 100, 0, 0}, {500, 160, -150, 90, 10, 1}};
    QVERIFY(download ? store.download(actions) : store.erase(QStringLiteral("1.rob")));
    QCOMPARE(rig.mode.mode(), ArmModes::Mode::Transfer);
    QSignalSpy &finished = download ? downloaded : erased;
    QVERIFY(finished.wait(kHangMs));
    QCOMPARE(rig.mode.mode(), ArmModes::Mode::Idle);

    const auto result = finished.first().at(0).value<TransferResult>();
    QVERIFY2(bool(result) == done, qPrintable(result.reason));
    QCOMPARE(result.silence, TransferResult::Silence::LookedUp);
    // Interrupted, then looked up: nothing else was typed in between.
    const QString unanswered =
        download ? Statements::renameFile(QStringLiteral("1.rob.part"), QStringLiteral("1.rob"))
                 : Statements::removeFile(QStringLiteral("1.rob"));
    QCOMPARE(sentFrom(arm, unanswered).mid(0, 3),
             QStringList({unanswered, QStringLiteral("\u0003"), Statements::listDir()}));
    if (download && newGroupStored)
        QCOMPARE(arm.storedFile(QStringLiteral("1.rob")),
                 withCarriageReturns(ActionFile::write(actions)));
    else if (download)
        QCOMPARE(arm.storedFile(QStringLiteral("1.rob")), kOldGroup);
    else
        QCOMPARE(arm.storedFiles().contains(QStringLiteral("1.rob")), !newGroupStored);
}

void TestGroupStore::storedGroup_followedToItsEndOrStopped_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("played to its end") << false;
    QTest::newRow("stopped") << true;
}

// A stored group is followed to its end marker, however the reads cut it, while the worker has
// nothing else to do; a stop ends the follow, and no end is told for it.
void TestGroupStore::storedGroup_followedToItsEndOrStopped() {
    QFETCH(bool, stopped);
    VirtualArm arm;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    QVERIFY(arm.storeFile(
        QStringLiteral("4.rob"),
        ActionFile::write({{300, 150, -160, 100, 0, 0}, {300, 160, -150, 90, 0, 0}})));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy ended(&store, &GroupStore::ended);
    QSignalSpy markers(&store, &GroupStore::markerSeen);
    QVERIFY(store.run(QStringLiteral("4")));
    QVERIFY(store.playing());
    if (stopped) {
        QVERIFY(arm.waitForLog([](const QJsonObject &e) {
            return e.value(QStringLiteral("event")).toString() == QLatin1String("marker");
        }));
        QVERIFY(store.stop());
        QVERIFY(!store.playing());
        QVERIFY(arm.waitForLog([](const QJsonObject &e) {
            return e.value(QStringLiteral("state")).toString() == QLatin1String("stopped");
        }));
        // Statements reach the arm in order, and the worker reads what came before them.
        const QString sentinel = QStringLiteral("print('after the stop')");
        rig.link.write(sentinel);
        QVERIFY(arm.waitForLog([&](const QJsonObject &e) {
            return e.value(QStringLiteral("statement")).toString() == sentinel;
        }));
        QTRY_VERIFY(rig.worker.waitUntilIdle(0));
        QCoreApplication::processEvents();
        QVERIFY(ended.isEmpty());
        return;
    }
    QVERIFY(ended.wait(kHangMs));
    QCOMPARE(ended.size(), 1);
    QVERIFY(!store.playing());
    // Each row's marker was told as it started, with the group it belongs to.
    QCOMPARE(markers.size(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(markers.at(row).at(0).toString(), QStringLiteral("4"));
        QCOMPARE(markers.at(row).at(1).toInt(), row);
    }
}

// The controller answers False to a row it cannot reach and plays on: that row alone is told
// refused, after its marker.
void TestGroupStore::storedGroup_rowOutOfReach_isToldRefused() {
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    QVERIFY(
        arm.storeFile(QStringLiteral("4.rob"), ActionFile::write({{300, 150, -160, 100, 0, 0},
                                                                  {300, 150, -160, 900, 0, 0},
                                                                  {300, 160, -150, 90, 0, 0}})));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy ended(&store, &GroupStore::ended);
    QSignalSpy markers(&store, &GroupStore::markerSeen);
    QSignalSpy refused(&store, &GroupStore::rowRefused);
    QVERIFY(store.run(QStringLiteral("4")));
    QVERIFY(ended.wait(kHangMs));
    QCOMPARE(markers.size(), 3);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).toString(), QStringLiteral("4"));
    QCOMPARE(refused.first().at(1).toInt(), 1);
}

// The controller lists its files; the groups are the ones named by a number from 1 to 230.
// Refused, as any command, while other work runs.
void TestGroupStore::list_tellsTheGroupNumbersStored() {
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    for (const char *name : {"12.rob", "1.rob", "230.rob", "231.rob", "07.rob", "runonline.rob",
                             "5.rob.part", "boot.py"})
        QVERIFY(arm.storeFile(QString::fromLatin1(name), "{}"));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy listed(&store, &GroupStore::groupsListed);
    QVERIFY(store.list());
    QVERIFY(listed.wait(kHangMs));
    QCOMPARE(listed.first().at(0).value<QList<int>>(), (QList<int>{1, 12, 230}));
    QVERIFY(listed.first().at(1).toBool());

    QVERIFY(rig.mode.begin(std::make_shared<Transfer>(Transfer::Kind::Erase, QString())));
    QVERIFY(!store.list());
}

// A listing asked for during other work is not typed over it: it goes out once the work has
// ended, and a download's end asks for one by itself.
void TestGroupStore::refreshListing_waitsForTheWorkUnderWay() {
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    QVERIFY(arm.storeFile(QStringLiteral("2.rob"), "{}"));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy listed(&store, &GroupStore::groupsListed);
    QVERIFY(!store.storedGroups());

    QVERIFY(rig.mode.begin(std::make_shared<Transfer>(Transfer::Kind::Erase, QString())));
    store.refreshListing();
    QVERIFY(rig.worker.waitUntilIdle(kHangMs));
    QCoreApplication::processEvents();
    QVERIFY(listed.isEmpty());
    QVERIFY(sentFrom(arm, QStringLiteral("os.listdir")).isEmpty());
    QVERIFY(rig.mode.set(ArmModes::Mode::Idle));
    QVERIFY(listed.wait(kHangMs));
    QCOMPARE(store.storedGroups(), std::optional<QList<int>>(QList<int>{2}));

    store.setGroupNumber(QStringLiteral("7"));
    QVERIFY(store.download({{500, 150, -160, 100, 0, 0}}));
    QVERIFY(listed.wait(kHangMs));
    QCOMPARE(store.storedGroups(), std::optional<QList<int>>(QList<int>{2, 7}));

    store.portClosed();
    QVERIFY(!store.storedGroups());
}

void TestGroupStore::run_duringListing_goesOutAfterIt_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("played") << false;
    QTest::newRow("stopped before it went out") << true;
}

// A Run Group pressed while a slow listing is read is typed once the listing is read, and
// followed to its end; stopped before that, it is never typed.
void TestGroupStore::run_duringListing_goesOutAfterIt() {
    QFETCH(bool, stopped);
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("slow-files 250"); // within the test's answer limit
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    QVERIFY(arm.storeFile(
        QStringLiteral("4.rob"),
        ActionFile::write({{300, 150, -160, 100, 0, 0}, {300, 160, -150, 90, 0, 0}})));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy listed(&store, &GroupStore::groupsListed);
    QSignalSpy markers(&store, &GroupStore::markerSeen);
    QSignalSpy ended(&store, &GroupStore::ended);
    QVERIFY(store.list());
    QVERIFY(arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("statement")).toString() == QLatin1String("os.listdir()");
    }));
    QVERIFY(store.run(QStringLiteral("4")));
    if (stopped) QVERIFY(store.stop());
    QVERIFY(listed.wait(kHangMs));
    QCOMPARE(listed.first().at(0).value<QList<int>>(), QList<int>{4});
    const QString run = Statements::runActionGroup(QStringLiteral("4"));
    if (stopped) {
        const QString sentinel = QStringLiteral("print('after the stop')");
        QTRY_VERIFY(rig.worker.waitUntilIdle(0));
        rig.link.write(sentinel);
        QVERIFY(arm.waitForLog([&](const QJsonObject &e) {
            return e.value(QStringLiteral("statement")).toString() == sentinel;
        }));
        QVERIFY(!arm.statements().contains(run));
        return;
    }
    QVERIFY(ended.wait(kHangMs));
    QCOMPARE(markers.size(), 2);
    QCOMPARE(sentFrom(arm, QStringLiteral("os.listdir()")).mid(1, 1), QStringList{run});
}

// What a download stored is known by its CRC-32 for as long as the connection lasts: gone
// with an erase, and with a port opened again (another arm may stand behind it).
void TestGroupStore::fingerprint_ofWhatThisConnectionStored() {
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    Rig rig;
    QVERIFY(connectRig(rig, arm));
    GroupStore &store = rig.part();
    QSignalSpy downloaded(&store, &GroupStore::downloadFinished);
    QSignalSpy erased(&store, &GroupStore::eraseFinished);
    store.setGroupNumber(QStringLiteral("3"));
    QVERIFY(!store.fingerprint(QStringLiteral("3")));
    QVERIFY(store.download({{500, 150, -160, 100, 0, 0}, {500, 160, -150, 90, 10, 1}}));
    QVERIFY(downloaded.wait(kHangMs));
    QCOMPARE(store.fingerprint(QStringLiteral("3")),
             std::optional<quint32>(Crc32::of(arm.storedFile(QStringLiteral("3.rob")))));
    QVERIFY(!store.fingerprint(QStringLiteral("4")));

    QVERIFY(store.erase(QStringLiteral("3.rob")));
    QVERIFY(erased.wait(kHangMs));
    QVERIFY(!store.fingerprint(QStringLiteral("3")));

    QVERIFY(store.download({{500, 150, -160, 100, 0, 0}}));
    QVERIFY(downloaded.wait(kHangMs));
    QVERIFY(store.fingerprint(QStringLiteral("3")));
    store.portOpened();
    QVERIFY(!store.fingerprint(QStringLiteral("3")));
}

QTEST_GUILESS_MAIN(TestGroupStore)
#include "tst_group_store.moc"
