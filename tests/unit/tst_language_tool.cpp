/*
 * Tests for LanguageTool's static language tables: loading each language's JSON file, looking up a
 * text, filling a placeholder and building resource paths. Each test function gets a fresh
 * temporary folder with an empty language subfolder, set as the resource directory, and writes its
 * JSON files there. init and cleanup clear the shared cnList and enList and reset the resource
 * directory around every test function, because these tables are static and one test's load would
 * otherwise carry into the next. What loading prints is checked by pointing file descriptor 1 at a
 * temporary file with StdoutCapture, only for the duration of the call under test.
 */
#include "LanguageTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

// Collects what the code under test prints on standard output (file descriptor 1), so a
// test can tell a silent load from a reported failure.
class StdoutCapture final {
public:
    // Flushes first, so text already buffered is not written into the capture. Then it keeps a
    // duplicate of the real descriptor 1 and points descriptor 1 at the temporary file, so both
    // stdio and iostream output written from now on lands there.
    StdoutCapture() {
        flushAll();
        m_file.open();
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    // Undoes the redirection if text() was never called, so a QVERIFY that fails and returns early
    // does not leave later output going into the file.
    ~StdoutCapture() { restore(); }
    // Restores the real stdout before reading, so everything written so far is flushed into the
    // file and nothing more goes there. It then reads the file through a second QFile by name and
    // decodes it as UTF-8. A second call finds nothing left to restore and reads the same file
    // again.
    QString text() {
        restore();
        QFile written(m_file.fileName());
        written.open(QIODevice::ReadOnly);
        return QString::fromUtf8(written.readAll());
    }

private:
    static void flushAll() {
        std::cout.flush();
        std::fflush(stdout);
    }
    // A value of -1 marks a capture already undone, so the call from text() and the later one from
    // the destructor act only once. Flushing before dup2 matters: bytes still held in the stdio or
    // iostream buffers would otherwise reach the terminal after the swap.
    void restore() {
        if (m_saved < 0) return;
        flushAll();
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    // Duplicate of the original descriptor 1 while capturing; -1 once restored.
    int m_saved = -1;
};

// How the cn language file is prepared before loading: written with the row's bytes, absent, or
// replaced by a directory at its path.
enum class Place { File, NoFile, Directory };

} // namespace

// Needed so Place can be a QTest data column.
Q_DECLARE_METATYPE(Place)

class TestLanguageTool : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initLanguage_data();
    void initLanguage();
    void loadAll_withoutEnglishFile_leavesEnglishEmptySilently();
    void getTranslateStr_data();
    void getTranslateStr();
    void fill_data();
    void fill();
    void resourcePath_joinsChosenDirectory_data();
    void resourcePath_joinsChosenDirectory();
    void resourcePath_defaultsToWorkingDirectory();

private:
    void writeLanguageFile(const QString &lan, const QByteArray &content);

    // Recreated in init; reset() deletes the previous folder together with the files the last test
    // wrote.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestLanguageTool::init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // writeLanguageFile writes into this subfolder, and the load looks up files inside it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("language")));
    LanguageTool::setResourceDirectory(m_dir->path());
    LanguageTool::cnList.clear();
    LanguageTool::enList.clear();
}

void TestLanguageTool::cleanup() {
    // An empty directory means resources are looked up from the working directory, as
    // resourcePath_defaultsToWorkingDirectory checks.
    LanguageTool::setResourceDirectory(QString());
    LanguageTool::cnList.clear();
    LanguageTool::enList.clear();
}

