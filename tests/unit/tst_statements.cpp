/*
 * Checks the exact text that Statements builds for the controller's Python prompt. Each builder is
 * compared with the statement it must produce, and pythonString with the literal it must produce
 * for awkward text. python3 is then run on each literal to confirm that Python reads it back as
 * the very same text. The hostile-name row shows removeFile quoting its argument, so apostrophes
 * in a name cannot end the literal early.
 */
#include "Statements.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void statement_data();
    void statement();
    void pythonString_data();
    void pythonString();
    void pythonString_readsBackExactlyInPython_data();
    void pythonString_readsBackExactlyInPython();
};

void TestStatements::statement_data() {
    using namespace Statements;
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    // Numbers are written plainly with no spaces: the three coordinates form one tuple, followed
    // by the fourth argument.
    QTest::newRow("set position") << setPosition(0, -160, 210, 50)
                                  << QStringLiteral("arm.set_position((0,-160,210),50)");
    QTest::newRow("set position, negative x")
        << setPosition(-35, 120, 0, 1000) << QStringLiteral("arm.set_position((-35,120,0),1000)");
    QTest::newRow("read position") << readPosition() << QStringLiteral("arm.read_position()");
    QTest::newRow("origin") << origin() << QStringLiteral("arm.ORIGIN");
    // goHome takes no argument and always writes 1500.
    QTest::newRow("go home") << goHome() << QStringLiteral("arm.go_home(1500)");
    QTest::newRow("teaching mode") << teachingMode() << QStringLiteral("arm.teaching_mode()");
    QTest::newRow("nozzle on") << nozzleOn() << QStringLiteral("nozzle.on()");
    QTest::newRow("nozzle off") << nozzleOff() << QStringLiteral("nozzle.off()");
    // Only the angle comes from the caller; the second value is a fixed 1000.
    QTest::newRow("nozzle angle") << setNozzleAngle(-90)
                                  << QStringLiteral("nozzle.set_angle(-90,1000)");
    // The group name is quoted as a Python string and followed by a fixed 1.
    QTest::newRow("run group") << runActionGroup(QStringLiteral("7"))
                               << QStringLiteral("robot.runActionGroup('7',1)");
    QTest::newRow("run online") << runActionGroup(QStringLiteral("runonline"))
                                << QStringLiteral("robot.runActionGroup('runonline',1)");
    QTest::newRow("stop group") << stopActionGroup() << QStringLiteral("robot.stopActionGroup()");
    QTest::newRow("import os") << importOs() << QStringLiteral("import os");
    QTest::newRow("open") << openForWrite(QStringLiteral("7.rob"))
                          << QStringLiteral("fp = open('7.rob','w')");
    QTest::newRow("open online file") << openForWrite(QStringLiteral("runonline.rob"))
                                      << QStringLiteral("fp = open('runonline.rob','w')");
    // The C++ literal holds a real carriage return byte. The statement carries it as the two
    // characters backslash and r inside a b'' literal, while the JSON's double quotes stay as they
    // are between single quotes.
    QTest::newRow("write bytes") << writeBytes(QByteArray("{\"Actions\":[]}\r"))
                                 << QStringLiteral("fp.write(b'{\"Actions\":[]}\\r')");
    QTest::newRow("close") << closeFile() << QStringLiteral("fp.close()");
    QTest::newRow("remove") << removeFile(QStringLiteral("7.rob"))
                            << QStringLiteral("os.remove('7.rob')");
    QTest::newRow("list") << listDir() << QStringLiteral("os.listdir()");
    QTest::newRow("file size") << fileSize(QStringLiteral("7.rob"))
                               << QStringLiteral("os.stat('7.rob')[6]");
    // Three statements are joined with "; " on one line: open in binary, read the first 512 bytes
    // into _b, and start _c at 0.
    QTest::newRow("checksum: open for reading") << crcOpen(QStringLiteral("7.rob"))
                                                << QStringLiteral("fp = open('7.rob','rb'); "
                                                                  "_b = fp.read(512); _c = 0");
    // Not a statement: a one-character string holding character code 3.
    QTest::newRow("interrupt") << interrupt() << QString(QChar(3));
    QTest::newRow("rename") << renameFile(QStringLiteral("7.rob.part"), QStringLiteral("7.rob"))
                            << QStringLiteral("os.rename('7.rob.part','7.rob')");
    QTest::newRow("read back: open") << openForRead(QStringLiteral("7.rob.part"))
                                     << QStringLiteral("fp = open('7.rob.part','rb')");
    QTest::newRow("read back: a chunk") << printChunk(256) << QStringLiteral("print(fp.read(256))");
    // Each apostrophe of the name is escaped, so the whole text, including the os.remove('main.py
    // part, stays one string argument.
    QTest::newRow("hostile name stays inside the literal")
        << removeFile(QStringLiteral("x'),os.remove('main.py"))
        << QStringLiteral("os.remove('x\\'),os.remove(\\'main.py')");
}

