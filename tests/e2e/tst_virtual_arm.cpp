// The virtual arm over its pseudo-terminal, spoken to as the program speaks: a statement and
// CR LF, the interrupt as the bytes 3, 13, 10, files uploaded in 128-character pieces.

#include "VirtualArm.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

#include <memory>

// Registering the options type lets QTest carry it as a data column, which options_reachTheArm and
// start_refusedOptions_sayWhy fetch with QFETCH.
Q_DECLARE_METATYPE(VirtualArmOptions)

namespace {
// Used with readUntilQuiet where a test asserts that no output arrives, so it also bounds how long
// those tests wait.
constexpr int kQuietMs = 1500; // "nothing comes back": far longer than an answer or an action

// A Python bytes literal as the controller's prompt reads it: apostrophes unless the bytes
// hold an apostrophe and no double quote; backslash escapes for the quote, the backslash, TAB,
// LF and CR; \xNN for every other byte outside printable ASCII.
QByteArray bytesLiteral(const QByteArray &bytes) {
    // The apostrophe is the default delimiter; double quotes are chosen only when that avoids
    // escaping. For example, the bytes it's give b"it's". Bytes that hold both quote kinds keep
    // apostrophes and escape every apostrophe.
    const char quote = bytes.contains('\'') && !bytes.contains('"') ? '"' : '\'';
    QByteArray literal = QByteArray("b") + quote;
    for (const char c : bytes) {
        // Reading the byte as unsigned makes UTF-8 bytes compare as 128..255; as a signed char
        // they would be negative, and QByteArray::number would then print a minus sign into the \x
        // escape.
        const auto byte = static_cast<unsigned char>(c);
        // Only the chosen delimiter is escaped; the other quote character passes through
        // unchanged.
        if (c == '\\' || c == quote)
            literal += QByteArray("\\") + c;
        else if (c == '\t')
            literal += "\\t";
        else if (c == '\n')
            literal += "\\n";
        else if (c == '\r')
            literal += "\\r";
        else if (byte < 32 || byte >= 127)
            literal += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            literal += c;
    }
    // The two bytes of é come out as b'\xc3\xa9', which the arm accepts, whereas the raw bytes in
    // a literal give a traceback (see the "bytes literal with non-ASCII" row).
    return literal + quote;
}

// Builds an action file with one action per duration and CR LF line ends. Action i gets x = 10*i,
// y = -150, z = 200 - i, nozzle 0 and suck i % 2, and every action but the last is followed by a
// comma. For {1000, 500, 250} the last action is x 20, z 198, which is the position
// groupRun_markersInOrder reads back.
QByteArray actionFile(const QList<int> &durations) {
    QByteArray text = "{\r\n    \"Actions\": [\r\n";
    for (int i = 0; i < durations.size(); ++i) {
        text += "        {\r\n            \"Duration\": " + QByteArray::number(durations[i]) +
                ",\r\n            \"Values\": {\r\n                \"x\": " +
                QByteArray::number(10 * i) + ",\r\n                \"y\": -150,\r\n" +
                "                \"z\": " + QByteArray::number(200 - i) +
                ",\r\n                \"nozzle\": 0,\r\n                \"suck\": " +
                QByteArray::number(i % 2) + "\r\n            }\r\n        }" +
                (i + 1 < durations.size() ? ",\r\n" : "\r\n");
    }
    return text + "    ]\r\n}";
}

// Collects the names between $$> and <$$ in the order they arrive. For example, "$$>0<$$ ...
// $$>end<$$" gives ["0", "end"]. Only word characters match, so a marker broken by other bytes is
// not counted.
QStringList markers(const QByteArray &received) {
    QStringList found;
    const QRegularExpression marker(QStringLiteral("\\$\\$>(\\w+)<\\$\\$"));
    auto it = marker.globalMatch(QString::fromUtf8(received));
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

// invalidChars counts malformed sequences, and remainingChars counts a sequence cut off at the end
// of the buffer. Both must be zero for the whole buffer to be UTF-8. An empty buffer counts as
// UTF-8.
bool isUtf8(const QByteArray &bytes) {
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}
} // namespace

// Each test starts its own VirtualArm and opens the test side of the line as a RawLine; cleanup
// tears both down after every test function.
class TestVirtualArm : public QObject {
    Q_OBJECT

private:
    // Drops any previous line, starts a fresh arm with the given options, and opens a RawLine on
    // the arm's port path. It returns false, after a warning with the reason, when either step
    // fails.
    bool connectArm(const VirtualArmOptions &options = VirtualArmOptions());
    std::unique_ptr<VirtualArm> m_arm;
    std::unique_ptr<RawLine> m_line;

private slots:
    void cleanup();

