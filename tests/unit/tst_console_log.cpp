// The console's lines: received chunks become whole lines with their kinds, markers come out of
// the text they fall into, bad bytes show, the log keeps the newest lines, and the filters and
// the text for copying agree with what is kept.
#include "ConsoleLog.h"
#include "Statements.h"

#include <QDateTime>
#include <QTest>

#include <ctime>

using Kind = ConsoleLog::Kind;

namespace {
// A line as the tests read it: a letter for its kind, "j" for a jog, its text.
QString described(const ConsoleLog::Line &line) {
    // The letter is picked by the kind's integer value, so the string needs one letter per Kind in
    // the enum's order; the rows below use "R" for received lines, "M" for markers and "E" for
    // error lines.
    static const char *const letters = "SRMEN"; // in the order of ConsoleLog::Kind
    // A jog line reads "Rj text"; any other line has a space in place of the "j".
    return QLatin1Char(letters[int(line.kind)]) + QLatin1String(line.jog ? "j " : " ") + line.text;
}

// Line numbers keep counting after old lines are dropped, so the walk runs from firstNumber up to,
// but not including, endNumber rather than from 0.
QStringList described(const ConsoleLog &log) {
    QStringList lines;
    for (qint64 n = log.firstNumber(); n < log.endNumber(); ++n)
        lines << described(log.line(n));
    return lines;
}

// The bytes of a literal, NUL bytes included.
template <int N> QByteArray bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, so taking N - 1 bytes keeps embedded NUL bytes that a
    // plain char* constructor would stop at.
    return QByteArray(literal, N - 1);
}

QString jog(int x, int y, int z) {
    // A jog step is a setPosition with the default jog duration; the same position with any other
    // duration, such as 1000 ms below, is a move.
    return Statements::setPosition(x, y, z, ConsoleLog::kDefaultJogDurationMs);
}

// Built from a local date and time, so its local time of day is 09:08:07.065 in any zone, which
// the copied lines in the filter test rely on.
const qint64 kMorning = QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7, 65)).toMSecsSinceEpoch();
} // namespace

class TestConsoleLog : public QObject {
    Q_OBJECT

private slots:
    void received_becomesWholeLinesOfTheirKind_data();
    void received_becomesWholeLinesOfTheirKind();
    void sent_isJogOnlyForAJogStep_data();
    void sent_isJogOnlyForAJogStep();
    void longLine_brokenBetweenCharacters();
    void limit_keepsNewestLinesWithTheirNumbers();
    void clear_keepsTheLineNotYetWhole();
    void filter_hidesAndCopyGivesShownLinesWithTimes_data();
    void filter_hidesAndCopyGivesShownLinesWithTimes();
    void timeText_isTheLocalTimeOfDay_data();
    void timeText_isTheLocalTimeOfDay();
};

