// What plays on the arm, shown in the window against the virtual arm: a stored group that is
// the table drives the view and the table's marker, another is named by its row; the numbers
// the arm holds are marked in the group list; rows the arm refused are tinted and dashed.
#include "ArmWindow.h"
#include "Controls.h"

#include "ActionEditor.h"
#include "ActionFile.h"
#include "ActionGroup.h"
#include "ImagButton.h"
#include "LanguageTool.h"
#include "NumberEdit.h"
#include "RunFollower.h"
#include "WorkspaceView.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {
constexpr int kWaitMs = 20000;

// Rows along x from 150 mm, each of ms; out of reach at z 900 for the rows given.
void addRows(MainWindow &w, int count, int ms, const QList<int> &outOfReach = {}) {
    ArmMotion &motion = w.arm().motion();
    for (int i = 0; i < count; ++i) {
        motion.setWorking({150 + 5 * i, -150, outOfReach.contains(i) ? 900 : 100});
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(ms));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

QList<int> intsAt(const QSignalSpy &spy, int argument) {
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(argument).toInt());
    return values;
}

// The group numbers marked in the list by their picture.
QList<int> markedGroups(MainWindow &w) {
    const auto *box = control<QComboBox>(w, "actionCombox");
    QList<int> marked;
    for (int index = 0; index < box->count(); ++index)
        if (!box->itemIcon(index).isNull()) marked.append(box->itemText(index).toInt());
    return marked;
}

bool downloadTo(ArmWindow &a, const QString &group) {
    MainWindow &w = a.w();
    control<QComboBox>(w, "actionCombox")->setCurrentText(group);
    QSignalSpy done(&w.arm().groups(), &GroupStore::downloadFinished);
    click(control<ImagButton>(w, "downloadBtn"));
    return done.wait(kWaitMs) && done.first().at(0).value<TransferResult>();
}

RunFollower &follower(MainWindow &w) {
    return *w.findChild<RunFollower *>();
}
} // namespace

class TestStoredRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void runGroup_followedWhenItIsTheTable_data();
    void runGroup_followedWhenItIsTheTable();
    void groupList_marksTheNumbersTheArmHolds();
    void onlineRun_rowOutOfReach_isTintedAndDashed();
};

void TestStoredRuns::runGroup_followedWhenItIsTheTable_data() {
    QTest::addColumn<bool>("tableChanged");
    QTest::newRow("the table is the group") << false;
    QTest::newRow("another table loaded") << true;
}

// Run Group plays what a download stored under the number: while the table is that group, the
// arm's markers move the table's marker and the view follows; with another table, the run
// panel names the group's row instead and the table is left alone.
void TestStoredRuns::runGroup_followedWhenItIsTheTable() {
    QFETCH(bool, tableChanged);
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 3, 600);
    QVERIFY(downloadTo(a, QStringLiteral("4")));
    if (tableChanged) addRows(w, 1, 600);
    w.group().setMarkedRow(-1);

    QSignalSpy followed(&follower(w), &RunFollower::followRow);
    QSignalSpy named(&follower(w), &RunFollower::groupRowPlayed);
    QSignalSpy marked(&w.group(), &ActionGroup::markerMoved);
    QSignalSpy ended(&w.arm().groups(), &GroupStore::ended);
    auto *play = control<QWidget>(w, "viewPlayBtn");
    auto *rowLabel = control<QLabel>(w, "groupRowLabel");
    click(control<ImagButton>(w, "runBtn"));
    if (tableChanged) {
        const QString lastRow =
            LanguageTool::fill(a.h->text("group_playing"), QStringLiteral("4")) +
            QStringLiteral(" · ") +
            LanguageTool::fill(a.h->text("view_play_row"), QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(rowLabel->text(), lastRow, kWaitMs);
        QVERIFY(!rowLabel->isHidden());
        QVERIFY(play->isEnabled()); // the view does not follow a group that is not the table
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!followed.isEmpty(), kWaitMs);
        QVERIFY(!play->isEnabled()); // following: the play waits for the run's end
        QVERIFY(rowLabel->isHidden());
    }
    QVERIFY(ended.wait(kWaitMs));
    if (tableChanged) {
        QVERIFY(followed.isEmpty());
        QCOMPARE(intsAt(named, 1).mid(0, 3), QList<int>({0, 1, 2}));
        QVERIFY(marked.isEmpty());
    } else {
        QCOMPARE(intsAt(followed, 0), QList<int>({0, 1, 2}));
        QCOMPARE(intsAt(marked, 0), QList<int>({0, 1, 2}));
        QTRY_VERIFY(play->isEnabled());
    }
    QVERIFY(rowLabel->isHidden());
    // The end shows where the arm stopped: the last row's point, read from the arm.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:160mm"),
                              kWaitMs);
}