    void statementReply_data();
    void statementReply();
    void fileWriteListRemove();
    void uploadInPieces_storedByteForByte_data();
    void uploadInPieces_storedByteForByte();
    void groupRun_markersInOrder_data();
    void groupRun_markersInOrder();
    void stopActionGroup_noEndMarker();
    void interrupt_freshPrompt_data();
    void interrupt_freshPrompt();
    void faultSilent_nothingComesBack();
    void faultGarbage_notUtf8NoVerdict();
    void faultTracebackOnWrite_nothingWritten();
    void faultVanishAfter_linkGoneAndHangUp();
    void log_recordsStatementsAndCalls();
    void reconnect_worksAndStartsClean();
    void pullCable_removesLinkOnly();
    void options_reachTheArm_data();
    void options_reachTheArm();
    void baud_pacesTheLine();
    void handPath_readsFollowThePathAndItsChanges();
    void start_refusedOptions_sayWhy_data();
    void start_refusedOptions_sayWhy();
};

bool TestVirtualArm::connectArm(const VirtualArmOptions &options) {
    // The old line is closed before the old arm is replaced, so a line never stays open to an arm
    // that is being destroyed.
    m_line.reset();
    m_arm = std::make_unique<VirtualArm>();
    if (!m_arm->start(options)) {
        qWarning("%s", qPrintable(m_arm->errorString()));
        return false;
    }
    m_line = std::make_unique<RawLine>(m_arm->portPath());
    if (!m_line->isOpen())
        qWarning("cannot open %s: %s", qPrintable(m_arm->portPath()),
                 qPrintable(m_line->errorString()));
    return m_line->isOpen();
}

// QTest calls this after every test function. The line goes first, as in connectArm, and then the
// arm.
void TestVirtualArm::cleanup() {
    m_line.reset();
    m_arm.reset();
}

// Each row names the statements to send first, the statement under test, and the start of its
// reply. The range rows show the limits the arm enforces: radius 99 and a radius of about 339 are
// refused, as are z of -1 and 301.
void TestVirtualArm::statementReply_data() {
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<QByteArray>("replyStart");

    // A rejected statement answers with a Python traceback, whose first line is all these rows
    // check.
    const QByteArray traceback = "Traceback (most recent call last):\r\n";
    const QByteArray readPosition = "arm.read_position()";
    QTest::newRow("accepted") << QByteArrayList() << QByteArray("arm.set_position((0,-152,210),50)")
                              << QByteArray("True\r\n>>> ");
    QTest::newRow("radius too small")
        << QByteArrayList() << QByteArray("arm.set_position((0,-99,210),50)")
        << QByteArray("False\r\n>>> ");
    QTest::newRow("radius too large")
        << QByteArrayList() << QByteArray("arm.set_position((240,-240,210),50)")
        << QByteArray("False\r\n>>> ");
    QTest::newRow("below the table")
        << QByteArrayList() << QByteArray("arm.set_position((0,-160,-1),50)")
        << QByteArray("False\r\n>>> ");
    QTest::newRow("too high") << QByteArrayList() << QByteArray("arm.set_position((0,-160,301),50)")
                              << QByteArray("False\r\n>>> ");
    // After the refused move, the arm still reports the starting position (0, -160, 210), not the
    // refused target.
    QTest::newRow("refused move stays") << QByteArrayList{"arm.set_position((0,-152,301),50)"}
                                        << readPosition << QByteArray("(0, -160, 210)\r\n>>> ");
    QTest::newRow("position after a move") << QByteArrayList{"arm.set_position((0,-152,210),50)"}
                                           << readPosition << QByteArray("(0, -152, 210)\r\n>>> ");
    QTest::newRow("origin") << QByteArrayList() << QByteArray("arm.ORIGIN")
                            << QByteArray("(0.0, -163.5, 212.5)\r\n>>> ");
    // ORIGIN is (0.0, -163.5, 212.5). Halves round to the even neighbour, so -163.5 becomes -164
    // and 212.5 becomes 212.
    QTest::newRow("home is the origin rounded half to even")
        << QByteArrayList{"arm.go_home(1500)"} << readPosition
        << QByteArray("(0, -164, 212)\r\n>>> ");
    QTest::newRow("bytes literal with non-ASCII")
        << QByteArrayList() << QByteArray("fp.write(b'\xc3\xa9')") << traceback;
    QTest::newRow("unterminated literal")
        << QByteArrayList() << QByteArray("fp.write(b'abc)") << traceback;
    QTest::newRow("unknown call") << QByteArrayList() << QByteArray("arm.fly()") << traceback;
    QTest::newRow("angle out of range")
        << QByteArrayList() << QByteArray("nozzle.set_angle(91,1000)") << traceback;
    QTest::newRow("missing group")
        << QByteArrayList() << QByteArray("robot.runActionGroup('none',1)") << traceback;
    QTest::newRow("remove a missing file")
        << QByteArrayList{"import os"} << QByteArray("os.remove('none.rob')") << traceback;
    // Names with .. or an absolute path are refused, so a file can only be created inside the
    // arm's own file area.
    QTest::newRow("name leaving the file area")
        << QByteArrayList() << QByteArray("fp = open('../7.rob','w')") << traceback;
    QTest::newRow("absolute path")
        << QByteArrayList() << QByteArray("fp = open('/tmp/7.rob','w')") << traceback;
}

// Each preparatory statement only has to end at a prompt. The reply under test must start as
// expected and end with CR LF and the prompt.
void TestVirtualArm::statementReply() {
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, statement);
    QFETCH(QByteArray, replyStart);
    QVERIFY(connectArm());
    for (const QByteArray &first : before)
        QVERIFY(m_line->ask(first).endsWith(">>> "));
    const QByteArray reply = m_line->ask(statement);
    QVERIFY2(reply.startsWith(replyStart), reply.constData());
    QVERIFY(reply.endsWith("\r\n>>> "));
    // No row may leave a file behind, including the refused open calls.
    QCOMPARE(m_arm->storedFiles(), QStringList());
}

