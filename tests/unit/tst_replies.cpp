/*
 * Tests the Replies functions that turn what the arm's interactive prompt sends back into values:
 * strict and lossy decoding of the bytes, the answers to set_position, ORIGIN and read_position,
 * directory listings, the $$>…<$$ markers an action group prints, and whether a statement or an
 * interrupt has been answered. Each check is data driven: a _data slot adds named rows and the
 * slot of the same name runs once per row, fetching its columns. The two coordinate parsers share
 * their columns through positionColumns and their check through checkPosition.
 */
#include "Replies.h"

#include <QtTest>

using Replies::PositionReply;

// QTest columns need every value type registered as a metatype, these optional types included.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds count copies of one digit; 400 nines lie beyond both int and double range, while zeros
// serve for a tiny fraction.
QString digits(int count, char digit = '9') {
    return QString(count, QLatin1Char(digit));
}

} // namespace

class TestReplies : public QObject {
    Q_OBJECT

private slots:
    void decodeUtf8_data();
    void decodeUtf8();
    void decodeUtf8_invalid_data();
    void decodeUtf8_invalid();
    void decodeLossy_data();
    void decodeLossy();

    void parsePosition_data();
    void parsePosition();

    void parseOrigin_data();
    void parseOrigin();
    void parseReadPosition_data();
    void parseReadPosition();

    void parseListing_data();
    void parseListing();

    void firstMarker_data();
    void firstMarker();
    void markerRow_data();
    void markerRow();
    void endMarker_data();
    void endMarker();

    void reportsFailure_data();
    void reportsFailure();

    void answerTo_data();
    void answerTo();
    void printedNumber_data();
    void printedNumber();
    void interruptAnswered_data();
    void interruptAnswered();

private:
    // Shared columns of the two position parsers: on success the position, else a fragment
    // the error message must contain.
    static void positionColumns();
    // Its QFETCH calls read the current row, so it works only when called from a test slot whose
    // _data slot first called positionColumns.
    static void checkPosition(const Replies::PositionParse &parsed);
};

void TestReplies::decodeUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("prompt echo") << QByteArray("arm.ORIGIN\r\n(0.0, -163.5, 212.5)\r\n>>> ")
                                 << QStringLiteral("arm.ORIGIN\r\n(0.0, -163.5, 212.5)\r\n>>> ");
    QTest::newRow("chinese") << QByteArray("\xe4\xb8\x8b\xe8\xbd\xbd") << QStringLiteral(u"下载");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral(u"\U0001F600");
    QTest::newRow("highest code point")
        << QByteArray("\xf4\x8f\xbf\xbf") << QString::fromUcs4(U"\U0010FFFF", 1);
    // The length is given because a QByteArray built from a char pointer alone would stop at the
    // nul.
    QTest::newRow("nul kept") << QByteArray("a\0b", 3)
                              << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // A byte order mark and a noncharacter are valid UTF-8 and come back unchanged, neither
    // stripped nor replaced.
    QTest::newRow("byte order mark kept")
        << QByteArray("\xef\xbb\xbfx") << QStringLiteral(u"\uFEFFx");
    QTest::newRow("noncharacter kept") << QByteArray("\xef\xbf\xbf") << QString(QChar(0xFFFF));
}

void TestReplies::decodeUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Replies::decodeUtf8(bytes), expected);
}

void TestReplies::decodeUtf8_invalid_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("messagePart");
    // The message names the offending byte in hex and its zero-based offset: in "ok \xff ok" the
    // 0xff is the fourth byte, offset 3.
    QTest::newRow("stray byte") << QByteArray("ok \xff ok") << "0xff at position 3";
    QTest::newRow("lone continuation") << QByteArray("\x80") << "0x80 at position 0";
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << "0xc0";
    // After a lead byte of 0xe0 the next byte must be at least 0xa0, so the fault is reported at
    // the 0x80 in offset 1.
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << "0x80 at position 1";
    // After 0xed the next byte must be below 0xa0, since higher values would encode surrogates;
    // 0xa0 at offset 1 is refused.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "0xa0 at position 1";
    // After 0xf4 the next byte must be below 0x90, or the code point would pass U+10FFFF.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << "0x90 at position 1";
    QTest::newRow("ascii inside a character") << QByteArray("\xe4\x41\x42") << "0x41 at position 1";
    // The line went quiet in the middle of a character: the reply is incomplete, not text.
    QTest::newRow("cut after two of three") << QByteArray("True\xe4\xb8") << "cut off";
    QTest::newRow("cut after one of four") << QByteArray("\xf0") << "cut off";
    // A character cut short is reported where it began: "x" is offset 0, so the lead byte 0xf0 is
    // at offset 1.
    QTest::newRow("cut after three of four") << QByteArray("x\xf0\x9f\x98") << "position 1";
}