void TestConsoleLog::received_becomesWholeLinesOfTheirKind_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("expected");

    // The line appears only once CR LF completes it; the bytes of earlier chunks wait until then.
    QTest::newRow("line cut across chunks")
        << QList<QByteArray>{"12", "3", "\r\n"} << QStringList{"R 123"};
    // A CR ending one chunk and an LF starting the next make one line break, not an extra empty
    // line.
    QTest::newRow("CR LF cut between chunks")
        << QList<QByteArray>{"abc\r", "\ndef\r\n"} << QStringList{"R abc", "R def"};
    // A bare LF also ends a line, and each empty line is kept as an empty received line.
    QTest::newRow("bare line feeds and empty lines")
        << QList<QByteArray>{"a\n\nb\r\n\r\n"} << QStringList{"R a", "R ", "R b", "R "};
    // The trailing ">>> " has no line end, so it waits and becomes the start of the echo line; the
    // last ">>> " is still waiting and is not listed.
    QTest::newRow("the prompt waits for the echo that follows it")
        << QList<QByteArray>{">>> ", "1+41\r\n42\r\n>>> "} << QStringList{"R >>> 1+41", "R 42"};
    QTest::newRow("marker on its own line")
        << QList<QByteArray>{"$$>0<$$\r\n$$>end<$$\r\n"} << QStringList{"M $$>0<$$", "M $$>end<$$"};
    // The marker is taken out of the echo and logged as its own line ahead of it, and the echo's
    // two halves are joined again.
    QTest::newRow("marker inside an echo")
        << QList<QByteArray>{">>> arm.read_", "$$>3<$$\r\n", "position()\r\n"}
        << QStringList{"M $$>3<$$", "R >>> arm.read_position()"};
    // Even when spread over seven chunks, with its CR LF split as well, the marker still comes out
    // as one marker line.
    QTest::newRow("marker cut into pieces")
        << QList<QByteArray>{"$", "$", ">1", "2<", "$", "$\r", "\nok\r\n"}
        << QStringList{"M $$>12<$$", "R ok"};
    // Inside this line, letters between $$> and <$$, a single closing $ and an unclosed $$> all
    // stay plain text and do not split the line.
    QTest::newRow("text only like a marker")
        << QList<QByteArray>{">>> print('$$>hi<$$', 'a$$>1<$b', '$$>')\r\n"}
        << QStringList{"R >>> print('$$>hi<$$', 'a$$>1<$b', '$$>')"};
    // Dollars at a chunk's end that could begin a marker come back as plain text when no marker
    // follows.
    QTest::newRow("dollars at a chunk's end")
        << QList<QByteArray>{"cost $", "$ 5 $$", "\r\n"} << QStringList{"R cost $$ 5 $$"};
    // Each invalid byte, the lone 0xFF and the lead byte cut off by CR, becomes one U+FFFD.
    QTest::newRow("bytes not UTF-8") << QList<QByteArray>{"a\xff"
                                                          "b\xc3\r\n"}
                                     << QStringList{QStringLiteral("R a\uFFFDb\uFFFD")};
    // A character split across chunks is decoded whole instead of turning into two replacement
    // characters.
    QTest::newRow("character cut across chunks")
        << QList<QByteArray>{"\xe4\xb8", "\xad\xe6\x96\x87\r\n"} << QStringList{"R 中文"};
    // Control bytes are shown as their pictures from U+2400: NUL becomes U+2400, 0x03 becomes
    // U+2403, ESC becomes U+241B and DEL becomes U+2421. A tab stays as it is, and a CR without LF
    // is shown as U+240D instead of ending the line.
    QTest::newRow("control characters as their pictures")
        << QList<QByteArray>{bytes("a\0b\x03\tc\x1b[0m\x7f"
                                   "10%\r20%\r\n")}
        << QStringList{QStringLiteral("R a\u2400b\u2403\tc\u241b[0m\u242110%\u240d20%")};
    // The lines after the echo are error lines up to the next prompt, after which answers are
    // received lines again.
    QTest::newRow("Traceback, then answers again")
        << QList<QByteArray>{">>> 1/0\r\nTraceback (most recent call last):\r\n"
                             "  File \"<stdin>\", line 1, in <module>\r\n"
                             "ZeroDivisionError: division by zero\r\n>>> 2\r\n2\r\n>>> "}
        << QStringList{"R >>> 1/0",
                       "E Traceback (most recent call last):",
                       "E   File \"<stdin>\", line 1, in <module>",
                       "E ZeroDivisionError: division by zero",
                       "R >>> 2",
                       "R 2"};
    // Here the report starts with a File line instead of "Traceback", yet every line up to the
    // next prompt is still an error line.
    QTest::newRow("syntax error")
        << QList<QByteArray>{">>> 1+\r\n  File \"<console>\", line 1\r\n    1+\r\n     ^\r\n"
                             "SyntaxError: invalid syntax\r\n>>> "}
        << QStringList{"R >>> 1+", "E   File \"<console>\", line 1", "E     1+", "E      ^",
                       "E SyntaxError: invalid syntax"};
    // The echo of a jog is the prompt followed by the jog statement.
    const QByteArray jogEcho = ">>> " + jog(10, -200, 30).toUtf8();
    // Both the jog's echo and its answer True are flagged as jog lines; the next statement's echo
    // and answer are not.
    QTest::newRow("jog's echo and answer, then another statement")
        << QList<QByteArray>{jogEcho +
                             "\r\nTrue\r\n>>> arm.read_position()\r\n(10, -200, 30)\r\n>>> "}
        << QStringList{"Rj " + QString::fromUtf8(jogEcho), "Rj True", "R >>> arm.read_position()",
                       "R (10, -200, 30)"};
    // A marker arriving among a jog's output is a marker without the jog flag, while the answer
    // after it still belongs to the jog.
    QTest::newRow("a marker in a jog's answer is a marker")
        << QList<QByteArray>{jogEcho + "\r\n$$>4<$$\r\nFalse\r\n"}
        << QStringList{"Rj " + QString::fromUtf8(jogEcho), "M $$>4<$$", "Rj False"};
    // The same position with 1000 ms in place of the default jog duration is logged without the
    // jog flag.
    QTest::newRow("a move to a row is no jog")
        << QList<QByteArray>{">>> " + Statements::setPosition(10, -200, 30, 1000).toUtf8() +
                             "\r\nTrue\r\n"}
        << QStringList{"R >>> " + Statements::setPosition(10, -200, 30, 1000), "R True"};
}