void TestVirtualArm::fileWriteListRemove() {
    QVERIFY(connectArm());
    QCOMPARE(m_line->ask("import os"), QByteArray(">>> "));
    QCOMPARE(m_line->ask("fp = open('7.rob','w')"), QByteArray(">>> "));
    // In the C++ text \\r reaches the arm as backslash-r, which the literal turns into a CR byte.
    // The reply 21 counts those bytes: { CR, four spaces, "Actions", colon, space, [], CR, }.
    QCOMPARE(m_line->ask("fp.write(b'{\\r    \"Actions\": []\\r}')"), QByteArray("21\r\n>>> "));
    QCOMPARE(m_line->ask("fp.close()"), QByteArray(">>> "));
    QCOMPARE(m_arm->storedFile("7.rob"), QByteArray("{\r    \"Actions\": []\r}"));
    QCOMPARE(m_line->ask("os.listdir()"), QByteArray("['7.rob']\r\n>>> "));
    QCOMPARE(m_line->ask("os.remove('7.rob')"), QByteArray(">>> "));
    QCOMPARE(m_line->ask("os.listdir()"), QByteArray("[]\r\n>>> "));
    QCOMPARE(m_arm->storedFiles(), QStringList());
}

// The second row holds about 32 characters of mixed text followed by 130 apostrophes. After CR LF
// becomes LF, the first 128-character piece holds both quote kinds, so it is written with
// apostrophes and escaping. The second piece is 34 apostrophes only, so it is written between
// double quotes.
void TestVirtualArm::uploadInPieces_storedByteForByte_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("action file, CR LF") << QString::fromLatin1(actionFile({1000, 500, 0}));
    QTest::newRow("quotes, backslashes, tabs and CJK")
        << QStringLiteral("it's \"quoted\"\n\tC:\\temp\\new\r\n中文 é ") +
               QString(130, QLatin1Char('\''));
}

