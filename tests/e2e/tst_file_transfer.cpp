// Writing and removing files on the controller through its prompt, against the virtual arm.
#include "ActionFile.h"
#include "FileTransfer.h"
#include "PromptExchange.h"
#include "SerialLink.h"
#include "Statements.h"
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

QByteArray withCarriageReturns(QByteArray text) {
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    return text;
}

QByteArray actionFile(int rows) {
    QVector<ActionInfo> actions;
    for (int i = 0; i < rows; ++i) {
        ActionInfo action;
        action.duration = 200 + i * 37 % 3000;
        action.xValue = 100 + i % 150;
        action.yValue = -(120 + i % 90);
        action.zValue = 20 + i % 250;
        action.nozzleValue = i % 181 - 90;
        actions.append(action);
    }
    return ActionFile::write(actions);
}

// The statements the arm received after the last one starting with prefix.
QStringList sentAfterLast(const VirtualArm &arm, const QString &prefix) {
    const QStringList all = arm.statements();
    for (int i = all.size() - 1; i >= 0; --i)
        if (all.at(i).startsWith(prefix)) return all.mid(i + 1);
    return {};
}
} // namespace

class TestFileTransfer : public QObject {
    Q_OBJECT
private slots:
    void pieces_normaliseLineBreaks_data();
    void pieces_normaliseLineBreaks();
    void upload_storesTextWithCarriageReturns_data();
    void upload_storesTextWithCarriageReturns();
    void upload_verifiesStoredFile_data();
    void upload_verifiesStoredFile();
    void upload_traceback_removesTheFile_data();
    void upload_traceback_removesTheFile();
    void upload_partNotRemoved_isToldLeft();
    void upload_openNeverAnswered_isInterruptedAndLookedUp();
    void upload_silentController_interruptsAndTypesNothingMore();
    void upload_closedPort_fails();
    void closedPort_everyTransferFailsWithItsReason_data();
    void closedPort_everyTransferFailsWithItsReason();
    void deleteOne_removesOrReportsFailure();
    void deleteAll_removesOnlyActionFiles();
    void erase_slowOrRefusingController_readsEachAnswer_data();
    void erase_slowOrRefusingController_readsEachAnswer();

private:
    bool connect(VirtualArm &arm, const VirtualArmOptions &options = {});
    QString writeLocal(const QByteArray &content);

    StopSignal m_stop;
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<PromptExchange> m_prompt; // the one exchange with the arm's prompt
    QTemporaryDir m_dir;
};

bool TestFileTransfer::connect(VirtualArm &arm, const VirtualArmOptions &options) {
    if (!arm.start(options)) {
        qWarning() << arm.errorString();
        return false;
    }
    m_link = std::make_unique<SerialLink>();
    m_link->setStopSignal(&m_stop);
    m_prompt = std::make_unique<PromptExchange>(*m_link);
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
    QTest::addColumn<int>("baud"); // 0: as fast as the line goes
    QByteArray longText;
    for (int i = 0; i < 40; ++i)
        longText += "    \"line\": " + QByteArray::number(i) + ",\n";
    QByteArray longStored = longText;
    longStored.replace('\n', '\r');
    QTest::newRow("action file with lf")
        << QByteArray("{\n    \"Actions\": []\n}") << QByteArray("{\r    \"Actions\": []\r}") << 0;
    QTest::newRow("cr lf") << QByteArray("a\r\nb\r\n") << QByteArray("a\rb\r") << 0;
    QTest::newRow("quotes and backslashes")
        << QByteArray("it's \"x\" \\ y") << QByteArray("it's \"x\" \\ y") << 0;
    QTest::newRow("several pieces") << longText << longStored << 0;
    QTest::newRow("non-ascii") << QByteArray("动作组\n") << QByteArray("动作组\r") << 0;
    const QByteArray border = QByteArray(255, 'x') + "\r\n"; // two whole pieces
    QTest::newRow("ends on a piece border") << border << withCarriageReturns(border) << 0;
    QTest::newRow("one row") << actionFile(1) << withCarriageReturns(actionFile(1)) << 0;
    QTest::newRow("many rows") << actionFile(200) << withCarriageReturns(actionFile(200)) << 0;
    // At the real line's pace the echo of a piece comes back while it is still being sent.
    QTest::newRow("rows at 115200 baud")
        << actionFile(20) << withCarriageReturns(actionFile(20)) << 115200;
}

