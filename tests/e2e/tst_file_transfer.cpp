// Writing and removing files on the controller through its prompt, against the virtual arm.
#include "FileTransfer.h"
#include "SerialLink.h"
#include "StopSignal.h"
#include "VirtualArm.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {
int countCalls(const VirtualArm &arm, const QString &call) {
    int count = 0;
    for (const QJsonObject &entry : arm.log())
        if (entry.value(QStringLiteral("call")).toString() == call) ++count;
    return count;
}

bool sent(const VirtualArm &arm, const QString &statement) {
    return arm.statements().contains(statement);
}
} // namespace

class TestFileTransfer : public QObject {
    Q_OBJECT
private slots:
    void pieces_normaliseLineBreaks_data();
    void pieces_normaliseLineBreaks();
    void upload_storesTextWithCarriageReturns_data();
    void upload_storesTextWithCarriageReturns();
    void upload_tracebackOnFirstPiece_stopsAfterOneWrite();
    void upload_closedPort_fails();
    void closedPort_everyTransferFailsWithItsReason_data();
    void closedPort_everyTransferFailsWithItsReason();
    void deleteOne_removesOrReportsFailure();
    void deleteAll_removesOnlyActionFiles();

private:
    bool connect(VirtualArm &arm, const VirtualArmOptions &options = {});
    QString writeLocal(const QByteArray &content);

    StopSignal m_stop;
    std::unique_ptr<SerialLink> m_link;
    QTemporaryDir m_dir;
};

bool TestFileTransfer::connect(VirtualArm &arm, const VirtualArmOptions &options) {
    if (!arm.start(options)) {
        qWarning() << arm.errorString();
        return false;
    }
    m_link = std::make_unique<SerialLink>();
    m_link->setStopSignal(&m_stop);
    const QString error = m_link->open(arm.portPath());
    if (!error.isEmpty()) qWarning() << error;
    return error.isEmpty();
}

QString TestFileTransfer::writeLocal(const QByteArray &content) {
    const QString path = m_dir.filePath(QStringLiteral("local.rob"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

void TestFileTransfer::pieces_normaliseLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("lf") << "a\nb\n" << QStringList{"a\rb\r"};
    QTest::newRow("cr lf") << "a\r\nb" << QStringList{"a\rb"};
    QTest::newRow("lone cr") << "a\rb" << QStringList{"a\rb"};
    QTest::newRow("empty") << "" << QStringList{};
    // A CR LF pair across the 128-character border is one break before cutting.
    const QString border = QString(127, QLatin1Char('x')) + QStringLiteral("\r\ny");
    QTest::newRow("break on the border")
        << border << QStringList{QString(127, QLatin1Char('x')) + QLatin1Char('\r'), "y"};
    QTest::newRow("astral characters count once")
        << QString(127, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "z"
        << QStringList{QString(127, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"), "z"};
}

void TestFileTransfer::pieces_normaliseLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(FileTransfer::pieces(text), expected);
}

void TestFileTransfer::upload_storesTextWithCarriageReturns_data() {
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("stored");
    QByteArray longText;
    for (int i = 0; i < 40; ++i)
        longText += "    \"line\": " + QByteArray::number(i) + ",\n";
    QByteArray longStored = longText;
    longStored.replace('\n', '\r');
    QTest::newRow("action file with lf")
        << QByteArray("{\n    \"Actions\": []\n}") << QByteArray("{\r    \"Actions\": []\r}");
    QTest::newRow("cr lf") << QByteArray("a\r\nb\r\n") << QByteArray("a\rb\r");
    QTest::newRow("quotes and backslashes")
        << QByteArray("it's \"x\" \\ y") << QByteArray("it's \"x\" \\ y");
    QTest::newRow("several pieces") << longText << longStored;
    QTest::newRow("non-ascii") << QByteArray("动作组\n") << QByteArray("动作组\r");
}

void TestFileTransfer::upload_storesTextWithCarriageReturns() {
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, stored);
    VirtualArm arm;
    QVERIFY(connect(arm));
    FileTransfer transfer(*m_link, m_stop);
    QVERIFY(transfer.upload(writeLocal(local), QStringLiteral("7.rob")));
    QVERIFY(arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() == QLatin1String("file.close");
    }));
    QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), stored);
    QCOMPARE(countCalls(arm, QStringLiteral("file.write")),
             FileTransfer::pieces(QString::fromUtf8(local)).size());
}

void TestFileTransfer::upload_tracebackOnFirstPiece_stopsAfterOneWrite() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("traceback-on-write");
    QVERIFY(connect(arm, options));
    FileTransfer transfer(*m_link, m_stop);
    QByteArray local(600, 'a');
    QVERIFY(!transfer.upload(writeLocal(local), QStringLiteral("3.rob")));
    int writes = 0;
    for (const QString &statement : arm.statements())
        if (statement.startsWith(QLatin1String("fp.write("))) ++writes;
    QCOMPARE(writes, 1);
    QVERIFY(!sent(arm, QStringLiteral("fp.close()")));
}

void TestFileTransfer::upload_closedPort_fails() {
    SerialLink link;
    link.setStopSignal(&m_stop);
    FileTransfer transfer(link, m_stop);
    QVERIFY(!transfer.upload(writeLocal("{}"), QStringLiteral("1.rob")));
}

void TestFileTransfer::closedPort_everyTransferFailsWithItsReason_data() {
    QTest::addColumn<int>("operation"); // 0 upload, 1 delete one, 2 delete all
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("upload") << 0 << QStringLiteral("下载遇到错误2:");
    QTest::newRow("delete one") << 1 << QStringLiteral("not open");
    QTest::newRow("delete all") << 2 << QStringLiteral("not open");
}

void TestFileTransfer::closedPort_everyTransferFailsWithItsReason() {
    QFETCH(int, operation);
    QFETCH(QString, reasonPart);
    SerialLink link;
    link.setStopSignal(&m_stop);
    FileTransfer transfer(link, m_stop);
    TransferResult result;
    try {
        result = operation == 0   ? transfer.upload(writeLocal("{}"), QStringLiteral("1.rob"))
                 : operation == 1 ? transfer.deleteOne(QStringLiteral("1.rob"))
                                  : transfer.deleteAll();
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    QVERIFY2(result.reason.contains(reasonPart), qPrintable(result.reason));
}

void TestFileTransfer::deleteOne_removesOrReportsFailure() {
    VirtualArm arm;
    QVERIFY(connect(arm));
    QVERIFY(arm.storeFile(QStringLiteral("7.rob"), "{}"));
    FileTransfer transfer(*m_link, m_stop);
    QVERIFY(transfer.deleteOne(QStringLiteral("7.rob")));
    QVERIFY(!arm.storedFiles().contains(QStringLiteral("7.rob")));
    // The group was not there: the controller's Traceback is not reported as success.
    QVERIFY(!transfer.deleteOne(QStringLiteral("7.rob")));
}

void TestFileTransfer::deleteAll_removesOnlyActionFiles() {
    VirtualArm arm;
    QVERIFY(connect(arm));
    for (const char *name : {"1.rob", "230.rob", "runonline.rob", "notes.txt"})
        QVERIFY(arm.storeFile(QString::fromLatin1(name), "{}"));
    FileTransfer transfer(*m_link, m_stop);
    QVERIFY(transfer.deleteAll());
    QCOMPARE(arm.storedFiles(), QStringList{QStringLiteral("notes.txt")});
    // A listing with nothing to remove is still a success.
    QVERIFY(transfer.deleteAll());
}

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_file_transfer.moc"