void TestVirtualArm::uploadInPieces_storedByteForByte() {
    QFETCH(QString, text);
    QVERIFY(connectArm());
    QCOMPARE(m_line->ask("import os"), QByteArray(">>> "));
    QCOMPARE(m_line->ask("fp = open('runonline.rob','w')"), QByteArray(">>> "));

    // Read as text, line breaks are single LFs; each piece then carries them as CR.
    const QString normalised = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QByteArray expected;
    // Pieces are 128 QChars, not 128 bytes. In the second row the first piece is 133 UTF-8 bytes,
    // because 中 and 文 take 3 bytes each and é takes 2.
    for (int at = 0; at < normalised.size(); at += 128) {
        const QByteArray piece =
            normalised.mid(at, 128).replace(QLatin1Char('\n'), QLatin1Char('\r')).toUtf8();
        expected += piece;
        const QByteArray reply = m_line->ask("fp.write(" + bytesLiteral(piece) + ")");
        // fp.write answers with the number of UTF-8 bytes in the piece, so the first piece of the
        // second row must answer 133.
        QCOMPARE(reply, QByteArray::number(piece.size()) + "\r\n>>> ");
    }
    QCOMPARE(m_line->ask("fp.close()"), QByteArray(">>> "));
    // The stored file must equal the concatenated pieces exactly, so every escape must round-trip
    // to the same bytes.
    QCOMPARE(m_arm->storedFile("runonline.rob"), expected);
}

// Each run emits the markers 0, 1 and 2, one per action, and every repetition starts again at 0. A
// single end marker closes the whole call.
void TestVirtualArm::groupRun_markersInOrder_data() {
    QTest::addColumn<int>("times");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("once") << 1 << QStringList{"0", "1", "2", "end"};
    QTest::newRow("twice") << 2 << QStringList{"0", "1", "2", "0", "1", "2", "end"};
}

void TestVirtualArm::groupRun_markersInOrder() {
    QFETCH(int, times);
    QFETCH(QStringList, expected);
    QVERIFY(connectArm());
    // Line ends are stored as bare CR, matching what an upload through uploadInPieces leaves on
    // the arm. The group is stored as 3.rob but run by the name '3'.
    QVERIFY(m_arm->storeFile("3.rob", actionFile({1000, 500, 250}).replace("\r\n", "\r")));
    // send is used rather than ask because markers stream in while the group plays, and readUntil
    // stops at the end marker.
    m_line->send("robot.runActionGroup('3'," + QByteArray::number(times) + ")");
    const QByteArray received = m_line->readUntil("$$>end<$$");
    QCOMPARE(markers(received), expected);
    // After the run the arm stays at the last action, which is x 20, y -150, z 198.
    QCOMPARE(m_line->ask("arm.read_position()"), QByteArray("(20, -150, 198)\r\n>>> "));
}

void TestVirtualArm::stopActionGroup_noEndMarker() {
    QVERIFY(connectArm()); // at the speed factor 50 each action lasts 1 s
    QVERIFY(m_arm->storeFile("long.rob", actionFile({50000, 50000, 50000})));
    m_line->send("robot.runActionGroup('long',1)");
    // Waiting for marker 0 makes the stop arrive during the first action, with two more actions
    // still to come.
    QCOMPARE(markers(m_line->readUntil("$$>0<$$")), QStringList{"0"});
    const QByteArray reply = m_line->ask("robot.stopActionGroup()");
    QVERIFY2(!reply.contains("$$>"), reply.constData());
    // No marker may arrive even after the quiet period, which rules out a stop that only holds
    // back the end marker.
    const QByteArray after = m_line->readUntilQuiet(kQuietMs);
    QVERIFY2(markers(after).isEmpty(), after.constData());
    QVERIFY(m_arm->waitForLog([](const QJsonObject &entry) {
        return entry.value("event") == QLatin1String("playback") &&
               entry.value("state") == QLatin1String("stopped");
    }));
}

