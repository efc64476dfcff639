// The recovery file and its folder: what is written reads back to the letter, a damaged file
// is refused and set aside (never deleted), a file a living store holds is never claimed.
#include "RecoveryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
Recovery::Snapshot sample() {
    Recovery::Snapshot s;
    s.sourcePath = QStringLiteral("/home/学生/arm group.rob");
    s.markedRow = 1;
    s.rows = {{"0500", "1", "-160", "210", "0", "0"}, {" -7 ", "", "+3", "20", "-90", "1"}};
    return s;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList describe(const Recovery::Snapshot &s) {
    QStringList out{s.sourcePath, QString::number(s.markedRow)};
    for (const ActionFile::Row &r : s.rows)
        out << QStringList{r.duration, r.x, r.y, r.z, r.nozzle, r.suck}.join(QLatin1Char('|'));
    return out;
}
} // namespace

class TestRecoveryStore : public QObject {
    Q_OBJECT
private slots:
    void encode_readsBackToTheLetter();
    void decode_refusesWhatItDidNotWrite_data();
    void decode_refusesWhatItDidNotWrite();
    void save_writesOwnFile_discardRemovesIt();
    void twoStores_writeFilesOfTheirOwn_andClaimNeither();
    void claim_leavesAnotherMachinesFileAlone();
    void claim_takesLeftOverNewestFirst();
    void claim_setsUnreadableFileAside();
};

void TestRecoveryStore::encode_readsBackToTheLetter() {
    QString error;
    const std::optional<Recovery::Snapshot> back =
        Recovery::decode(Recovery::encode(sample()), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(describe(*back), describe(sample()));
}

void TestRecoveryStore::decode_refusesWhatItDidNotWrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = Recovery::encode(sample());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() / 2);
    QTest::newRow("an action file") << QByteArray("{\"Actions\": []}");
    QTest::newRow("other format") << QByteArray(good).replace("recovery\":1", "recovery\":2");
    QTest::newRow("row of five") << QByteArray(good).replace("[\"0500\",\"1\",", "[\"0500\",");
    QTest::newRow("number cell") << QByteArray(good).replace("\"0500\"", "500");
    QTest::newRow("no rows") << QByteArray(good).replace("\"Rows\"", "\"Lines\"");
}

void TestRecoveryStore::decode_refusesWhatItDidNotWrite() {
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!Recovery::decode(bytes, &error));
    QVERIFY(!error.isEmpty());
}

void TestRecoveryStore::save_writesOwnFile_discardRemovesIt() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
    RecoveryStore store(folder);
    store.save(sample());
    QVERIFY(store.waitForWrites(10000));
    QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
    const QString path = store.ownPath();
    QVERIFY(path.startsWith(folder));
    QString error;
    QCOMPARE(describe(*Recovery::decode(readAll(path), &error)), describe(sample()));

    store.discard();
    QVERIFY(!QFile::exists(path));
    store.save(sample()); // more changes after a save: the same file again
    QVERIFY(store.waitForWrites(10000));
    QVERIFY(QFile::exists(path));
}

