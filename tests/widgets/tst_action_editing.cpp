// Building the action table: add, insert, update, delete, row clicks and their refusals.
#include "Controls.h"
#include "WindowHarness.h"

#include "NumberEdit.h"

#include <QSlider>
#include <QUndoStack>
#include <QtTest>

namespace {
// Text of column c for each row of the window's table, top to bottom, as TableText reads it from
// the group.
QStringList column(const MainWindow &w, int c) {
    return TableText::column(w.group(), c);
}

// Rows TableText reports as marked, which every test here expects to be at most one.
QList<int> markedRows(const MainWindow &w) {
    return TableText::markedRows(w.group());
}

// Adds a row at x with the given duration text.
void addRowAt(MainWindow &w, int x, const QString &duration = QStringLiteral("1000")) {
    // Only X changes: Y and Z are read back from the current working position, so rows added in a
    // row differ only in X. With the default "1000", each row adds one second to the total label,
    // so two rows show "2.000s".
    w.arm().motion().setWorking({x, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")->setText(duration);
    control<ImagButton>(w, "addActionBtn")->click();
}
} // namespace

// init builds a new WindowHarness before each test and cleanup drops it after, so no rows, undo
// steps or saved state carry from one test into the next.
class TestActionEditing : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first init, so the texts that h->text and the notices are compared
    // against are loaded for every test.
    void initTestCase() { LanguageTool::loadAll(); }
    void init() { h = std::make_unique<WindowHarness>(); }
    void cleanup() { h.reset(); }

    void add_appendsCurrentStateAndMarksIt();
    void add_keepsTypedDurationText();
    void add_withoutDuration_isRefused();
    void insert_withoutCurrentRow_goesToTop();
    void update_rewritesCurrentRowOnly();
    void delete_movesMarker_data();
    void delete_movesMarker();
    void delete_withoutRow_doesNothing_data();
    void delete_withoutRow_doesNothing();
    void onlineRun_ignoresAllButAdd();
    void clickValueCell_onlyMovesMarker();
    void clickMarkerCell_movesArmToRow();
    void cellEdit_refusesWhatTheColumnDoesNotTake_data();
    void cellEdit_refusesWhatTheColumnDoesNotTake();

private:
    // Owns the window under test; it is null between cleanup and the next init.
    std::unique_ptr<WindowHarness> h;
};

// Columns by number: 1 is the row number, 3 the X value, 6 the nozzle angle and 7 suction, where
// "1" means on.
void TestActionEditing::add_appendsCurrentStateAndMarksIt() {
    MainWindow &w = *h->window;
    setNozzle(w, 30, true);
    addRowAt(w, 5);
    addRowAt(w, 6, QStringLiteral("1500"));
    QCOMPARE(w.group().size(), 2);
    QCOMPARE(column(w, 1), QStringList({"1", "2"}));
    QCOMPARE(column(w, 3), QStringList({"5", "6"}));
    QCOMPARE(column(w, 6), QStringList({"30", "30"}));
    QCOMPARE(column(w, 7), QStringList({"1", "1"}));
    // The marker and the current row both go to the row just added, the last one.
    QCOMPARE(markedRows(w), QList<int>{1});
    QCOMPARE(currentRow(w), 1);
    // The durations add up: 1000 + 1500 ms = 2500 ms, shown as "2.500s".
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("2.500s"));
    QVERIFY(w.document().unsaved());
}

void TestActionEditing::add_keepsTypedDurationText() {
    MainWindow &w = *h->window;
    // The cell keeps the text as typed, leading zero included, while the stored duration is the
    // parsed number 500 in both the row and the actions list.
    addRowAt(w, 0, QStringLiteral("0500"));
    QCOMPARE(column(w, ActionGroup::Time), QStringList{"0500"});
    QCOMPARE(w.group().at(0).action.duration, 500);
    QCOMPARE(w.group().actions().at(0).duration, 500);
}

void TestActionEditing::add_withoutDuration_isRefused() {
    MainWindow &w = *h->window;
    // An empty duration adds no row, shows the duration notice and leaves the document saved.
    addRowAt(w, 0, QString());
    QCOMPARE(w.group().size(), 0);
    QVERIFY(h->noticeShows(h->text("duration_invalid")));
    QVERIFY(!w.document().unsaved());
}