// Writes the bytes as given, without any encoding step, so a row can place exact invalid UTF-8 or
// a byte-order mark in the file.
void TestLanguageTool::writeLanguageFile(const QString &lan, const QByteArray &content) {
    QFile file(m_dir->filePath(QStringLiteral("language/%1.json").arg(lan)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

void TestLanguageTool::initLanguage_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<LanguageTool::Table>("expected");
    QTest::addColumn<QString>("printed"); // a part of the output; empty: nothing printed

    // Every failing row expects this empty table, so any fault in the file makes the whole load
    // come back empty rather than partly filled.
    const LanguageTool::Table none;
    // A successful load is reported as "language cn: " followed by the table as compact JSON, with
    // the non-ASCII text written out as it is, not escaped.
    QTest::newRow("good file")
        << Place::File << QByteArray(u8"{\n    \"a\": \"Alpha\",\n    \"b\": \"中文 😀\"\n}\n")
        << LanguageTool::Table{{"a", "Alpha"}, {"b", QString::fromUtf8(u8"中文 😀")}}
        << QString::fromUtf8(u8"language cn: {\"a\":\"Alpha\",\"b\":\"中文 😀\"}");
    // An empty object still counts as a success and is reported, unlike a missing file.
    QTest::newRow("empty object") << Place::File << QByteArray("{}") << none
                                  << QStringLiteral("language cn: {}");
    // The byte-order mark is rejected, not skipped, so the member after it is not loaded.
    QTest::newRow("byte-order mark") << Place::File << QByteArray("\xEF\xBB\xBF{\"a\": \"Alpha\"}")
                                     << none << QStringLiteral("byte-order mark");
    // The only failing row expecting no output at all: a missing file is silent.
    QTest::newRow("missing file") << Place::NoFile << QByteArray() << none << QString();
    // The path exists but is a directory, so it cannot be read as a file.
    QTest::newRow("directory in its place")
        << Place::Directory << QByteArray() << none << QStringLiteral("cannot read");
    QTest::newRow("not JSON") << Place::File << QByteArray("{\"a\": \"Alpha\",") << none
                              << QStringLiteral("is not JSON");
    // A complete object followed by anything else rejects the whole file.
    QTest::newRow("garbage after the object")
        << Place::File << QByteArray("{\"a\": \"A\"} x") << none << QStringLiteral("is not JSON");
    QTest::newRow("empty file") << Place::File << QByteArray() << none
                                << QStringLiteral("is not JSON: the file is empty");
    // The offset counts bytes from 0: the braces, quotes, colon, space and "caf" take offsets 0 to
    // 9, so the byte after "caf" sits at offset 10.
    QTest::newRow("Latin-1 byte") << Place::File << QByteArray("{\"a\": \"caf\xE9\"}") << none
                                  << QStringLiteral("not UTF-8 text: invalid byte at offset 10");
    QTest::newRow("overlong UTF-8") << Place::File << QByteArray("{\"a\": \"\xC0\xAF\"}") << none
                                    << QStringLiteral("not UTF-8");
    QTest::newRow("UTF-16 surrogate in UTF-8")
        << Place::File << QByteArray("{\"a\": \"\xED\xA0\x80\"}") << none
        << QStringLiteral("not UTF-8");
    // The file ends partway through a multi-byte sequence.
    QTest::newRow("cut-off UTF-8 sequence")
        << Place::File << QByteArray("{\"a\": \"\xE4\xB8") << none << QStringLiteral("not UTF-8");
    // The top level must be an object; an array or a string yields nothing.
    QTest::newRow("array at top level")
        << Place::File << QByteArray("[\"Alpha\"]") << none << QStringLiteral("no JSON object");
    QTest::newRow("string at top level")
        << Place::File << QByteArray("\"Alpha\"") << none << QStringLiteral("no JSON object");
    // Members that are not strings are dropped one by one while the string members are kept; only
    // the message for "n" is checked.
    QTest::newRow("members that are not texts")
        << Place::File << QByteArray("{\"a\": \"Alpha\", \"n\": 3, \"o\": {\"x\": \"y\"}}")
        << LanguageTool::Table{{"a", "Alpha"}} << QStringLiteral("key \"n\" skipped");
}

void TestLanguageTool::initLanguage() {
    QFETCH(Place, place);
    QFETCH(QByteArray, content);
    QFETCH(LanguageTool::Table, expected);
    QFETCH(QString, printed);

    if (place == Place::File) writeLanguageFile(QStringLiteral("cn"), content);
    // mkpath creates a directory named cn.json where the file would be.
    if (place == Place::Directory) QVERIFY(QDir(m_dir->path()).mkpath("language/cn.json"));

    // The capture starts after the file is written, so only what initLanguage prints is checked.
    StdoutCapture capture;
    const LanguageTool::Table table = LanguageTool::initLanguage(QStringLiteral("cn"));
    const QString output = capture.text();

    QCOMPARE(table, expected);
    // An empty expected text demands exactly no output. Otherwise the output must contain it and
    // end with a newline, so each report is a whole line.
    if (printed.isEmpty()) {
        QCOMPARE(output, QString());
    } else {
        QVERIFY2(output.contains(printed), qPrintable(output));
        QVERIFY2(output.endsWith(QLatin1Char('\n')), qPrintable(output));
    }
}

void TestLanguageTool::loadAll_withoutEnglishFile_leavesEnglishEmptySilently() {
    // Only the cn file exists, so loadAll must load cn and treat the missing en file as silently
    // as initLanguage does.
    writeLanguageFile(QStringLiteral("cn"), u8"{\"stop\": \"停止\"}");

    StdoutCapture capture;
    LanguageTool::loadAll();
    const QString output = capture.text();

    QCOMPARE(LanguageTool::cnList.value(QStringLiteral("stop")), QString::fromUtf8(u8"停止"));
    QVERIFY(LanguageTool::enList.isEmpty());
    // A lookup in the empty English table yields an empty string, not the key.
    QCOMPARE(LanguageTool::getTranslateStr(QStringLiteral("en"), QStringLiteral("stop")),
             QString());
    // Only the Chinese table is reported; the missing English file is not.
    QCOMPARE(output.count(QLatin1Char('\n')), 1);
    QVERIFY2(output.startsWith(QStringLiteral("language cn: ")), qPrintable(output));
}

void TestLanguageTool::getTranslateStr_data() {
    QTest::addColumn<QString>("lan");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cn selects the Chinese table") << "cn"
                                                  << "stop" << QString::fromUtf8(u8"停止");
    QTest::newRow("en selects the English table") << "en"
                                                  << "stop"
                                                  << "Stop";
    QTest::newRow("key only in cn, asked in cn") << "cn"
                                                 << "loop" << QString::fromUtf8(u8"循环");
    // cn has "loop" but en does not: the English lookup must not fall back to the Chinese text.
    QTest::newRow("key only in cn, asked in en: no fallback") << "en"
                                                              << "loop"
                                                              << "";
    QTest::newRow("key in neither: not the key itself") << "en"
                                                        << "nothing"
                                                        << "";
    // Only the exact codes "cn" and "en" select a table; any other code, the empty one or a
    // different case yields an empty string.
    QTest::newRow("unknown code") << "de"
                                  << "stop"
                                  << "";
    QTest::newRow("empty code") << ""
                                << "stop"
                                << "";
    QTest::newRow("code is case-sensitive") << "EN"
                                            << "stop"
                                            << "";
    QTest::newRow("key is case-sensitive") << "en"
                                           << "Stop"
                                           << "";
}

void TestLanguageTool::getTranslateStr() {
    QFETCH(QString, lan);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeLanguageFile(QStringLiteral("cn"), u8"{\"stop\": \"停止\", \"loop\": \"循环\"}");
    writeLanguageFile(QStringLiteral("en"), "{\"stop\": \"Stop\"}");
    // Silences the load reports; text() restores stdout before the comparison.
    StdoutCapture quiet;
    LanguageTool::loadAll();
    quiet.text();

    QCOMPARE(LanguageTool::getTranslateStr(lan, key), expected);
}

void TestLanguageTool::fill_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("placeholder inside") << "Erase {} from the controller?"
                                        << "12.rob"
                                        << "Erase 12.rob from the controller?";
    QTest::newRow("placeholder at the end") << "Could not open: {}"
                                            << "busy"
                                            << "Could not open: busy";
    // Only the first "{}" is replaced.
    QTest::newRow("only the first of two") << "{} and {}"
                                           << "x"
                                           << "x and {}";
    // The inserted value is not searched again, so a value of "{}" leaves the text as it was.
    QTest::newRow("value holding braces is not filled again") << "a {} b"
                                                              << "{}"
                                                              << "a {} b";
    QTest::newRow("empty value") << "Error: {}"
                                 << ""
                                 << "Error: ";
    QTest::newRow("no placeholder") << "Erase the group?"
                                    << "12.rob"
                                    << "Erase the group?";
    // Only the two adjacent characters "{}" form a placeholder.
    QTest::newRow("braces apart are no placeholder") << "a { } b"
                                                     << "x"
                                                     << "a { } b";
    QTest::newRow("empty text stays empty") << ""
                                            << "12.rob"
                                            << "";
}

void TestLanguageTool::fill() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    QCOMPARE(LanguageTool::fill(text, value), expected);
}