void TestFileTransfer::upload_storesTextWithCarriageReturns() {
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, stored);
    QFETCH(int, baud);
    VirtualArm arm;
    VirtualArmOptions options;
    options.baud = baud;
    QVERIFY(connect(arm, options));
    FileTransfer transfer(*m_prompt, m_stop);
    const TransferResult result = transfer.upload(writeLocal(local), QStringLiteral("7.rob"));
    QVERIFY2(result, qPrintable(result.reason));
    // Done means checked: the controller was asked for the stored file's size and checksum.
    QCOMPARE(countCalls(arm, QStringLiteral("os.stat")), 1);
    QVERIFY(countCalls(arm, QStringLiteral("binascii.crc32")) >= 1);
    QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), stored);
    QCOMPARE(countCalls(arm, QStringLiteral("file.write")),
             FileTransfer::pieces(QString::fromUtf8(local)).size());
}

void TestFileTransfer::upload_verifiesStoredFile_data() {
    QTest::addColumn<bool>("binascii");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("renameReplaces");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("checksumAsked");
    QTest::addColumn<int>("rows"); // of the group uploaded
    QTest::newRow("size and checksum agree") << true << QString() << true << true << true << 3;
    QTest::newRow("no rename over a file: the old group goes just before")
        << true << QString() << false << true << true << 3;
    QTest::newRow("no binascii: read back") << false << QString() << true << true << false << 3;
    QTest::newRow("a byte dropped")
        << true << QStringLiteral("drop-bytes") << true << false << false << 3;
    QTest::newRow("a byte dropped, no binascii")
        << false << QStringLiteral("drop-bytes") << true << false << false << 3;
    // A stored copy longer than what was sent: the size alone tells, before any checksum.
    QTest::newRow("a byte more") << true << QStringLiteral("extra-byte") << true << false << false
                                 << 3;
    QTest::newRow("a byte more, no binascii")
        << false << QStringLiteral("extra-byte") << true << false << false << 3;
    // Same size, other content: only the checksum, or the copy read back, tells.
    QTest::newRow("a byte changed")
        << true << QStringLiteral("flip-byte") << true << false << true << 3;
    QTest::newRow("a byte changed, no binascii")
        << false << QStringLiteral("flip-byte") << true << false << false << 3;
    // A long recording (700 rows, some 157 KB) on a controller that checksums 110 KB a second,
    // just above the slowest the wait for the checksum is made for: 1.4 s, longer than any
    // statement may take, so the wait must grow with the file's size.
    QTest::newRow("large group, slow checksum")
        << true << QStringLiteral("slow-crc 9") << true << true << true << 700;
}

void TestFileTransfer::upload_verifiesStoredFile() {
    QFETCH(bool, binascii);
    QFETCH(QString, fault);
    QFETCH(bool, renameReplaces);
    QFETCH(bool, stored);
    QFETCH(bool, checksumAsked);
    QFETCH(int, rows);
    VirtualArm arm;
    VirtualArmOptions options;
    options.binascii = binascii;
    options.fault = fault;
    options.renameReplaces = renameReplaces;
    QVERIFY(connect(arm, options));
    const QByteArray before = withCarriageReturns(actionFile(9));
    QVERIFY(arm.storeFile(QStringLiteral("7.rob"), before));
    const QByteArray local = actionFile(rows);
    const QString path = writeLocal(local);
    const TransferResult result = FileTransfer(*m_prompt, m_stop).upload(path, "7.rob");
    QCOMPARE(bool(result), stored);
    QCOMPARE(countCalls(arm, QStringLiteral("os.stat")), 1);
    QCOMPARE(countCalls(arm, QStringLiteral("binascii.crc32")) > 0, checksumAsked);
    // Without a checksum the copy is compared whole: never "stored" for bytes nobody compared.
    if (!binascii && fault.isEmpty()) QVERIFY(countCalls(arm, QStringLiteral("file.read")) >= 2);
    QVERIFY(!arm.storedFiles().contains(QStringLiteral("7.rob.part")));
    if (stored) {
        QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), withCarriageReturns(local));
    } else {
        // A copy that differs is no group: it is gone, the reason says so, and the group
        // stored before is still there, byte for byte.
        QCOMPARE(result.failure, TransferResult::Failure::Mismatch);
        QVERIFY2(result.reason.contains(QLatin1String("7.rob.part was removed")),
                 qPrintable(result.reason));
        QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), before);
    }
    QFile copy(path); // the local copy stays either way
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), local);
}

