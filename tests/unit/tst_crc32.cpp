/*
 * Checks Crc32::of against known checksums for empty, text and high-byte input, and checks that a
 * checksum computed piece by piece, passing the running value on, equals the checksum of the
 * whole.
 */
#include "Crc32.h"

#include <QTest>

class TestCrc32 : public QObject {
    Q_OBJECT

private slots:
    void of_data();
    void of();
    void of_continuesInPieces();
};

void TestCrc32::of_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("expected"); // as zlib.crc32 gives it
    // Empty input gives 0, which is also the starting value for a running checksum.
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog")
                              << 0x414FA339u;
    QTest::newRow("bytes above 127") << QByteArray("\xff\x00\x80\r", 4) << 0xBA733D1Bu;
}

void TestCrc32::of() {
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(Crc32::of(bytes), expected);
}

void TestCrc32::of_continuesInPieces() {
    // The controller reads a stored file in chunks and continues the checksum chunk by chunk.
    QByteArray whole;
    for (int i = 0; i < 1000; ++i)
        whole += char(i * 7);
    quint32 running = 0;
    for (int at = 0; at < whole.size(); at += 512)
        running = Crc32::of(whole.mid(at, 512), running);
    QCOMPARE(running, Crc32::of(whole));
}

QTEST_GUILESS_MAIN(TestCrc32)
#include "tst_crc32.moc"