void TestLanguageTool::resourcePath_joinsChosenDirectory_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute folder") << "/opt/kestro/share"
                                     << "/opt/kestro/share/language/cn.json";
    // The trailing slash is not doubled when the name is joined.
    QTest::newRow("trailing slash") << "/opt/kestro/share/"
                                    << "/opt/kestro/share/language/cn.json";
    QTest::newRow("relative folder, made absolute")
        << "data" << QDir::current().absoluteFilePath(QStringLiteral("data/language/cn.json"));
}

void TestLanguageTool::resourcePath_joinsChosenDirectory() {
    QFETCH(QString, dir);
    QFETCH(QString, expected);

    LanguageTool::setResourceDirectory(dir);
    QCOMPARE(LanguageTool::resource_path(QStringLiteral("language/cn.json")), expected);
}

void TestLanguageTool::resourcePath_defaultsToWorkingDirectory() {
    // The test program does not run from the installed folder, so the working folder at the
    // first use after the reset is where resources are looked for.
    const QString previous = QDir::currentPath();
    // The working directory is changed before the reset, so the first use after the reset sees the
    // temporary folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    LanguageTool::setResourceDirectory(QString());
    const QString path = LanguageTool::resource_path(QStringLiteral("language/en.json"));
    // Restored before the checks, so a failing QCOMPARE that returns early does not leave the
    // working directory changed for later tests.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(path, QDir(m_dir->path()).absoluteFilePath(QStringLiteral("language/en.json")));
    // Fixed at first use: changing the working folder afterwards does not move it.
    QCOMPARE(LanguageTool::resource_path(QStringLiteral("language/en.json")), path);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLanguageTool)
#include "tst_language_tool.moc"