void TestReplies::decodeUtf8_invalid() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messagePart);
    // decodeUtf8 signals invalid input only by throwing DecodeError; returning normally fails the
    // row, and the message must contain the row's fragment.
    try {
        Replies::decodeUtf8(bytes);
        QFAIL("invalid bytes decoded without an error");
    } catch (const Replies::DecodeError &error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(message.contains(messagePart), qPrintable(message));
    }
}

void TestReplies::decodeLossy_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << QString();
    // Line noise before an answer must not hide it.
    QTest::newRow("nul before True")
        << QByteArray("\0\r\nTrue\r\n", 9) << QChar(0) + QStringLiteral("\r\nTrue\r\n");
    QTest::newRow("nul before the end marker")
        << QByteArray("x\0$$>end<$$", 11)
        << QStringLiteral("x") + QChar(0) + QStringLiteral("$$>end<$$");
    // An invalid byte becomes U+FFFD, so a marker right behind it can still be found.
    QTest::newRow("invalid bytes replaced")
        << QByteArray("\xff$$>1<$$") << QStringLiteral(u"\uFFFD$$>1<$$");
}

void TestReplies::decodeLossy() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Replies::decodeLossy(bytes), expected);
}

void TestReplies::parsePosition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<PositionReply>("expected");
    // Only the exact-case words count: any True makes the reply Accepted whatever False stands
    // beside it, False alone is Refused, and a reply with neither, echo only or empty, is Silent.
    QTest::newRow("accepted") << "arm.set_position((0,-152,210),50)\r\nTrue\r\n>>> "
                              << PositionReply::Accepted;
    QTest::newRow("out of reach") << "False\r\n>>> " << PositionReply::Refused;
    QTest::newRow("True beats False") << "False\r\nTrue\r\n" << PositionReply::Accepted;
    QTest::newRow("True beats an earlier False") << "True False" << PositionReply::Accepted;
    QTest::newRow("silent") << QString() << PositionReply::Silent;
    QTest::newRow("echo only") << "arm.set_position((0,-152,210),50)\r\n" << PositionReply::Silent;
    QTest::newRow("lower case is not an answer") << "true false" << PositionReply::Silent;
}

void TestReplies::parsePosition() {
    QFETCH(QString, text);
    QFETCH(PositionReply, expected);
    QCOMPARE(Replies::parsePosition(text), expected);
}

// The columns' order is the order every row pushes its values in; bad rows fill x, y and z with
// zeros that checkPosition ignores.
void TestReplies::positionColumns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::addColumn<QString>("errorPart");
}

void TestReplies::checkPosition(const Replies::PositionParse &parsed) {
    QFETCH(bool, ok);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, z);
    QFETCH(QString, errorPart);
    if (ok) {
        QVERIFY2(parsed.position.has_value(), qPrintable(parsed.error));
        QCOMPARE(parsed.position->x, x);
        QCOMPARE(parsed.position->y, y);
        QCOMPARE(parsed.position->z, z);
        QVERIFY(parsed.error.isEmpty());
    } else {
        QVERIFY(!parsed.position.has_value());
        QVERIFY2(parsed.error.contains(errorPart), qPrintable(parsed.error));
    }
}

