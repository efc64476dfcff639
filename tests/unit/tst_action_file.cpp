/*
 * Unit tests for ActionFile's three parts. write output is compared byte for byte against fixture
 * files. A write followed by a read must give back the same cells. Reading malformed text must
 * give no rows and an error that contains given fragments. saveAtomically must either replace a
 * file whole or, when it fails, leave the old file and no other file in its folder. The small
 * helpers build ActionInfo values and JSON snippets, and Texts turns rows and actions into string
 * lists so a failed QCOMPARE prints every cell. The failing saves meet real system errors: a
 * missing folder, a file size limit and a read-only folder.
 */
#include "ActionFile.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// Needed so QTest::addColumn and QFETCH can carry a QVector<ActionInfo> through data rows.
Q_DECLARE_METATYPE(QVector<ActionInfo>)

namespace {

// Sets the six fields in the same order the texts() overloads list them, so a row built here
// compares cell by cell with a row read back.
ActionInfo action(int duration, int x, int y, int z, int nozzle, int suck) {
    ActionInfo a;
    a.duration = duration;
    a.xValue = x;
    a.yValue = y;
    a.zValue = z;
    a.nozzleValue = nozzle;
    a.suck = suck;
    return a;
}

// The cells that one_action.rob holds, as the "start" rows of read_goodFile_data confirm.
const ActionInfo kStart = action(1000, 0, -160, 210, 0, 0);

// Three actions covering negative numbers, zero and both suck values; several_actions.rob is their
// golden file.
QVector<ActionInfo> severalActions() {
    return {kStart, action(250, -120, -200, 35, -90, 1), action(3000, 150, 180, -5, 90, 0)};
}

// Reads from the source tree. qFatal ends the whole run instead of failing one row, because
// without the fixture no comparison in the row means anything.
QByteArray fixture(const QString &name) {
    QFile file(TestPaths::sourcePath(QStringLiteral("tests/fixtures/actions/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(file.fileName()));
    return file.readAll();
}

// Rows compared as plain texts, so a failure shows every cell.
using Texts = QVector<QStringList>;

// Row fields are already text. The order matches the ActionInfo overload so the two Texts compare
// cell for cell.
QStringList texts(const ActionFile::Row &r) {
    return {r.duration, r.x, r.y, r.z, r.nozzle, r.suck};
}

Texts texts(const QVector<ActionFile::Row> &rows) {
    Texts all;
    for (const ActionFile::Row &r : rows)
        all.append(texts(r));
    return all;
}

// QString::number gives plain decimals, so read must return exactly that text, e.g. "-2147483648",
// and not another spelling of the same value.
Texts texts(const QVector<ActionInfo> &actions) {
    Texts all;
    for (const ActionInfo &a : actions)
        all.append(QStringList{QString::number(a.duration), QString::number(a.xValue),
                               QString::number(a.yValue), QString::number(a.zValue),
                               QString::number(a.nozzleValue), QString::number(a.suck)});
    return all;
}

// A file with one action whose "Values" object has the given members.
QByteArray withValues(const QByteArray &values, const QByteArray &duration = "1000") {
    // duration is pasted in verbatim, so rows can put texts such as "0.5" or "-2147483648" into
    // "Duration".
    return "{\"Actions\": [{\"Duration\": " + duration + ", \"Values\": {" + values + "}}]}";
}

QByteArray withX(const QByteArray &x) {
    // The other four values stay 0, so only x can make the file bad.
    return withValues("\"x\": " + x + ", \"y\": 0, \"z\": 0, \"nozzle\": 0, \"suck\": 0");
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    // A marker instead of an empty array, so a missing file never compares equal to expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestActionFile : public QObject {
    Q_OBJECT

private slots:
    void write_matchesGolden_data();
    void write_matchesGolden();
    void writeThenRead_givesSameRows_data();
    void writeThenRead_givesSameRows();
    void read_badFile_readsNothing_data();
    void read_badFile_readsNothing();
    void read_goodFile_data();
    void read_goodFile();
    void saveAtomically_replacesOldFile();
    void saveAtomically_failure_keepsOldFile_data();
    void saveAtomically_failure_keepsOldFile();
};

void TestActionFile::write_matchesGolden_data() {
    QTest::addColumn<QVector<ActionInfo>>("actions");
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one action at the start values")
        << QVector<ActionInfo>{kStart} << QByteArray("\n") << fixture("one_action.rob");
    QTest::newRow("several actions with negative numbers")
        << severalActions() << QByteArray("\n") << fixture("several_actions.rob");
    QTest::newRow("no actions") << QVector<ActionInfo>() << QByteArray("\n")
                                << fixture("no_actions.rob");
    // Derived by replacing every "\n" of the golden file. write must put lineBreak at each line
    // end and differ nowhere else.
    QTest::newRow("CR LF line breaks") << severalActions() << QByteArray("\r\n")
                                       << fixture("several_actions.rob").replace("\n", "\r\n");
}

void TestActionFile::write_matchesGolden() {
    QFETCH(QVector<ActionInfo>, actions);
    QFETCH(QByteArray, lineBreak);
    QFETCH(QByteArray, expected);
    QCOMPARE(ActionFile::write(actions, lineBreak), expected);
}

void TestActionFile::writeThenRead_givesSameRows_data() {
    QTest::addColumn<QVector<ActionInfo>>("actions");
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::newRow("start values") << QVector<ActionInfo>{kStart} << QByteArray("\n");
    QTest::newRow("negative numbers and zero") << severalActions() << QByteArray("\n");
    QTest::newRow("all zero") << QVector<ActionInfo>{action(0, 0, 0, 0, 0, 0)} << QByteArray("\n");
    // INT_MIN is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    QTest::newRow("limits of int")
        << QVector<ActionInfo>{action(2147483647, -2147483647 - 1, 2147483647, -1, -90, 1)}
        << QByteArray("\r\n");
    QVector<ActionInfo> many;
    // Nozzle stays within -90..90 and suck alternates. For example, i = 1 gives (101, -249, -1, 1,
    // -89, 1).
    for (int i = 0; i < 500; ++i)
        many.append(action(100 + i, i - 250, -i, i % 300, i % 181 - 90, i % 2));
    QTest::newRow("500 actions") << many << QByteArray("\n");
    QTest::newRow("500 actions, CR LF") << many << QByteArray("\r\n");
}

void TestActionFile::writeThenRead_givesSameRows() {
    QFETCH(QVector<ActionInfo>, actions);
    QFETCH(QByteArray, lineBreak);
    // The round trip goes through the same bytes that would be saved, including the chosen line
    // break.
    const ActionFile::ReadResult result = ActionFile::read(ActionFile::write(actions, lineBreak));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(texts(result.rows), texts(actions));
}

void TestActionFile::read_badFile_readsNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("errorParts");
    // A valid one-action file, the base for the "cut off" and "top level is an array" rows.
    const QByteArray fine = withX("0");

    QTest::newRow("not JSON") << QByteArray("{\n    \"Actions\": x\n}")
                              << QStringList{"line 2, column 16", "illegal number"};
    QTest::newRow("garbage after the object, CR LF")
        << QByteArray("{\r\n    \"Actions\": []\r\n}\r\nx")
        << QStringList{"line 4, column 1", "garbage at the end of the document"};
    QTest::newRow("columns count characters")
        << QByteArray("{\r\"\xe4\xb8\x8b\": 1, \"Actions\": x}")
        << QStringList{"line 2, column 20", "illegal number"};
    QTest::newRow("cut off") << fine.left(fine.size() / 2) << QStringList{"line 1"};
    // Both an empty file and one of only blanks must report "empty" rather than a parser position.
    QTest::newRow("empty file") << QByteArray() << QStringList{"empty"};
    QTest::newRow("only blanks") << QByteArray(" \r\n\t") << QStringList{"empty"};
    QTest::newRow("top level is an array")
        << QByteArray("[" + fine + "]") << QStringList{"top level is not an object"};
    QTest::newRow("no Actions") << QByteArray("{\"actions\": []}") << QStringList{"\"Actions\""};
    QTest::newRow("Actions is an object")
        << QByteArray("{\"Actions\": {}}") << QStringList{"\"Actions\" is not an array"};
    QTest::newRow("action is a number")
        << QByteArray("{\"Actions\": [1]}") << QStringList{"action 1", "not an object"};
    // Replacing "]" appends a second action without "Duration". Actions are numbered from 1, and
    // the valid first action must not come back as a partial row.
    QTest::newRow("second action without Duration")
        << QByteArray(fine).replace("]", ", {\"Values\": {}}]")
        << QStringList{"action 2", "\"Duration\" is missing"};
    QTest::newRow("without Values") << QByteArray("{\"Actions\": [{\"Duration\": 5}]}")
                                    << QStringList{"action 1", "\"Values\" is missing"};
    QTest::newRow("Values is an array")
        << QByteArray("{\"Actions\": [{\"Duration\": 5, \"Values\": [0, 0, 0, 0, 0]}]}")
        << QStringList{"\"Values\" is not an object"};
    // Each pass renames one required key to "other", so exactly one key is missing per row.
    for (const char *key : {"x", "y", "z", "nozzle", "suck"}) {
        QByteArray values = "\"x\": 0, \"y\": 0, \"z\": 0, \"nozzle\": 0, \"suck\": 0";
        values.replace("\"" + QByteArray(key) + "\"", "\"other\"");
        QTest::newRow(qPrintable(QStringLiteral("without %1").arg(key)))
            << withValues(values)
            << QStringList{"action 1", QStringLiteral("\"%1\" in \"Values\" is missing").arg(key)};
    }
    QTest::newRow("string value") << withX("\"12\"") << QStringList{"\"x\"", "not a number"};
    QTest::newRow("boolean value") << withX("true") << QStringList{"\"x\"", "not a number"};
    QTest::newRow("null value") << withX("null") << QStringList{"\"x\"", "not a number"};
    QTest::newRow("fraction") << withX("12.5") << QStringList{"\"x\"", "not a whole number"};
    QTest::newRow("fractional duration")
        << withValues("\"x\": 0, \"y\": 0, \"z\": 0, \"nozzle\": 0, \"suck\": 0", "0.5")
        << QStringList{"\"Duration\"", "not a whole number"};
    // One past INT_MAX and 1e20 are valid JSON numbers that ActionFile must reject itself. The two
    // rows after them are expected to fail already in the JSON parser as illegal numbers.
    QTest::newRow("one past int") << withX("2147483648") << QStringList{"\"x\"", "out of range"};
    QTest::newRow("1e20") << withX("1e20") << QStringList{"\"x\"", "out of range"};
    QTest::newRow("beyond double") << withX("1e400") << QStringList{"illegal number"};
    QTest::newRow("400 digits") << withX(QByteArray(400, '9')) << QStringList{"illegal number"};
}

void TestActionFile::read_badFile_readsNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, errorParts);
    const ActionFile::ReadResult result = ActionFile::read(text);
    // A bad file yields no rows at all, even when earlier actions were fine.
    QVERIFY(!result.ok());
    QVERIFY(result.rows.isEmpty());
    for (const QString &part : errorParts)
        QVERIFY2(result.error.contains(part), qPrintable(result.error));
}

void TestActionFile::read_goodFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Texts>("rows");
    const Texts start{{"1000", "0", "-160", "210", "0", "0"}};
    const QByteArray golden = fixture("one_action.rob");
    QTest::newRow("LF") << golden << start;
    QTest::newRow("CR LF") << QByteArray(golden).replace("\n", "\r\n") << start;
    QTest::newRow("lone CR") << QByteArray(golden).replace("\n", "\r") << start;
    QTest::newRow("tabs") << QByteArray(golden).replace("    ", "\t") << start;
    QTest::newRow("all on one line")
        << QByteArray(golden).replace("\n", "").replace("    ", "") << start;
    // A UTF-8 byte order mark before the object must be skipped.
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + golden << start;
    QTest::newRow("extra members, other order")
        << QByteArray("{\"Version\": 2, \"Actions\": [{\"Name\": \"a\", \"Values\": {\"suck\": 1, "
                      "\"nozzle\": -90, \"z\": 3, \"y\": 2, \"x\": 1, \"speed\": 9.5}, "
                      "\"Duration\": 500}], \"Other\": [1]}")
        << Texts{{"500", "1", "2", "3", "-90", "1"}};
    // Values such as 1000.0, 1e3, -0 and 1E+1 are whole numbers and are accepted, then given back
    // in plain form: -0 becomes "0" and 1E+1 becomes "10".
    QTest::newRow("whole numbers written otherwise")
        << withValues("\"x\": 1000.0, \"y\": 1e3, \"z\": -0, \"nozzle\": 1E+1, \"suck\": 0.0",
                      "-2147483648")
        << Texts{{"-2147483648", "1000", "1000", "0", "10", "0"}};
    QTest::newRow("empty Actions") << fixture("no_actions.rob") << Texts();
    QTest::newRow("several") << fixture("several_actions.rob")
                             << Texts{{"1000", "0", "-160", "210", "0", "0"},
                                      {"250", "-120", "-200", "35", "-90", "1"},
                                      {"3000", "150", "180", "-5", "90", "0"}};
}

