/*
 * Checks route, which splits a task string into a TaskKind and an argument. A code and its
 * argument are joined by ":::". Codes that take an argument are accepted only with the separator,
 * even when the argument is empty; bare codes are accepted only without it. Any other input gives
 * TaskKind::None with an empty argument: unknown codes, a leading separator, extra blanks or other
 * letter case.
 */
#include "TaskCodes.h"

#include <QTest>

// Lets a QTest column hold TaskKind.
Q_DECLARE_METATYPE(TaskKind)

class TestTaskRoute : public QObject {
    Q_OBJECT

private slots:
    void route_data();
    void route();
};

void TestTaskRoute::route_data() {
    using namespace TaskCodes;
    QTest::addColumn<QString>("task");
    QTest::addColumn<TaskKind>("kind");
    QTest::addColumn<QString>("argument");

    QTest::newRow("download") << DOWNLOAD_ACTION << TaskKind::DownloadAction << QString();
    QTest::newRow("erase all") << ERASE_ALL << TaskKind::EraseAll << QString();
    QTest::newRow("read angle") << READ_ANGLE << TaskKind::ReadAngle << QString();
    QTest::newRow("run online") << RUN_ONLINE << TaskKind::RunOnline << QString();
    QTest::newRow("reset angle read") << RESET_ANGLE_READ << TaskKind::ResetAngleRead << QString();
    QTest::newRow("run online start") << RUN_ONLINE_START << TaskKind::RunOnlineStart << QString();
    QTest::newRow("record motion") << RECORD_MOTION << TaskKind::RecordMotion << QString();
    // The argument comes back exactly as given to withArgument.
    QTest::newRow("erase single") << withArgument(ERASE_SINGLE, QStringLiteral("12.rob"))
                                  << TaskKind::EraseSingle << QStringLiteral("12.rob");
    QTest::newRow("set xyz") << withArgument(SET_XYZ_VALUE,
                                             QStringLiteral("arm.set_position((0,-160,210),50)"))
                             << TaskKind::SetXyzValue
                             << QStringLiteral("arm.set_position((0,-160,210),50)");
    // A separator followed by nothing still routes, with an empty argument.
    QTest::newRow("empty argument")
        << withArgument(ERASE_SINGLE, QString()) << TaskKind::EraseSingle << QString();
    // Only the text up to the next separator is the argument: 3.rob is kept and :::4.rob is
    // dropped.
    QTest::newRow("argument ends at a further separator")
        << QStringLiteral("CMD_5:::3.rob:::4.rob") << TaskKind::EraseSingle
        << QStringLiteral("3.rob");

    // Bare codes take no argument; codes that take one are not bare.
    QTest::newRow("bare code with argument")
        << withArgument(ERASE_ALL, QStringLiteral("x")) << TaskKind::None << QString();
    // For a bare code, a separator alone is enough to reject it.
    QTest::newRow("bare code with empty argument")
        << withArgument(DOWNLOAD_ACTION, QString()) << TaskKind::None << QString();
    QTest::newRow("argument code alone") << ERASE_SINGLE << TaskKind::None << QString();
    QTest::newRow("set xyz alone") << SET_XYZ_VALUE << TaskKind::None << QString();
    QTest::newRow("record motion with argument")
        << withArgument(RECORD_MOTION, QStringLiteral("x")) << TaskKind::None << QString();

    // With no code before the separator, nothing routes, even when a known code follows.
    QTest::newRow("separator first") << QStringLiteral(":::CMD_6") << TaskKind::None << QString();
    QTest::newRow("separator first with known code after")
        << QStringLiteral(":::CMD_5:::1.rob") << TaskKind::None << QString();
    QTest::newRow("separator alone") << QStringLiteral(":::") << TaskKind::None << QString();
    QTest::newRow("empty") << QString() << TaskKind::None << QString();
    QTest::newRow("unknown code") << QStringLiteral("CMD_7") << TaskKind::None << QString();
    QTest::newRow("unknown code with argument")
        << QStringLiteral("CMD_1:::x") << TaskKind::None << QString();
    // Codes are matched whole and exactly: no trimming and no case folding.
    QTest::newRow("prefix of a code") << QStringLiteral("CMD_1") << TaskKind::None << QString();
    QTest::newRow("code with trailing blank")
        << QStringLiteral("CMD_6 ") << TaskKind::None << QString();
    QTest::newRow("lower case") << QStringLiteral("cmd_6") << TaskKind::None << QString();
}

void TestTaskRoute::route() {
    QFETCH(QString, task);
    QFETCH(TaskKind, kind);
    QFETCH(QString, argument);
    // The slot is also named route, so the global qualifier is needed to reach the free function.
    const TaskRoute got = ::route(task);
    // Compared as ints so that a mismatch prints readable numbers.
    QCOMPARE(int(got.kind), int(kind));
    QCOMPARE(got.argument, argument);
}

QTEST_GUILESS_MAIN(TestTaskRoute)
#include "tst_task_route.moc"