void TestReplies::parseOrigin_data() {
    positionColumns();
    const auto good = [](const char *name, const QString &text, int x, int y, int z) {
        QTest::newRow(name) << text << true << x << y << z << QString();
    };
    const auto bad = [](const char *name, const QString &text, const QString &errorPart) {
        QTest::newRow(name) << text << false << 0 << 0 << 0 << errorPart;
    };
    // The fields are rounded half to even: -163.5 becomes -164 and 212.5 becomes 212, the even
    // neighbours.
    good("echo and reply", "arm.ORIGIN\r\n(0.0, -163.5, 212.5)\r\n>>> ", 0, -164, 212);
    // Half to even in both directions: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    good("halves to even", "ORIGIN (2.5, 3.5, -2.5)", 2, 4, -2);
    good("half of zero", "ORIGIN (0.5, -0.5, 1.5)", 0, 0, 2);
    // Only an exact half goes to even; a hair above or below rounds to the nearer whole number, so
    // 2.5000000001 gives 3.
    good("just past and before a half", "ORIGIN (2.5000000001, 3.4999999999, -2.50001)", 3, 3, -3);
    good("whole numbers", "ORIGIN(0,-163,213)", 0, -163, 213);
    good("blanks around fields", "ORIGIN ( 1.0 ,\t-2 ,  3. )", 1, -2, 3);
    // 25E-1 is 2.5, which halves to 2; -.5 halves to zero.
    good("exponents and bare fraction", "ORIGIN (1e2, 25E-1, -.5)", 100, 2, 0);
    // Only the text after the last ORIGIN is parsed, so an earlier tuple still on the line is
    // ignored.
    good("last ORIGIN counts", "ORIGIN (9, 9, 9)\r\narm.ORIGIN\r\n(1, 2, 3)", 1, 2, 3);
    // -2147483648.5 halves to the even -2147483648 and stays in int range, while 2147483647.5
    // below halves up to 2147483648 and is refused.
    good("extremes of int", "ORIGIN (2147483647.4, -2147483648.5, 0)", 2147483647, -2147483648, 0);
    good("tiny fraction of many digits", "ORIGIN (0." + digits(400, '0') + "1, 0, 0)", 0, 0, 0);
    // An exponent far below any double underflows to zero and is accepted, whereas the huge
    // positive exponent below is refused.
    good("huge negative exponent", "ORIGIN (5e-99999999999999999999, 0, 0)", 0, 0, 0);
    bad("no ORIGIN", "(0.0, -163.5, 212.5)", "no \"ORIGIN\"");
    bad("silent", QString(), "no \"ORIGIN\"");
    bad("no opening parenthesis", "arm.ORIGIN\r\n>>> ", "no \"(\"");
    bad("cut before the closing parenthesis", "arm.ORIGIN\r\n(0.0, -163.5", "no \")\"");
    bad("two fields", "ORIGIN (1, 2)", "found 2 fields");
    bad("four fields", "ORIGIN (1, 2, 3, 4)", "found 4 fields");
    bad("word", "ORIGIN (0.0, abc, 212.5)", "field 2 \"abc\" is not a number");
    bad("empty field", "ORIGIN (1, 2, )", "field 3 \"\" is not a number");
    bad("infinity", "ORIGIN (inf, 0, 0)", "field 1 \"inf\" is not a number");
    bad("not a number", "ORIGIN (nan, 0, 0)", "is not a number");
    bad("two points", "ORIGIN (1.2.3, 0, 0)", "is not a number");
    bad("exponent without digits", "ORIGIN (1e, 0, 0)", "is not a number");
    // The traceback's "(most recent call last)" is taken for the tuple, giving one field.
    bad("traceback", "arm.ORIGIN\r\nTraceback (most recent call last):\r\n", "found 1 fields");
    bad("400 digits", "ORIGIN (" + digits(400) + ", 0, 0)", "field 1");
    bad("400 digits are out of range", "ORIGIN (0, -" + digits(400) + ", 0)", "out of range");
    bad("huge exponent", "ORIGIN (0, 0, 1e99999999999999999999)", "field 3 \"1e9");
    bad("half rounds past int", "ORIGIN (2147483647.5, 0, 0)", "out of range");
}

void TestReplies::parseOrigin() {
    QFETCH(QString, text);
    checkPosition(Replies::parseOrigin(text));
}