void TestStatements::statement() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(statement, expected);
}

void TestStatements::pythonString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << QStringLiteral("12.rob") << QStringLiteral("'12.rob'");
    QTest::newRow("empty") << QString() << QStringLiteral("''");
    // Single quotes delimit the literal, so an apostrophe must be escaped while a double quote may
    // stay.
    QTest::newRow("apostrophe") << QStringLiteral("a'b") << QStringLiteral("'a\\'b'");
    QTest::newRow("double quote kept") << QStringLiteral("a\"b") << QStringLiteral("'a\"b'");
    QTest::newRow("backslash") << QStringLiteral("a\\") << QStringLiteral("'a\\\\'");
    // The input is a backslash and then an apostrophe. The backslash is doubled and the apostrophe
    // escaped, giving quote, two backslashes, backslash apostrophe, quote.
    QTest::newRow("backslash before apostrophe")
        << QStringLiteral("\\'") << QStringLiteral("'\\\\\\''");
    QTest::newRow("line breaks and tab")
        << QStringLiteral("a\r\nb\tc") << QStringLiteral("'a\\r\\nb\\tc'");
    // Other control characters, including 0x7f and 0x85, become \x with two lowercase hex digits.
    QTest::newRow("other controls")
        << QString::fromLatin1("\x03\x1b\x7f\x85", 4) << QStringLiteral("'\\x03\\x1b\\x7f\\x85'");
    QTest::newRow("nul") << QString(QChar(0)) << QStringLiteral("'\\x00'");
    QTest::newRow("unicode line separator")
        << QString(QChar(0x2028)) << QStringLiteral("'\\u2028'");
    // Printable non-ASCII text passes through unescaped.
    QTest::newRow("Chinese kept") << QStringLiteral("动作.rob") << QStringLiteral("'动作.rob'");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << QStringLiteral("'\\ud800'");
}

void TestStatements::pythonString() {
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(Statements::pythonString(text), literal);
}

void TestStatements::pythonString_readsBackExactlyInPython_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("hostile") << QStringLiteral("x'),os.remove('main.py");
    QTest::newRow("escapes") << QStringLiteral("\\'\"\\\\n");
    QTest::newRow("controls") << QString::fromLatin1("a\x00\x01\r\n\t\x1f\x7f\x9f z", 12);
    QTest::newRow("wide") << QStringLiteral("动作🦾\u2028.rob");
}

// The prompt is Python: the literal must read back as exactly the text, on one line.
void TestStatements::pythonString_readsBackExactlyInPython() {
    QFETCH(QString, text);
    // findExecutable searches PATH and returns an empty string when python3 is not found.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is part of the build's requirements");
    const QString literal = Statements::pythonString(text);
    // The Python side reads a single line, so a raw line break in the literal would cut it short.
    QVERIFY(!literal.contains(QLatin1Char('\n')) && !literal.contains(QLatin1Char('\r')));

    QProcess process;
    // Python reads one line, evaluates it as an expression and prints the result's UTF-16LE bytes
    // as hex. surrogatepass lets a lone surrogate be encoded instead of raising an error.
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import sys; s = eval(sys.stdin.readline()); "
                                          "print(s.encode('utf-16-le', 'surrogatepass').hex())")});
    QVERIFY(process.waitForStarted(10000));
    // The newline ends readline, and closing the write channel gives Python end of input.
    process.write(literal.toUtf8() + '\n');
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    // Takes the string's UTF-16 code units as raw bytes in the host's byte order, to set beside
    // Python's little-endian output. For example, "A" gives 4100.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // trimmed drops print's newline, and toHex writes lowercase like Python's hex().
    QCOMPARE(process.readAllStandardOutput().trimmed(), utf16.toHex());
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