void TestFileTransfer::upload_traceback_removesTheFile_data() {
    QTest::addColumn<int>("failingWrite");
    QTest::newRow("first piece") << 1;
    QTest::newRow("mid-upload") << 3;
}

void TestFileTransfer::upload_traceback_removesTheFile() {
    QFETCH(int, failingWrite);
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("traceback-on-write %1").arg(failingWrite);
    QVERIFY(connect(arm, options));
    QVERIFY(arm.storeFile(QStringLiteral("3.rob"), "{\"Actions\": []}"));
    FileTransfer transfer(*m_prompt, m_stop);
    const TransferResult result = transfer.upload(writeLocal(actionFile(5)), "3.rob");
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    QCOMPARE(result.failure, TransferResult::Failure::NotStored);
    QCOMPARE(countCalls(arm, QStringLiteral("file.write")), failingWrite);
    // Nothing more is typed after the failing piece but what closes and removes the
    // temporary file; the group stored before is untouched.
    QCOMPARE(
        sentAfterLast(arm, QStringLiteral("fp.write(")),
        QStringList({QStringLiteral("fp.close()"), QStringLiteral("os.remove('3.rob.part')")}));
    QCOMPARE(arm.storedFiles(), QStringList{QStringLiteral("3.rob")});
    QCOMPARE(arm.storedFile(QStringLiteral("3.rob")), QByteArray("{\"Actions\": []}"));
}

// Whenever the temporary file may still be there, the result says so, and the group stored
// before is untouched: here the old group will not give way, nor the temporary file after it,
// and a Traceback is no removal.
void TestFileTransfer::upload_partNotRemoved_isToldLeft() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("refuse-remove");
    options.renameReplaces = false;
    QVERIFY(connect(arm, options));
    const QByteArray before = withCarriageReturns(actionFile(4));
    QVERIFY(arm.storeFile(QStringLiteral("7.rob"), before));
    const TransferResult result =
        FileTransfer(*m_prompt, m_stop).upload(writeLocal(actionFile(3)), "7.rob");
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    QCOMPARE(result.failure, TransferResult::Failure::PartLeft);
    QVERIFY2(result.reason.contains(QLatin1String("7.rob.part may be left")),
             qPrintable(result.reason));
    // Its removal was at least tried.
    QVERIFY(arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("statement")).toString() ==
               QLatin1String("os.remove('7.rob.part')");
    }));
    QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), before);
}

// An open that never answers is interrupted at its time limit; it may have created the file,
// so it is closed and removed, and the listing tells that nothing is left. Nothing typed
// before the interrupt runs after it.
void TestFileTransfer::upload_openNeverAnswered_isInterruptedAndLookedUp() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent-open");
    QVERIFY(connect(arm, options));
    const QByteArray before = withCarriageReturns(actionFile(4));
    QVERIFY(arm.storeFile(QStringLiteral("7.rob"), before));
    const TransferResult result =
        FileTransfer(*m_prompt, m_stop).upload(writeLocal(actionFile(3)), "7.rob");
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    QCOMPARE(result.failure, TransferResult::Failure::NotStored);
    QCOMPARE(result.silence, TransferResult::Silence::LookedUp);
    QVERIFY2(result.reason.contains(QLatin1String("7.rob.part is not on the controller")),
             qPrintable(result.reason));
    const QStringList sent = arm.statements();
    const int open = sent.indexOf(Statements::openForWrite(QStringLiteral("7.rob.part")));
    QVERIFY(open >= 0);
    QCOMPARE(sent.mid(open + 1), QStringList({QStringLiteral("\u0003"), Statements::closeFile(),
                                              Statements::removeFile(QStringLiteral("7.rob.part")),
                                              Statements::listDir()}));
    QCOMPARE(arm.storedFiles(), QStringList{QStringLiteral("7.rob")});
    QCOMPARE(arm.storedFile(QStringLiteral("7.rob")), before);
}