void TestReplies::parseReadPosition_data() {
    positionColumns();
    const auto good = [](const char *name, const QString &text, int x, int y, int z) {
        QTest::newRow(name) << text << true << x << y << z << QString();
    };
    const auto bad = [](const char *name, const QString &text, const QString &errorPart) {
        QTest::newRow(name) << text << false << 0 << 0 << 0 << errorPart;
    };
    good("echo and reply", "arm.read_position()\r\n(12, -160, 210)\r\n>>> ", 12, -160, 210);
    good("signs and blanks", "read_position()( +1 ,\t-2,3 )", 1, -2, 3);
    // Leading zeros are read as decimal, not octal: 007 is 7 and -010 is -10.
    good("leading zeros", "()(007, -010, 0)", 7, -10, 0);
    // Only the tuple after the last "()" counts, so an earlier read's answer still on the line is
    // skipped.
    good("last () counts", "a()\r\n(1, 2, 3)\r\nb()\r\n(4, 5, 6)", 4, 5, 6);
    good("extremes of int", "()(2147483647, -2147483648, 0)", 2147483647, -2147483648, 0);
    bad("fraction", "arm.read_position()\r\n(12.5, -160, 210)\r\n",
        "field 1 \"12.5\" is not a whole number");
    // With no "()" echo in the text, a bare tuple is not taken as this read's answer.
    bad("tuple in a later read", "(12, -160, 210)\r\n>>> ", "no \"()\"");
    bad("echo only", "arm.read_position()\r\n", "no \"(\"");
    bad("cut tuple", "arm.read_position()\r\n(12, -1", "no \")\"");
    bad("two fields", "()(1, 2)", "found 2 fields");
    bad("empty field", "()(1, , 3)", "field 2 \"\" is not a whole number");
    bad("sign alone", "()(1, 2, -)", "field 3");
    // Blanks are allowed around a number but not inside it.
    bad("blank inside a number", "()(1 2, 2, 3)", "field 1 \"1 2\"");
    bad("word", "()(x, 2, 3)", "not a whole number");
    bad("one past int", "()(2147483648, 0, 0)", "out of range");
    bad("400 digits", "()(0, 0, -" + digits(400) + ")", "field 3");
}

void TestReplies::parseReadPosition() {
    QFETCH(QString, text);
    checkPosition(Replies::parseReadPosition(text));
}

void TestReplies::parseListing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QStringList>>("expected");
    QTest::newRow("listing") << "os.listdir()\r\n['1.rob', 'runonline.rob', 'boot.py']\r\n>>> "
                             << std::optional<QStringList>({"1.rob", "runonline.rob", "boot.py"});
    // Every blank and apostrophe is removed, including those inside a name, so 'my file.rob' comes
    // back as myfile.rob.
    QTest::newRow("blanks and apostrophes removed")
        << "[ 'my file.rob' ,'a' ]" << std::optional<QStringList>({"myfile.rob", "a"});
    QTest::newRow("empty listing names nothing")
        << "os.listdir()\r\n[]\r\n>>> " << std::optional<QStringList>(QStringList());
    // A closing bracket before the opening one yields an empty listing, which is present, unlike
    // text with no brackets at all.
    QTest::newRow("closing bracket first")
        << "] junk ['1.rob']" << std::optional<QStringList>(QStringList());
    QTest::newRow("no brackets") << "os.listdir()\r\n>>> " << std::optional<QStringList>();
    QTest::newRow("cut listing") << "['1.rob', '2.r" << std::optional<QStringList>();
    QTest::newRow("silent") << QString() << std::optional<QStringList>();
}

void TestReplies::parseListing() {
    QFETCH(QString, text);
    QFETCH(std::optional<QStringList>, expected);
    const std::optional<QStringList> names = Replies::parseListing(text);
    // Presence is compared first and the contents only when present, since an empty optional must
    // not be dereferenced.
    QCOMPARE(names.has_value(), expected.has_value());
    if (names) QCOMPARE(*names, *expected);
}

void TestReplies::firstMarker_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("marker");
    QTest::newRow("row") << "$$>0<$$\r\n" << true << "0";
    QTest::newRow("after the start echo")
        << "robot.runActionGroup('runonline',1)\r\n>>> $$>12<$$" << true << "12";
    QTest::newRow("end") << "$$>end<$$" << true << "end";
    QTest::newRow("two markers, first wins") << "$$>1<$$\r\n$$>2<$$\r\n" << true << "1";
    // A closing "<$$" ahead of the opening one still counts as found, but with empty text.
    QTest::newRow("closing before opening") << "<$$ $$>3" << true << "";
    QTest::newRow("closing of an earlier marker first") << "2<$$\r\n$$>3<$$" << true << "";
    QTest::newRow("empty marker") << "$$><$$" << true << "";
    QTest::newRow("no closing") << "$$>3" << false << "";
    QTest::newRow("no opening") << "3<$$" << false << "";
    QTest::newRow("silent") << "" << false << "";
}

void TestReplies::firstMarker() {
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QString, marker);
    const std::optional<QString> got = Replies::firstMarker(text);
    QCOMPARE(got.has_value(), found);
    if (got) QCOMPARE(*got, marker);
}