void TestVirtualArm::interrupt_freshPrompt_data() {
    QTest::addColumn<QByteArray>("input");
    // For the partly typed line the value is empty, so the test sends the interrupt without
    // waiting for anything.
    QTest::addColumn<QByteArray>("settled"); // what shows the prompt has taken the input
    QTest::newRow("continuation line")
        << QByteArray("for i in range(3):\r\n") << QByteArray("... ");
    QTest::newRow("partly typed line") << QByteArray("arm.read_posi") << QByteArray();
    // The blank line ends the loop's block; its echo and the "... " prompt before it show that the
    // loop has started running.
    QTest::newRow("running statement")
        << QByteArray("while True: pass\r\n\r\n") << QByteArray("... \r\n");
}

void TestVirtualArm::interrupt_freshPrompt() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, settled);
    QVERIFY(connectArm());
    QVERIFY(m_line->sendRaw(input));
    // Waiting for the echo makes the interrupt reach the prompt after it has taken the input, not
    // before.
    if (!settled.isEmpty()) QVERIFY(m_line->readUntil(settled).endsWith(settled));
    QVERIFY(m_line->sendInterrupt());
    const QByteArray interrupted = m_line->readUntil("KeyboardInterrupt\r\n>>> ");
    QVERIFY2(interrupted.contains("KeyboardInterrupt\r\n>>> "), interrupted.constData());
    // A correct answer to a fresh statement shows that no continuation or half-typed input
    // survived the interrupt.
    QCOMPARE(m_line->ask("6*7"), QByteArray("42\r\n>>> "));
}

void TestVirtualArm::faultSilent_nothingComesBack() {
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent");
    QVERIFY(connectArm(options));
    QVERIFY(m_line->send("arm.set_position((0,-152,210),50)"));
    // Waiting for the log entry proves the statement reached the arm before the quiet period
    // starts, so silence means no answer rather than no delivery.
    QVERIFY(m_arm->waitForLog([](const QJsonObject &entry) {
        return entry.value("statement") == QLatin1String("arm.set_position((0,-152,210),50)");
    }));
    QCOMPARE(m_line->readUntilQuiet(kQuietMs), QByteArray());
    // The silent fault withholds answers but keeps the line up, unlike vanish-after.
    QVERIFY(!m_line->hungUp());
}

void TestVirtualArm::faultGarbage_notUtf8NoVerdict() {
    VirtualArmOptions options;
    options.fault = QStringLiteral("garbage");
    QVERIFY(connectArm(options));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(m_line->send("arm.set_position((0,-152,210),50)"));
        // The predicate waits for the first bytes, and the short quiet read then collects the rest
        // of the burst.
        QByteArray reply = m_line->readUntil([](const QByteArray &b) { return !b.isEmpty(); });
        reply += m_line->readUntilQuiet(100);
        QVERIFY(!reply.isEmpty());
        // A reply that is not valid UTF-8 and holds neither True nor False has no verdict the
        // program could read.
        QVERIFY(!isUtf8(reply));
        QVERIFY(!reply.contains("True"));
        QVERIFY(!reply.contains("False"));
    }
}

void TestVirtualArm::faultTracebackOnWrite_nothingWritten() {
    VirtualArmOptions options;
    options.fault = QStringLiteral("traceback-on-write");
    QVERIFY(connectArm(options));
    // The open succeeds and creates the file; only the write fails.
    QCOMPARE(m_line->ask("fp = open('7.rob','w')"), QByteArray(">>> "));
    QVERIFY(m_line->ask("fp.write(b'{\\r}')").startsWith("Traceback (most recent call last):"));
    QCOMPARE(m_line->ask("fp.close()"), QByteArray(">>> "));
    QCOMPARE(m_arm->storedFiles(), QStringList{"7.rob"});
    QCOMPARE(m_arm->storedFile("7.rob"), QByteArray());
    // After the failed write, the arm still accepts moves and answers normally.
    QCOMPARE(m_line->ask("arm.set_position((0,-152,210),50)"), QByteArray("True\r\n>>> "));
}