void TestActionEditing::insert_withoutCurrentRow_goesToTop() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    // With no current row, insert has no position to use and puts the new row at the top.
    setCurrentCell(control<QTableView>(w, "actionList"), -1, -1);
    w.arm().motion().setWorking({9, w.arm().motion().working().y, w.arm().motion().working().z});
    control<ImagButton>(w, "insertActionBtn")->click();
    // The new X 9 row is first and the rows below are renumbered 1 to 3. The marker goes to the
    // inserted row.
    QCOMPARE(column(w, 3), QStringList({"9", "1", "2"}));
    QCOMPARE(column(w, 1), QStringList({"1", "2", "3"}));
    QCOMPARE(markedRows(w), QList<int>{0});
    QCOMPARE(w.group().at(0).action.xValue, 9);

    // With row 2 (X 2) current, the new row takes its place and pushes it down: X 7 becomes row 3
    // and X 2 becomes row 4.
    setCurrentCell(control<QTableView>(w, "actionList"), 2, 3);
    w.arm().motion().setWorking({7, w.arm().motion().working().y, w.arm().motion().working().z});
    control<ImagButton>(w, "insertActionBtn")->click();
    QCOMPARE(column(w, 3), QStringList({"9", "1", "7", "2"}));
    QCOMPARE(column(w, 1), QStringList({"1", "2", "3", "4"}));
}

void TestActionEditing::update_rewritesCurrentRowOnly() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    // Row 0 is current, so only that row takes the new X and duration. Row 1 and the row count
    // stay the same.
    setCurrentCell(control<QTableView>(w, "actionList"), 0, 3);
    w.arm().motion().setWorking({42, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("3000"));
    control<ImagButton>(w, "updateActionBtn")->click();
    QCOMPARE(w.group().size(), 2);
    QCOMPARE(column(w, 3), QStringList({"42", "2"}));
    QCOMPARE(column(w, 1), QStringList({"1", "2"}));
    // The total follows the rewritten duration: 3000 + 1000 ms = "4.000s".
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("4.000s"));
}

// Each case gives the row count, the current row to delete, the marked rows expected after the
// delete and the total. Each row lasts 1000 ms, so two rows left show "2.000s" and none show
// "0.000s". After adding, the marker is on the last row. Both three-row cases expect it on row 1
// of the two rows left.
void TestActionEditing::delete_movesMarker_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("total");
    QTest::newRow("last row") << 3 << 2 << QList<int>{1} << "2.000s";
    QTest::newRow("middle row") << 3 << 1 << QList<int>{1} << "2.000s";
    QTest::newRow("only row") << 1 << 0 << QList<int>{} << "0.000s";
}

void TestActionEditing::delete_movesMarker() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(QList<int>, marked);
    QFETCH(QString, total);
    MainWindow &w = *h->window;
    for (int r = 0; r < rows; ++r)
        addRowAt(w, r);
    setCurrentCell(control<QTableView>(w, "actionList"), current, 3);
    // Marking the document saved first means an unsaved state afterwards can only come from the
    // delete.
    w.document().markSaved();
    control<ImagButton>(w, "deleteActionBtn")->click();
    QCOMPARE(w.group().size(), rows - 1);
    QCOMPARE(markedRows(w), marked);
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), total);
    QVERIFY(w.document().unsaved());
    // The row numbers left run 1..n with no gap where the deleted row was.
    for (int r = 0; r < w.group().size(); ++r)
        QCOMPARE(column(w, ActionGroup::Index).at(r), QString::number(r + 1));
}

// Both cases leave delete with no current row: an empty table, and two rows with the current cell
// cleared.
void TestActionEditing::delete_withoutRow_doesNothing_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("empty table") << 0;
    QTest::newRow("no current row") << 2;
}

// Nothing deleted is nothing changed: no undo step, no unsaved state, the marker stays.
void TestActionEditing::delete_withoutRow_doesNothing() {
    QFETCH(int, rows);
    MainWindow &w = *h->window;
    for (int r = 0; r < rows; ++r)
        addRowAt(w, r + 1);
    // Clearing the current cell means delete has no row even when rows exist. The marker is left
    // where adding put it.
    setCurrentCell(control<QTableView>(w, "actionList"), -1, -1);
    const QList<int> marked = markedRows(w);
    w.document().markSaved();
    // Counting undo steps before the click shows that no step, not even an empty one, is pushed.
    const int steps = w.document().undoStack().count();
    control<ImagButton>(w, "deleteActionBtn")->click();
    QCOMPARE(w.group().size(), rows);
    QCOMPARE(markedRows(w), marked);
    QCOMPARE(w.document().undoStack().count(), steps);
    QVERIFY(!w.document().unsaved());
}

void TestActionEditing::onlineRun_ignoresAllButAdd() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    setCurrentCell(control<QTableView>(w, "actionList"), 0, 3);
    // Everything after this point runs while the online run is started. Insert, update, delete and
    // typing in a cell must all leave the table as it is.
    HeldOnlineRun run(w);
    QVERIFY(run.started());
    w.arm().motion().setWorking({50, w.arm().motion().working().y, w.arm().motion().working().z});
    control<ImagButton>(w, "insertActionBtn")->click();
    control<ImagButton>(w, "updateActionBtn")->click();
    control<ImagButton>(w, "deleteActionBtn")->click();
    QVERIFY(typeInCell(w, 0, ActionGroup::X, QStringLiteral("77"))); // typed over in place
    // The single row still holds X 1, so none of the refused actions changed it.
    QCOMPARE(column(w, 3), QStringList({"1"}));
    control<ImagButton>(w, "addActionBtn")->click();
    // Add still works during the run. It appends the X 50 that was set before the refused insert.
    QCOMPARE(column(w, 3), QStringList({"1", "50"}));
}