void TestRecoveryStore::twoStores_writeFilesOfTheirOwn_andClaimNeither() {
    QTemporaryDir dir;
    RecoveryStore first(dir.path());
    RecoveryStore second(dir.path());
    Recovery::Snapshot other = sample();
    other.rows.removeLast();
    first.save(sample());
    second.save(other);
    QVERIFY(first.waitForWrites(10000) && second.waitForWrites(10000));
    QVERIFY(first.ownPath() != second.ownPath());
    QString error;
    QCOMPARE(Recovery::decode(readAll(first.ownPath()), &error)->rows.size(), 2);
    QCOMPARE(Recovery::decode(readAll(second.ownPath()), &error)->rows.size(), 1);

    // Windows that have run for an hour: a lock's age never makes it stale, only its holder's
    // death does. (On this machine the system lock a living holder keeps says so as well; the
    // next test has no such lock to go by.)
    for (const RecoveryStore *store : {&first, &second}) {
        QFile lock(store->ownPath() + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    RecoveryStore third(dir.path()); // a window started meanwhile
    QVector<RecoveryStore::SetAside> setAside;
    QVERIFY(!third.claimLeftOver(&setAside));
    QVERIFY(setAside.isEmpty());
}

// A window on another machine sharing the folder (a home on the network): its lock names a
// host whose processes cannot be asked, and the system lock it holds stays on that machine
// where the file system does not pass such locks on. Nothing here can tell that it died, so
// however old its lock, its file is left alone.
void TestRecoveryStore::claim_leavesAnotherMachinesFileAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table-elsewhere.recovery"));
    writeAll(path, Recovery::encode(sample()));
    // A lock file as QLockFile writes it: process, program, host name, machine and boot ids.
    const QByteArray otherMachine = QSysInfo::machineUniqueId() == "0123456789abcdef"
                                        ? QByteArray("fedcba9876543210")
                                        : QByteArray("0123456789abcdef");
    writeAll(path + QStringLiteral(".lock"),
             "4242\nkestro\nkestro-other-host\n" + otherMachine + "\nboot-elsewhere\n");
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    lock.close();

    RecoveryStore store(dir.path());
    QVector<RecoveryStore::SetAside> setAside;
    QVERIFY(!store.claimLeftOver(&setAside));
    QVERIFY(setAside.isEmpty());
    QVERIFY(QFile::exists(path + QStringLiteral(".lock")));
    QCOMPARE(readAll(path), Recovery::encode(sample()));
}

void TestRecoveryStore::claim_takesLeftOverNewestFirst() {
    QTemporaryDir dir;
    Recovery::Snapshot older = sample();
    older.sourcePath = QStringLiteral("older.rob");
    writeAll(dir.filePath(QStringLiteral("a.recovery")), Recovery::encode(older));
    QFile olderFile(dir.filePath(QStringLiteral("a.recovery")));
    QVERIFY(olderFile.open(QIODevice::ReadWrite));
    QVERIFY(olderFile.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    olderFile.close();
    writeAll(dir.filePath(QStringLiteral("b.recovery")), Recovery::encode(sample()));

    RecoveryStore store(dir.path());
    QVector<RecoveryStore::SetAside> setAside;
    std::optional<RecoveryStore::LeftOver> first = store.claimLeftOver(&setAside);
    QVERIFY(first);
    QCOMPARE(first->snapshot.sourcePath, sample().sourcePath);
    // While claimed, no other window gets it.
    RecoveryStore other(dir.path());
    std::optional<RecoveryStore::LeftOver> seenByOther = other.claimLeftOver(&setAside);
    QVERIFY(seenByOther);
    QCOMPARE(seenByOther->snapshot.sourcePath, QStringLiteral("older.rob"));

    store.discardClaimed();
    QVERIFY(!QFile::exists(first->path));
    QVERIFY(!store.claimLeftOver(&setAside)); // older.rob's file is the other's claim
    other.adoptClaimed();
    QCOMPARE(other.ownPath(), seenByOther->path);
    QVERIFY(setAside.isEmpty());
}

void TestRecoveryStore::claim_setsUnreadableFileAside() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.recovery"));
    const QByteArray bytes("{\"Kestro recovery\":1,\"Rows\":[[\"1\"");
    writeAll(path, bytes);
    RecoveryStore store(dir.path());
    QVector<RecoveryStore::SetAside> setAside;
    QVERIFY(!store.claimLeftOver(&setAside));
    QCOMPARE(setAside.size(), 1);
    QCOMPARE(setAside.first().path, path);
    QVERIFY(!setAside.first().error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(setAside.first().keptAs), bytes);
    QVERIFY(!store.claimLeftOver(&setAside)); // not offered, nor reported, again
    QCOMPARE(setAside.size(), 1);
}

QTEST_GUILESS_MAIN(TestRecoveryStore)
#include "tst_recovery_store.moc"