void TestConsoleLog::received_becomesWholeLinesOfTheirKind() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);
    ConsoleLog log;
    // Every chunk gets the same time stamp, so only the bytes and how they are cut decide the
    // lines.
    for (const QByteArray &chunk : chunks)
        log.addReceived(chunk, kMorning);
    QCOMPARE(described(log), expected);
}

void TestConsoleLog::sent_isJogOnlyForAJogStep_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("isJog");
    QTest::newRow("jog step") << jog(0, -163, 212) << true;
    QTest::newRow("jog step, negative") << jog(-120, -250, 0) << true;
    QTest::newRow("move to a row") << Statements::setPosition(0, -163, 212, 1000) << false;
    QTest::newRow("position read") << Statements::readPosition() << false;
    // Text after the step means the whole statement is no longer a jog step.
    QTest::newRow("jog step with more behind") << jog(1, 2, 3) + QStringLiteral("; 1") << false;
    // Sent text that only contains the call's name is not a jog.
    QTest::newRow("a piece of a file") << Statements::writeBytes("arm.set_position") << false;
}

void TestConsoleLog::sent_isJogOnlyForAJogStep() {
    QFETCH(QString, statement);
    QFETCH(bool, isJog);
    ConsoleLog log;
    log.addSent(statement, kMorning);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.line(0).kind, Kind::Sent);
    QCOMPARE(log.line(0).text, statement);
    QCOMPARE(log.line(0).jog, isJog);

    // Another jog duration: the step the program used before is a move now.
    log.setJogDurationMs(80);
    log.addSent(statement, kMorning);
    QVERIFY(!log.line(1).jog);
}

void TestConsoleLog::longLine_brokenBetweenCharacters() {
    // A two-byte character straddles the limit; nothing is lost or garbled.
    QByteArray noise(ConsoleLog::kLineBytesLimit - 1, 'x');
    // kLineBytesLimit - 1 bytes of 'x' followed by the two bytes of é put the byte limit in the
    // middle of é.
    noise += "\xc3\xa9" + QByteArray(100, 'y');
    ConsoleLog log;
    // Feeding the input in 1000-byte chunks makes the break also fall across chunk boundaries.
    for (int at = 0; at < noise.size(); at += 1000)
        log.addReceived(noise.mid(at, 1000), kMorning);
    log.addReceived("\r\n", kMorning);
    QCOMPARE(log.size(), 2);
    // The first line stops before é, keeping kLineBytesLimit - 1 characters of 'x', and é starts
    // the second line.
    QCOMPARE(log.line(0).text.size(), ConsoleLog::kLineBytesLimit - 1);
    // The two pieces joined give back exactly the decoded input.
    QCOMPARE(log.line(0).text + log.line(1).text, QString::fromUtf8(noise));
}

void TestConsoleLog::limit_keepsNewestLinesWithTheirNumbers() {
    ConsoleLog log;
    // Sent and received lines alternate, so both kinds count toward the limit.
    const int total = ConsoleLog::kLimit + 5;
    for (int i = 0; i < total; ++i) {
        if (i % 2)
            log.addSent(QStringLiteral("line %1").arg(i), kMorning);
        else
            log.addReceived(QStringLiteral("line %1\r\n").arg(i).toUtf8(), kMorning);
    }
    QCOMPARE(log.size(), ConsoleLog::kLimit);
    QCOMPARE(log.firstNumber(), qint64(5));
    QCOMPARE(log.endNumber(), qint64(total));
    QCOMPARE(log.line(5).text, QStringLiteral("line 5"));
    QCOMPARE(log.line(total - 1).text, QStringLiteral("line %1").arg(total - 1));
    // copyText puts \n between lines and none after the last, so kLimit lines give kLimit - 1
    // newlines.
    QCOMPARE(log.copyText().count(QLatin1Char('\n')), ConsoleLog::kLimit - 1);
}

void TestConsoleLog::clear_keepsTheLineNotYetWhole() {
    ConsoleLog log;
    log.addReceived(">>> 1+41\r\n42\r\n>>> ", kMorning);
    // Clearing drops the two whole lines but keeps the waiting ">>> ".
    log.clear();
    QCOMPARE(log.size(), 0);
    // The cleared lines were numbered 0 and 1, so numbering goes on from 2.
    QCOMPARE(log.firstNumber(), qint64(2)); // numbers go on
    QCOMPARE(log.copyText(), QString());
    // The prompt kept through clear() joins the echo that arrives afterwards.
    log.addReceived("2+2\r\n", kMorning);
    QCOMPARE(described(log), QStringList{"R >>> 2+2"});
}