void TestVirtualArm::faultVanishAfter_linkGoneAndHangUp() {
    VirtualArmOptions options;
    // With vanish-after 3 the arm answers three statements and then drops the line.
    options.fault = QStringLiteral("vanish-after 3");
    QVERIFY(connectArm(options));
    QCOMPARE(m_line->ask("import os"), QByteArray(">>> "));
    QCOMPARE(m_line->ask("1+1"), QByteArray("2\r\n>>> "));
    QCOMPARE(m_line->ask("arm.set_position((0,-152,210),50)"), QByteArray("True\r\n>>> "));
    QVERIFY(m_line->waitForHangUp());
    // The port path is a symbolic link; the vanish fault removes it, and then the process exits
    // within 10 s.
    QVERIFY(!QFileInfo(m_arm->portPath()).isSymLink());
    QVERIFY(m_arm->waitForExit(10000));
}

void TestVirtualArm::log_recordsStatementsAndCalls() {
    QVERIFY(connectArm());
    const QByteArrayList sent{"arm.set_position((0,-152,210),50)", "nozzle.on()",
                              "nozzle.set_angle(30,1000)", "import os", "os.listdir()"};
    for (const QByteArray &statement : sent)
        QVERIFY(m_line->ask(statement).endsWith(">>> "));
    QVERIFY(m_line->sendInterrupt());
    QVERIFY(m_line->readUntil(">>> \r\n>>> ").endsWith(">>> "));

    QStringList expected;
    for (const QByteArray &statement : sent)
        expected << QString::fromLatin1(statement);
    expected << QStringLiteral("\u0003");
    QCOMPARE(m_arm->statements(), expected);

    QList<QJsonObject> calls;
    for (const QJsonObject &entry : m_arm->log())
        if (entry.contains("call")) calls << entry;
    // The five statements give four calls, because import os is logged as a statement but not as a
    // call.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0].value("call").toString(), QStringLiteral("arm.set_position"));
    // The position tuple becomes a nested JSON array, followed by the speed.
    QCOMPARE(calls[0].value("args").toArray(), (QJsonArray{QJsonArray{0, -152, 210}, 50}));
    QCOMPARE(calls[0].value("result"), QJsonValue(true));
    QCOMPARE(calls[1].value("call").toString(), QStringLiteral("nozzle.on"));
    QCOMPARE(calls[2].value("args").toArray(), (QJsonArray{30, 1000}));
    QCOMPARE(calls[3].value("call").toString(), QStringLiteral("os.listdir"));
    QCOMPARE(calls[3].value("result").toArray(), QJsonArray());
}

void TestVirtualArm::reconnect_worksAndStartsClean() {
    QVERIFY(connectArm());
    // At the speed factor 50 each of these actions lasts 12 s, so the group is still playing when
    // the line is closed.
    QVERIFY(m_arm->storeFile("long.rob", actionFile({600000, 600000})));
    QCOMPARE(m_line->ask("1+1"), QByteArray("2\r\n>>> "));
    // Output produced while nobody listens must not greet the next client.
    m_line->send("robot.runActionGroup('long',1)");
    m_line->send("print('left unread')");
    // Closing the line is what the arm logs as the client no longer present.
    m_line.reset();
    QVERIFY(m_arm->waitForLog([](const QJsonObject &entry) {
        return entry.value("event") == QLatin1String("client") &&
               entry.value("present") == QJsonValue(false);
    }));

    m_line = std::make_unique<RawLine>(m_arm->portPath());
    QVERIFY(m_line->isOpen());
    const QByteArray reply = m_line->ask("6*7");
    // The first reply is exactly the answer, so neither the group's markers nor the printed text
    // was kept for the new client.
    QCOMPARE(reply, QByteArray("42\r\n>>> "));
    QCOMPARE(m_line->ask("robot.stopActionGroup()"), QByteArray(">>> "));
}