void TestReplies::markerRow_data() {
    QTest::addColumn<QString>("marker");
    // value_or(-1) maps an absent result to -1, so one int column covers both cases.
    QTest::addColumn<int>("row"); // -1: not a row
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("twelve") << "12" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    // Only unsigned ASCII digits that fit in int make a row: 2147483647 is accepted, 2147483648, a
    // sign, a blank, a fraction or another script's digit is not.
    QTest::newRow("largest int") << "2147483647" << 2147483647;
    QTest::newRow("end") << "end" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("plus") << "+1" << -1;
    QTest::newRow("blank") << " 1" << -1;
    QTest::newRow("fraction") << "1.0" << -1;
    QTest::newRow("other script digit") << QStringLiteral(u"\u0661") << -1;
    QTest::newRow("one past int") << "2147483648" << -1;
    QTest::newRow("400 digits") << digits(400) << -1;
}

void TestReplies::markerRow() {
    QFETCH(QString, marker);
    QFETCH(int, row);
    const std::optional<int> got = Replies::markerRow(marker);
    QCOMPARE(got.value_or(-1), row);
}

void TestReplies::endMarker_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isEnd"); // as the text of a marker
    QTest::addColumn<bool>("holds"); // as a whole read
    // isEndMarker compares a marker's inner text to exactly "end"; holdsEndMarker searches a whole
    // read for the complete $$>end<$$, anywhere in it.
    QTest::newRow("marker text") << "end" << true << false;
    QTest::newRow("whole marker") << "$$>end<$$\r\n" << false << true;
    QTest::newRow("behind a row marker") << "$$>2<$$\r\n$$>end<$$" << false << true;
    QTest::newRow("capital") << "End" << false << false;
    QTest::newRow("capital, whole") << "$$>End<$$" << false << false;
    QTest::newRow("blank") << " end" << false << false;
    QTest::newRow("cut off") << "$$>end<$" << false << false;
    QTest::newRow("row") << "$$>3<$$" << false << false;
}

void TestReplies::endMarker() {
    QFETCH(QString, text);
    QFETCH(bool, isEnd);
    QFETCH(bool, holds);
    QCOMPARE(Replies::isEndMarker(text), isEnd);
    QCOMPARE(Replies::holdsEndMarker(text), holds);
}

void TestReplies::reportsFailure_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("failed");
    QTest::newRow("traceback") << "fp.write(b'x')\r\nTraceback (most recent call last):\r\n"
                               << true;
    QTest::newRow("echo and prompt") << "fp.write(b'x')\r\n1\r\n>>> " << false;
    // Only "Traceback" with a capital T marks a failure.
    QTest::newRow("lower case") << "traceback" << false;
    QTest::newRow("silent") << "" << false;
}

void TestReplies::reportsFailure() {
    QFETCH(QString, reply);
    QFETCH(bool, failed);
    QCOMPARE(Replies::reportsFailure(reply), failed);
}

void TestReplies::answerTo_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<std::optional<QString>>("answer");
    const QString write = QStringLiteral("fp.write(b'x')");
    const auto answered = [](const char *text) {
        return std::optional<QString>(QString::fromLatin1(text));
    };
    const std::optional<QString> pending;

    // The answer is the text between the statement's echo line and the next ">>> " prompt, empty
    // when the prompt follows at once; it stays pending until that prompt has fully arrived.
    QTest::newRow("prompt right after the echo") << "import os\r\n>>> "
                                                 << "import os" << answered("");
    QTest::newRow("printed result") << write + "\r\n1\r\n>>> " << write << answered("1\r\n");
    QTest::newRow("traceback") << write +
                                      "\r\nTraceback (most recent call last):\r\nOSError\r\n>>> "
                               << write
                               << answered("Traceback (most recent call last):\r\nOSError\r\n");
    QTest::newRow("nothing yet") << "" << write << pending;
    QTest::newRow("echo still coming") << "fp.wri" << write << pending;
    QTest::newRow("echo, no prompt yet") << write + "\r\n1\r\n" << write << pending;
    QTest::newRow("prompt cut short") << write + "\r\n1\r\n>>" << write << pending;
    // An earlier statement's answer and prompt, still on the line, are not ours.
    QTest::newRow("earlier answer ahead")
        << "robot.runActionGroup('9',1)\r\nTraceback (most recent call last):\r\n"
           "OSError: 9.rob\r\n>>> import os\r\n>>> "
        << "import os" << answered("");
    // A prompt that comes before the echo does not end the answer.
    QTest::newRow("earlier prompt only") << ">>> \r\n>>> " + write << write << pending;
    // Markers are cut out before matching wherever they fall, even inside the echo, and never
    // become part of the answer.
    QTest::newRow("marker inside the echo")
        << "fp.wri$$>3<$$\r\nte(b'x')\r\n1\r\n>>> " << write << answered("1\r\n");
    QTest::newRow("marker before the prompt")
        << write + "\r\n1\r\n$$>4<$$\r\n>>> " << write << answered("1\r\n");
    QTest::newRow("marker right after the echo")
        << write + "\r\n$$>end<$$\r\n>>> " << write << answered("");
    // A "... " continuation prompt is kept in the answer; only the ">>> " prompt ends it.
    QTest::newRow("a loop ended by an empty line") << "while _b: _b = 0\r\n... \r\n>>> "
                                                   << "while _b: _b = 0" << answered("... \r\n");
    QTest::newRow("a loop not ended yet") << "while _b: _b = 0\r\n... "
                                          << "while _b: _b = 0" << pending;
}

