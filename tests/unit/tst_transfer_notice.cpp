/*
 * Checks which message key, success flag and namesGroup flag TransferNotice picks when a transfer
 * ends. Each row builds a TransferResult through resultOf and passes it to ofDownload, ofRunUpload
 * or ofErase according to the row's kind. The rows fix the order of the choices. A cancel wins
 * over a late answer. A later lookup decides a download only when nothing or a failed store is
 * known; a part left behind keeps the plain partial key. A late erase reports whether the files
 * were found gone or kept.
 */
#include "TransferNotice.h"

#include <QTest>

using Failure = TransferResult::Failure;
using Silence = TransferResult::Silence;
// Needed so the silence column can hold Silence.
Q_DECLARE_METATYPE(Silence)

// What the user is told when a transfer ends: only what is known, and a controller that
// answered late as such.
class TestTransferNotice : public QObject {
    Q_OBJECT
private slots:
    void notice_data();
    void notice();
};

namespace {
// A done result ignores the failure passed in, and a failed one carries an empty message.
TransferResult resultOf(bool done, Failure failure, Silence silence) {
    return (done ? TransferResult::done() : TransferResult::failed(QString(), failure))
        .withSilence(silence);
}
} // namespace

void TestTransferNotice::notice_data() {
    QTest::addColumn<QString>("kind"); // download, run upload, erase one, erase all
    QTest::addColumn<bool>("done");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Silence>("silence");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("namesGroup");
    // Keeps each row to one call; the key and kind arrive as Latin-1 text.
    const auto row = [](const char *name, const char *kind, bool done, Failure failure,
                        Silence silence, const char *key, bool success, bool namesGroup) {
        QTest::newRow(name) << QString::fromLatin1(kind) << done << failure << silence
                            << QString::fromLatin1(key) << success << namesGroup;
    };
    // Only the download-done rows with no late answer leave namesGroup false on success.
    row("download done", "download", true, Failure::Other, Silence::None, "download_success", true,
        false);
    // The rename went unanswered, then the listing showed the new group in place.
    row("download done, answered late", "download", true, Failure::Other, Silence::LookedUp,
        "download_late_stored", true, true);
    row("download cancelled", "download", false, Failure::Cancelled, Silence::None,
        "download_cancelled", false, false);
    // Cancelled gives the same key with or without a late statement.
    row("download cancelled while a statement was late", "download", false, Failure::Cancelled,
        Silence::LookedUp, "download_cancelled", false, false);
    // The lookup found the old group still in place, so the notice names the group.
    row("download late, old group kept", "download", false, Failure::NotStored, Silence::LookedUp,
        "download_late_kept", false, true);
    // NotKnown wins over PartLeft: nothing could be looked up.
    row("download late, nothing known", "download", false, Failure::PartLeft, Silence::NotKnown,
        "download_late_unknown", false, true);
    row("download part left", "download", false, Failure::PartLeft, Silence::None,
        "download_fail_partial", false, false);
    // With a part left, a lookup changes nothing: the plain partial key and no group name.
    row("download late, part left", "download", false, Failure::PartLeft, Silence::LookedUp,
        "download_fail_partial", false, false);
    row("download mismatch", "download", false, Failure::Mismatch, Silence::None,
        "download_fail_verify", false, false);
    row("download not stored", "download", false, Failure::NotStored, Silence::None,
        "download_fail_not_stored", false, false);
    row("download failed", "download", false, Failure::Other, Silence::None, "download_fail", false,
        false);
    // A late answer during a run upload has a key of its own.
    row("run upload late", "run upload", false, Failure::Other, Silence::LookedUp,
        "runonline_unanswered", false, false);
    row("run upload cancelled", "run upload", false, Failure::Cancelled, Silence::None,
        "runonline_stop", false, false);
    row("run upload cancelled while late", "run upload", false, Failure::Cancelled,
        Silence::LookedUp, "runonline_stop", false, false);
    // A run upload mismatch reuses the download's verify key.
    row("run upload mismatch", "run upload", false, Failure::Mismatch, Silence::None,
        "download_fail_verify", false, false);
    row("erase one done", "erase one", true, Failure::Other, Silence::None, "delete_file_success",
        true, false);
    row("erase all done", "erase all", true, Failure::Other, Silence::None,
        "delete_all_file_success", true, false);
    // The lookup found the file gone, so the erase counts as a success.
    row("erase answered late, gone", "erase one", true, Failure::Other, Silence::LookedUp,
        "erase_late_done", true, false);
    // The lookup found the files still there.
    row("erase answered late, still there", "erase all", false, Failure::Other, Silence::LookedUp,
        "erase_late_kept", false, false);
    row("erase unanswered, nothing known", "erase one", false, Failure::Other, Silence::NotKnown,
        "erase_late_unknown", false, false);
    row("erase refused", "erase one", false, Failure::Other, Silence::None, "delete_file_fail",
        false, false);
}

void TestTransferNotice::notice() {
    QFETCH(QString, kind);
    QFETCH(bool, done);
    QFETCH(Failure, failure);
    QFETCH(Silence, silence);
    QFETCH(QString, key);
    QFETCH(bool, success);
    QFETCH(bool, namesGroup);
    const TransferResult result = resultOf(done, failure, silence);
    // The last argument tells ofErase whether every file was meant.
    const TransferNotice notice =
        kind == QLatin1String("download") ? TransferNotice::ofDownload(result)
        : kind == QLatin1String("run upload")
            ? TransferNotice::ofRunUpload(result)
            : TransferNotice::ofErase(result, kind == QLatin1String("erase all"));
    // The key is a char pointer, so it is converted before comparing.
    QCOMPARE(QString::fromLatin1(notice.key), key);
    QCOMPARE(notice.success, success);
    QCOMPARE(notice.namesGroup, namesGroup);
}

QTEST_GUILESS_MAIN(TestTransferNotice)
#include "tst_transfer_notice.moc"