void TestActionEditing::clickValueCell_onlyMovesMarker() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    // Clearing the printed statements means only what the click causes is counted.
    h->printed.clear();
    setCurrentCell(control<QTableView>(w, "actionList"), 0, 4);
    clickCell(w, w.group().index(0, ActionGroup::Y));
    QCOMPARE(markedRows(w), QList<int>{0});
    // No worker job was queued and no statement was printed, so clicking a value cell sends
    // nothing toward the arm.
    QCOMPARE(w.arm().worker().queued() + h->printed.statements().size(), 0);
    // The X label does not take row 0's value of 1: the arm position shown is left as it was.
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
}

void TestActionEditing::clickMarkerCell_movesArmToRow() {
    MainWindow &w = *h->window;
    w.arm().motion().setWorking({w.arm().motion().working().x, -200, w.arm().motion().working().z});
    setNozzle(w, 0, false);
    addRowAt(w, 120, QStringLiteral("700"));
    // The angle and suction come from cell edits, not from the add, so the marker click has to use
    // the row's edited values rather than the values it was added with.
    QVERIFY(typeInCell(w, 0, ActionGroup::Angle, QStringLiteral("45")));
    QVERIFY(typeInCell(w, 0, ActionGroup::Suction, QStringLiteral("1")));
    addRowAt(w, 2);
    // Dropping the statements printed so far leaves only those caused by the marker click.
    h->printed.clear();
    setCurrentCell(control<QTableView>(w, "actionList"), 0, 0);
    clickCell(w, w.group().index(0, ActionGroup::Marker));
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:120mm"));
    QCOMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-200mm"));
    QCOMPARE(markedRows(w), QList<int>{0});
    QCOMPARE(control<QSlider>(w, "nozzleSlider")->value(), 45);
    QVERIFY(w.arm().motion().suctionOn());
    // With the port closed the statements are printed but not sent.
    QCOMPARE(h->printed.statements(), QStringList({"nozzle.set_angle(45,1000)", "nozzle.on()"}));
}

// Each case gives the column to type into, the refused text and the notice key whose text must
// appear. A leading "+" and an empty text are refused in the time column, like a negative number.
void TestActionEditing::cellEdit_refusesWhatTheColumnDoesNotTake_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("y no number") << int(ActionGroup::Y) << "abc"
                                 << "cell_invalid";
    QTest::newRow("angle 500") << int(ActionGroup::Angle) << "500"
                               << "cell_angle_invalid";
    QTest::newRow("angle -91") << int(ActionGroup::Angle) << "-91"
                               << "cell_angle_invalid";
    QTest::newRow("suction 7") << int(ActionGroup::Suction) << "7"
                               << "cell_suction_invalid";
    QTest::newRow("negative time") << int(ActionGroup::Time) << "-5"
                                   << "cell_time_invalid";
    QTest::newRow("time with a sign") << int(ActionGroup::Time) << "+5"
                                      << "cell_time_invalid";
    QTest::newRow("empty time") << int(ActionGroup::Time) << ""
                                << "cell_time_invalid";
}

// A refused cell keeps its value, is no change to undo, and never reaches a save or the arm.
void TestActionEditing::cellEdit_refusesWhatTheColumnDoesNotTake() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, noticeKey);
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    // Marking the document saved makes the unsaved check below show that the refused edit set
    // nothing.
    w.document().markSaved();
    const QStringList before = TableText::cells(w.group());
    QVERIFY(typeInCell(w, 1, column, text));
    // The notice is the key's text filled with "2", the displayed number of row 1, which was
    // edited.
    QVERIFY(h->noticeShows(
        LanguageTool::fill(h->text(noticeKey.toLatin1().constData()), QStringLiteral("2"))));
    QCOMPARE(TableText::cells(w.group()), before);
    QVERIFY(!w.document().unsaved());
    // The two 1000 ms rows still add up to "2.000s", so the refused time was never counted.
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("2.000s"));

    // After a refusal the same cell still takes a valid value: the blanks around "-7" are dropped
    // and -7 is stored.
    QVERIFY(typeInCell(w, 1, ActionGroup::Y, QStringLiteral(" -7 ")));
    QCOMPARE(w.group().actions().at(1).yValue, -7);
}

QTEST_MAIN(TestActionEditing)
#include "tst_action_editing.moc"
