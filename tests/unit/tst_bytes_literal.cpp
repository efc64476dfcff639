#include "BytesLiteral.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct Case {
    QByteArray name;
    QByteArray bytes;
};

QVector<Case> cases() {
    QVector<Case> all;
    for (int b = 0; b < 256; ++b)
        all.append(Case{QByteArray("byte 0x") + QByteArray::number(b, 16).rightJustified(2, '0'),
                        QByteArray(1, char(b))});
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    all.append(Case{"every byte in a row", everyByte});
    all.append(Case{"empty", QByteArray()});
    all.append(Case{"apostrophe only", "it's"});
    all.append(Case{"double quote only", "say \"hi\""});
    all.append(Case{"both quotes", "it's \"so\""});
    all.append(Case{"apostrophe and backslash", "a'\\b\\'"});
    all.append(Case{"double quote and backslash", "\\\"\\"});
    all.append(Case{"backslash at the end", "end\\"});
    all.append(Case{"escape look-alikes", "\\x41\\n\\'"});
    all.append(Case{"action file piece", "{\r    \"Actions\": [\r        {\r"});
    all.append(Case{"chinese text", "\xe4\xb8\x8b\xe8\xbd\xbd 'x'"});
    return all;
}

} // namespace

// Our literal must be exactly what Python itself prints for the same bytes, and Python must
// read it back to the same bytes: the controller evaluates every piece we upload.
class TestBytesLiteral : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesPython_data();
    void matchesPython();

private:
    QMap<QByteArray, QByteArray> m_pythonRepr;    // case name → Python's repr()
    QMap<QByteArray, QByteArray> m_evaluatedBack; // case name → ast.literal_eval of ours, hex
};

void TestBytesLiteral::initTestCase() {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to check the literals and was not found on "
                                "PATH; install the Debian package python3");

    // One line per case: the bytes in hex, a tab, our literal (which never holds a tab or a
    // line break: both are escaped). Python answers with its repr and the evaluated bytes.
    const char *script = "import ast, sys\n"
                         "for line in sys.stdin.read().splitlines():\n"
                         "    hexed, ours = line.split('\\t')\n"
                         "    value = ast.literal_eval(ours)\n"
                         "    assert isinstance(value, bytes), ours\n"
                         "    print(repr(bytes.fromhex(hexed)) + '\\t' + value.hex())\n";
    QByteArray input;
    for (const Case &c : cases())
        input += c.bytes.toHex() + '\t' + BytesLiteral::encode(c.bytes) + '\n';

    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    process.write(input);
    process.closeWriteChannel();
    QVERIFY2(process.waitForFinished(30000), "python3 did not finish");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());

    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    const QVector<Case> all = cases();
    QVERIFY(lines.size() >= all.size());
    for (int i = 0; i < all.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        QCOMPARE(parts.size(), 2);
        m_pythonRepr.insert(all[i].name, parts[0]);
        m_evaluatedBack.insert(all[i].name, QByteArray::fromHex(parts[1]));
    }
}

void TestBytesLiteral::matchesPython_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes");
    for (const Case &c : cases())
        QTest::newRow(c.name.constData()) << c.name << c.bytes;
}

void TestBytesLiteral::matchesPython() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QCOMPARE(BytesLiteral::encode(bytes), m_pythonRepr.value(name));
    QCOMPARE(m_evaluatedBack.value(name), bytes);
}

QTEST_GUILESS_MAIN(TestBytesLiteral)
#include "tst_bytes_literal.moc"