void TestConsoleLog::filter_hidesAndCopyGivesShownLinesWithTimes_data() {
    QTest::addColumn<bool>("hideMarkers");
    QTest::addColumn<bool>("hideJogs");
    QTest::addColumn<QStringList>("shown");
    const QString step = jog(5, -160, 200);
    // Each copied line is the time of day followed by → for sent text, ← for received text or !
    // for a notice, then the text.
    const QStringList all{
        "09:08:07.065 \u2192 " + step, "09:08:07.065 \u2190 >>> " + step,
        "09:08:07.065 \u2190 True",    "09:08:07.065 \u2190 $$>0<$$",
        "09:08:07.065 \u2192 1+41",    "09:08:07.065 \u2190 >>> 1+41",
        "09:08:07.065 \u2190 42",      "09:08:07.065 ! Refused: a download is under way"};
    QTest::newRow("everything") << false << false << all;
    // Hiding markers removes only all[3].
    QTest::newRow("no markers") << true << false << QStringList{all[0], all[1], all[2], all[4],
                                                                all[5], all[6], all[7]};
    // Hiding jogs removes the sent step together with its echo and its answer True, which are
    // all[0] to all[2].
    QTest::newRow("no jogs") << false << true
                             << QStringList{all[3], all[4], all[5], all[6], all[7]};
    QTest::newRow("neither") << true << true << QStringList{all[4], all[5], all[6], all[7]};
}

void TestConsoleLog::filter_hidesAndCopyGivesShownLinesWithTimes() {
    QFETCH(bool, hideMarkers);
    QFETCH(bool, hideJogs);
    QFETCH(QStringList, shown);
    ConsoleLog log;
    const QString step = jog(5, -160, 200);
    log.addSent(step, kMorning);
    log.addReceived(">>> " + step.toUtf8() + "\r\nTrue\r\n>>> ", kMorning);
    log.addReceived("$$>0<$$\r\n", kMorning);
    log.addSent(QStringLiteral("1+41"), kMorning);
    log.addReceived("1+41\r\n42\r\n>>> ", kMorning);
    log.addNotice(QStringLiteral("Refused: a download is under way"), kMorning);

    // The filter changes what copyText gives back.
    log.setFilter({hideMarkers, hideJogs});
    QCOMPARE(log.copyText(), shown.join(QLatin1Char('\n')));
    // Hiding keeps the lines: showing them again brings them back.
    log.setFilter({});
    // All eight lines are back, joined by seven newlines.
    QCOMPARE(log.copyText().count(QLatin1Char('\n')), 7);
}

void TestConsoleLog::timeText_isTheLocalTimeOfDay_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("at");
    // The instants are fixed in UTC, so the expected text depends only on the zone set in TZ.
    auto utc = [](int year, int month, int day, int h, int m, int s, int ms) {
        return QDateTime(QDate(year, month, day), QTime(h, m, s, ms), Qt::UTC);
    };
    // In the order given: each time asked right after the one before.
    QTest::newRow("Berlin, last moment of winter time")
        << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 0, 59, 59, 999);
    // One millisecond after the row before, the local clock has moved forward, so the text jumps.
    QTest::newRow("Berlin, summer time begun")
        << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 1, 0, 0, 0);
    // Here the offset shrinks by half an hour, so this instant's local time is earlier than that
    // of the instant one millisecond before it.
    QTest::newRow("Lord Howe, half an hour back")
        << QByteArray("Australia/Lord_Howe") << utc(2024, 4, 6, 15, 0, 0, 1);
    // Asked right after a later instant, this one goes back across the change and must get the
    // offset it had before.
    QTest::newRow("Lord Howe, just before")
        << QByteArray("Australia/Lord_Howe") << utc(2024, 4, 6, 14, 59, 59, 999);
    // A negative count of milliseconds since the epoch must still read 23:59:59.999, not a wrapped
    // or negative time.
    QTest::newRow("before 1970") << QByteArray("UTC") << utc(1969, 12, 31, 23, 59, 59, 999);
}

void TestConsoleLog::timeText_isTheLocalTimeOfDay() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, at);
    // isNull tells an unset TZ apart from one that is set but empty, so the right state can be
    // restored.
    const QByteArray zoneBefore = qgetenv("TZ");
    qputenv("TZ", zone);
    // tzset makes the C library read the new TZ before both the expected and the shown text are
    // computed.
    tzset();
    const QString expected = at.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    const QString shown = ConsoleLog::timeText(at.toMSecsSinceEpoch());
    // The zone is restored before the comparison, since a failing QCOMPARE returns from the
    // function and would otherwise leave the other rows running under the changed zone.
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    QCOMPARE(shown, expected);
}

QTEST_GUILESS_MAIN(TestConsoleLog)
#include "tst_console_log.moc"