void TestActionFile::read_goodFile() {
    QFETCH(QByteArray, text);
    QFETCH(Texts, rows);
    const ActionFile::ReadResult result = ActionFile::read(text);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(texts(result.rows), rows);
}

// The first save creates the file and the second replaces longer old content. The listing includes
// hidden files, so a leftover temporary file would show up.
void TestActionFile::saveAtomically_replacesOldFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("group.rob"));
    const QByteArray content = ActionFile::write(severalActions());
    QCOMPARE(ActionFile::saveAtomically(path, "old content that is longer than nothing"),
             QString());
    QCOMPARE(ActionFile::saveAtomically(path, content), QString());
    QCOMPARE(readAll(path), content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("group.rob")});
}

void TestActionFile::saveAtomically_failure_keepsOldFile_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason"); // the system's own words (the tests run in the C locale)
    QTest::newRow("folder does not exist") << "missing folder"
                                           << "No such file or directory";
    QTest::newRow("disk refuses the bytes") << "size limit"
                                            << "File too large";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "Permission denied";
}

void TestActionFile::saveAtomically_failure_keepsOldFile() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldPath = dir.filePath(QStringLiteral("group.rob"));
    const QByteArray oldContent = fixture("several_actions.rob");
    QCOMPARE(ActionFile::saveAtomically(oldPath, oldContent), QString());

    // 2000 actions make the content far larger than the 4096-byte limit below, so the write fails
    // partway through.
    QVector<ActionInfo> many(2000, kStart);
    const QByteArray newContent = ActionFile::write(many);
    QString target = oldPath;
    QString message;
    if (obstacle == QLatin1String("missing folder")) {
        target = dir.filePath(QStringLiteral("missing/group.rob"));
        message = ActionFile::saveAtomically(target, newContent);
        // A failed save must not create the missing folder on its way.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    } else if (obstacle == QLatin1String("size limit")) {
        // A file size limit makes the write fail like a full disk, for root as well.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        limited.rlim_cur = 4096;
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the test process. Ignoring it
        // makes the write fail with EFBIG ("File too large") instead. The limit and the handler
        // are restored right after the save, so later tests are unaffected.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        message = ActionFile::saveAtomically(target, newContent);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        // Root is not stopped by folder permissions, so the save would succeed and the row would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the size-limit row covers this failure");
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        message = ActionFile::saveAtomically(target, newContent);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Every obstacle must give a non-empty message that contains the system's own error text.
    QVERIFY2(!message.isEmpty(), "a failed save reported success");
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The old file is still intact byte for byte, and no half-written temporary file is left
    // beside it.
    QCOMPARE(readAll(oldPath), oldContent);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("group.rob")});
}

// ActionFile needs no widgets, so the test runs without a QApplication.
QTEST_GUILESS_MAIN(TestActionFile)
#include "tst_action_file.moc"