// A controller that answers nothing, not even the interrupt, is typed nothing more: a statement
// sent to it could run whenever it wakes, behind the ones typed later.
void TestFileTransfer::upload_silentController_interruptsAndTypesNothingMore() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent");
    QVERIFY(connect(arm, options));
    FileTransfer transfer(*m_prompt, m_stop);
    const TransferResult result = transfer.upload(writeLocal(actionFile(3)), "3.rob");
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    QCOMPARE(result.failure, TransferResult::Failure::Other);
    // Nothing was stored before the silence: that much is known.
    QCOMPARE(result.silence, TransferResult::Silence::LookedUp);
    QVERIFY(!m_prompt->answering());
    QVERIFY(arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("statement")).toString() == QLatin1String("\u0003");
    }));
    QCOMPARE(arm.statements(),
             QStringList({QStringLiteral("import os"), QStringLiteral("\u0003")}));
    // The next statement first asks for the prompt again, and is not typed without it.
    QCOMPARE(m_prompt->ask(Statements::listDir()).kind, Answer::Kind::NotSent);
    QVERIFY(!arm.statements().contains(Statements::listDir()));
}

void TestFileTransfer::upload_closedPort_fails() {
    SerialLink link;
    link.setStopSignal(&m_stop);
    PromptExchange prompt(link);
    FileTransfer transfer(prompt, m_stop);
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
    PromptExchange prompt(link);
    FileTransfer transfer(prompt, m_stop);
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
    FileTransfer transfer(*m_prompt, m_stop);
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
    FileTransfer transfer(*m_prompt, m_stop);
    QVERIFY(transfer.deleteAll());
    QCOMPARE(arm.storedFiles(), QStringList{QStringLiteral("notes.txt")});
    // A listing with nothing to remove is still a success.
    QVERIFY(transfer.deleteAll());
}

void TestFileTransfer::erase_slowOrRefusingController_readsEachAnswer_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("erased"); // a file name, or empty for all
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("sent");
    const QString interrupt = QStringLiteral("\u0003");
    const QString importOs = QStringLiteral("import os");
    const QString slow = QStringLiteral("slow-files 300");
    const QStringList all = {"1.rob", "7.rob", "notes.txt"};
    QTest::newRow("slow removal") << slow << "7.rob" << true << QStringList{"1.rob", "notes.txt"}
                                  << QStringList{interrupt, importOs, "os.remove('7.rob')"};
    // The Traceback comes late but comes: a file that is not there is not told as erased.
    QTest::newRow("slow removal of a missing file")
        << slow << "8.rob" << false << all
        << QStringList{interrupt, importOs, "os.remove('8.rob')"};
    QTest::newRow("slow listing and removals")
        << slow << "" << true << QStringList{"notes.txt"}
        << QStringList{interrupt, importOs, "os.listdir()", "os.remove('1.rob')",
                       "os.remove('7.rob')"};
    // Each removal is answered before the next; a refused one fails the whole erase, yet the
    // others are still tried.
    QTest::newRow("refused removals") << "refuse-remove 2"
                                      << "" << false << QStringList{"7.rob", "notes.txt"}
                                      << QStringList{interrupt, importOs, "os.listdir()",
                                                     "os.remove('1.rob')", "os.remove('7.rob')"};
}

void TestFileTransfer::erase_slowOrRefusingController_readsEachAnswer() {
    QFETCH(QString, fault);
    QFETCH(QString, erased);
    QFETCH(bool, done);
    QFETCH(QStringList, left);
    QFETCH(QStringList, sent);
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = fault;
    QVERIFY(connect(arm, options));
    for (const char *name : {"1.rob", "7.rob", "notes.txt"})
        QVERIFY(arm.storeFile(QString::fromLatin1(name), "{}"));
    FileTransfer transfer(*m_prompt, m_stop);
    const TransferResult result =
        erased.isEmpty() ? transfer.deleteAll() : transfer.deleteOne(erased);
    QVERIFY2(bool(result) == done, qPrintable(result.reason));
    QCOMPARE(arm.storedFiles(), left);
    // Every answer was read before the erase ended: nothing more reaches the arm afterwards.
    QCOMPARE(arm.statements(), sent);
}

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_file_transfer.moc"