void TestReplies::answerTo() {
    QFETCH(QString, received);
    QFETCH(QString, statement);
    QFETCH(std::optional<QString>, answer);
    QCOMPARE(Replies::answerTo(received, statement), answer);
}

void TestReplies::printedNumber_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<qint64>>("number");
    // A number is read only when the answer is one integer, optionally followed by one line break;
    // 4294967295, the top of an unsigned 32-bit checksum, needs the qint64.
    QTest::newRow("size") << "1234\r\n" << std::optional<qint64>(1234);
    QTest::newRow("zero") << "0\r\n" << std::optional<qint64>(0);
    QTest::newRow("largest checksum") << "4294967295\r\n" << std::optional<qint64>(4294967295LL);
    QTest::newRow("negative") << "-5\r\n" << std::optional<qint64>(-5);
    QTest::newRow("no line break") << "17" << std::optional<qint64>(17);
    QTest::newRow("nothing") << "" << std::optional<qint64>();
    QTest::newRow("traceback") << "Traceback (most recent call last):\r\n"
                               << std::optional<qint64>();
    QTest::newRow("two numbers") << "12\r\n13\r\n" << std::optional<qint64>();
    QTest::newRow("blank inside") << "12 34\r\n" << std::optional<qint64>();
    QTest::newRow("sign alone") << "-\r\n" << std::optional<qint64>();
    // Twenty-one digits exceed qint64, whose largest value has nineteen, so no number is returned.
    QTest::newRow("too long") << "123456789012345678901\r\n" << std::optional<qint64>();
}

void TestReplies::printedNumber() {
    QFETCH(QString, answer);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(Replies::printedNumber(answer), number);
}

void TestReplies::interruptAnswered_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("answered");
    // An interrupt is answered once a KeyboardInterrupt line is followed by a ">>> " prompt; a
    // prompt that only precedes it belongs to what was interrupted.
    QTest::newRow("at an idle prompt") << "\r\nKeyboardInterrupt\r\n>>> " << true;
    QTest::newRow("a statement stopped")
        << "Traceback (most recent call last):\r\n  File \"<stdin>\", line 1, in <module>\r\n"
           "KeyboardInterrupt\r\n>>> "
        << true;
    QTest::newRow("the empty line after it too") << "\r\nKeyboardInterrupt\r\n>>> \r\n>>> " << true;
    QTest::newRow("not yet its prompt") << "\r\nKeyboardInterrupt\r\n" << false;
    // The late prompt of what was interrupted is no answer to the interrupt.
    QTest::newRow("a prompt before it only") << "\r\n>>> " << false;
    QTest::newRow("a prompt, then the interrupt's line") << ">>> \r\nKeyboardInterrupt" << false;
    QTest::newRow("silence") << "" << false;
    // A marker inside the KeyboardInterrupt line is cut out first, so the line is still
    // recognised.
    QTest::newRow("a marker amid it") << "\r\nKeyboard$$>3<$$Interrupt\r\n>>> " << true;
}

void TestReplies::interruptAnswered() {
    QFETCH(QString, received);
    QFETCH(bool, answered);
    QCOMPARE(Replies::interruptAnswered(received), answered);
}

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