void TestVirtualArm::pullCable_removesLinkOnly() {
    QVERIFY(connectArm());
    m_arm->pullCable();
    // Only the link goes: the arm keeps running, and the line that is already open keeps working.
    QVERIFY(!QFileInfo(m_arm->portPath()).isSymLink());
    QVERIFY(m_arm->isRunning());
    QCOMPARE(m_line->ask("6*7"), QByteArray("42\r\n>>> "));
    m_arm->stop();
    QVERIFY(!m_arm->isRunning());
}

void TestVirtualArm::options_reachTheArm_data() {
    QTest::addColumn<VirtualArmOptions>("options");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<QByteArray>("replyStart");
    // An empty value means 7.rob does not exist, since storedFile gives an empty array then.
    QTest::addColumn<QByteArray>("stored"); // what 7.rob holds afterwards

    const QByteArray traceback = "Traceback (most recent call last):\r\n";
    VirtualArmOptions plain;
    VirtualArmOptions noBinascii;
    noBinascii.binascii = false;
    VirtualArmOptions dropBytes;
    dropBytes.fault = QStringLiteral("drop-bytes");
    const QByteArrayList upload{"fp = open('7.rob','w')", "fp.write(b'abcd')", "fp.write(b'efgh')",
                                "fp.close()", "import os"};
    VirtualArmOptions placed;
    placed.start = QStringLiteral("120,-130,90");
    QTest::newRow("start position")
        << placed << QByteArrayList() << QByteArray("arm.read_position()")
        << QByteArray("(120, -130, 90)\r\n>>> ") << QByteArray();
    VirtualArmOptions noReplace;
    noReplace.renameReplaces = false;
    const QByteArrayList twoFiles{
        "fp = open('7.rob','w')", "fp.write(b'abcd')", "fp.close()", "fp = open('8.rob','w')",
        "fp.write(b'efgh')",      "fp.close()",        "import os"};
    QTest::newRow("rename over a file replaces it")
        << plain << twoFiles << QByteArray("os.rename('8.rob','7.rob')") << QByteArray(">>> ")
        << QByteArray("efgh");
    QTest::newRow("rename-no-replace: refused, both stay")
        << noReplace << twoFiles << QByteArray("os.rename('8.rob','7.rob')") << traceback
        << QByteArray("abcd");
    QTest::newRow("crc32") << plain << QByteArrayList{"import binascii"}
                           << QByteArray("binascii.crc32(b'hello world')")
                           << QByteArray("222957957\r\n>>> ") << QByteArray();
    QTest::newRow("no binascii") << noBinascii << QByteArrayList() << QByteArray("import binascii")
                                 << traceback << QByteArray();
    QTest::newRow("stat after an upload") << plain << upload << QByteArray("os.stat('7.rob')[6]")
                                          << QByteArray("8\r\n>>> ") << QByteArray("abcdefgh");
    // Every write still answers 4, yet the file loses one byte, so 7.rob is a byte short while
    // every answer looks complete.
    QTest::newRow("drop-bytes: full answers, a byte short")
        << dropBytes << upload << QByteArray("os.stat('7.rob')[6]") << QByteArray("7\r\n>>> ")
        << QByteArray("abcdefh");
}

void TestVirtualArm::options_reachTheArm() {
    QFETCH(VirtualArmOptions, options);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, statement);
    QFETCH(QByteArray, replyStart);
    QFETCH(QByteArray, stored);
    QVERIFY(connectArm(options));
    for (const QByteArray &first : before) {
        const QByteArray reply = m_line->ask(first);
        // Preparatory replies are either a bare prompt or the 4 that each four-byte write answers.
        QVERIFY2(reply == ">>> " || reply == "4\r\n>>> ", reply.constData());
    }
    const QByteArray reply = m_line->ask(statement);
    QVERIFY2(reply.startsWith(replyStart), reply.constData());
    QCOMPARE(m_arm->storedFile(QStringLiteral("7.rob")), stored);
}