// The numbers the arm holds are marked as it is connected, and follow each download and erase;
// Run Group and Erase One on a number that holds nothing say so and send nothing.
void TestStoredRuns::groupList_marksTheNumbersTheArmHolds() {
    ArmWindow a;
    const QByteArray group = ActionFile::write({{100, 150, -150, 100, 0, 0}});
    QVERIFY(a.start({}, {{QStringLiteral("2.rob"), group}, {QStringLiteral("5.rob"), group}}));
    MainWindow &w = a.w();
    QTRY_COMPARE_WITH_TIMEOUT(markedGroups(w), QList<int>({2, 5}), kWaitMs);
    // The texts stay the numbers.
    QCOMPARE(control<QComboBox>(w, "actionCombox")->itemText(1), QStringLiteral("2"));

    addRows(w, 2, 100);
    QVERIFY(downloadTo(a, QStringLiteral("7")));
    QTRY_COMPARE_WITH_TIMEOUT(markedGroups(w), QList<int>({2, 5, 7}), kWaitMs);

    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("2"));
    QSignalSpy erased(&w.arm().groups(), &GroupStore::eraseFinished);
    click(control<ImagButton>(w, "eraseSingleBtn"));
    QVERIFY(erased.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(markedGroups(w), QList<int>({5, 7}), kWaitMs);

    // Nothing under 2 now: told at once, nothing sent, nothing asked.
    const int asked = a.h->dialogs.questions.size();
    const QString nothing =
        LanguageTool::fill(a.h->text("group_holds_nothing"), QStringLiteral("2"));
    const int sent = a.arm.statements().size();
    click(control<ImagButton>(w, "runBtn"));
    QVERIFY(a.h->noticeShows(nothing));
    click(control<ImagButton>(w, "eraseSingleBtn"));
    QVERIFY(a.h->noticeShows(nothing));
    QCOMPARE(a.h->dialogs.questions.size(), asked);
    // The worker answers in order: once a later read is back, nothing else went out.
    QSignalSpy read(&w.arm().motion(), &ArmMotion::positionRead);
    click(control<ImagButton>(w, "readAngleBtn"));
    QVERIFY(read.wait(kWaitMs));
    for (const QString &statement : a.arm.statements().mid(sent))
        QVERIFY2(!statement.startsWith(QLatin1String("robot.runActionGroup")) &&
                     !statement.startsWith(QLatin1String("os.remove")),
                 qPrintable(statement));
}

// The controller answers False to a row out of reach and plays on: that row is tinted in the
// table and dashed in the view until the table changes.
void TestStoredRuns::onlineRun_rowOutOfReach_isTintedAndDashed() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 5;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    addRows(w, 3, 500, {1});
    QSignalSpy ended(&w.arm().onlineRun(), &OnlineRun::ended);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(ended.wait(kWaitMs));
    const auto *view = control<WorkspaceView>(w, "workspaceView");
    QCOMPARE(view->refusedRows(), QSet<int>{1});
    const auto *editor = w.findChild<ActionEditor *>();
    QVERIFY(editor->isRowRefused(1));
    QVERIFY(!editor->isRowRefused(0));

    // A new run starts with none refused, and finds the row again.
    QSignalSpy refused(&follower(w), &RunFollower::refusedRowsChanged);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.at(0).at(0).value<QSet<int>>(), QSet<int>{});
    QCOMPARE(view->refusedRows(), QSet<int>{1});

    // Moving the marker is no change of the rows; an edit is.
    w.group().setMarkedRow(0);
    QCOMPARE(view->refusedRows(), QSet<int>{1});
    addRows(w, 1, 500);
    QCOMPARE(view->refusedRows(), QSet<int>{});
    QVERIFY(!editor->isRowRefused(1));
}

QTEST_MAIN(TestStoredRuns)
#include "tst_stored_runs.moc"