void TestVirtualArm::baud_pacesTheLine() {
    VirtualArmOptions options;
    options.baud = 9600;
    QVERIFY(connectArm(options));
    const QByteArray statement = "x = b'" + QByteArray(992, 'a') + "'"; // with CR LF: 1000 bytes
    QElapsedTimer clock;
    // The clock starts before sending, so the elapsed time covers the whole transfer and the echo.
    clock.start();
    QVERIFY(m_line->send(statement));
    // The echo runs along with the sending; the prompt comes once the last byte is in.
    QVERIFY(m_line->readUntil(QByteArray("'\r\n>>> ")).endsWith("'\r\n>>> "));
    // 1000 bytes of 10 bits at 9600 baud take about 1.04 s; only a lower bound is asserted.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
}

// In teaching mode, reads follow a hand path of points given as {time in ms, x, y, z}. follow
// keeps reading until the wanted position comes, keeping each reply that differs from the one
// before.
void TestVirtualArm::handPath_readsFollowThePathAndItsChanges() {
    QVERIFY(connectArm());
    const QByteArray a = "(120, -130, 90)\r\n>>> ";
    const QByteArray b = "(-150, -200, 40)\r\n>>> ";
    const QByteArray c = "(0, -250, 10)\r\n>>> ";
    // The distinct positions read back until `last` comes.
    const auto follow = [this](const QByteArray &last) {
        QByteArrayList seen;
        // The deadline ends the loop when the wanted position never comes, so the comparison then
        // fails instead of the test hanging.
        const QDeadlineTimer deadline(RawLine::kDeadlineMs);
        while (!deadline.hasExpired() && (seen.isEmpty() || seen.last() != last)) {
            const QByteArray reply = m_line->ask("arm.read_position()");
            if (seen.isEmpty() || seen.last() != reply) seen << reply;
        }
        return seen;
    };
    QCOMPARE(m_line->ask("arm.teaching_mode()"), QByteArray(">>> "));
    // A single distinct reply means the first read already showed the resting hand.
    QCOMPARE(follow("(0, -160, 210)\r\n>>> ").size(), 1); // no path yet: the hand rests
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_arm->setHandPath({{0, 120, -130, 90}, {500, -150, -200, 40}}));
    QCOMPARE(follow(b), (QByteArrayList{a, b}));
    QVERIFY(clock.elapsed() >= 450); // from when the file was written; file times lag a bit
    QVERIFY(m_arm->setHandPath({{500, 0, -250, 10}}));
    // The new path begins where the last one ended, so the reads show b first and then c.
    QCOMPARE(follow(c), (QByteArrayList{b, c}));
}

void TestVirtualArm::start_refusedOptions_sayWhy_data() {
    QTest::addColumn<VirtualArmOptions>("options");
    QTest::addColumn<QString>("named"); // the option the refusal names

    VirtualArmOptions origin;
    origin.origin = QStringLiteral("1,2");
    VirtualArmOptions startShort;
    startShort.start = QStringLiteral("120,-130");
    VirtualArmOptions startOutOfReach;
    startOutOfReach.start = QStringLiteral("0,-50,210");
    QTest::newRow("origin of two numbers") << origin << QStringLiteral("--origin");
    QTest::newRow("start of two numbers") << startShort << QStringLiteral("--start");
    QTest::newRow("start out of reach")
        << startOutOfReach << QStringLiteral("out of the arm's reach");
}

void TestVirtualArm::start_refusedOptions_sayWhy() {
    QFETCH(VirtualArmOptions, options);
    QFETCH(QString, named);
    VirtualArm arm;
    // A local arm is enough because no line is opened; start must fail, and the error must give
    // the exit code 2 and the option at fault.
    QVERIFY(!arm.start(options));
    QVERIFY2(arm.errorString().contains(QLatin1String("exited with code 2")),
             qPrintable(arm.errorString()));
    QVERIFY2(arm.errorString().contains(named), qPrintable(arm.errorString()));
}

// The GUI-less main runs these tests under a QCoreApplication, so no widgets are needed.
QTEST_GUILESS_MAIN(TestVirtualArm)
#include "tst_virtual_arm.moc"
