/*
 * Exercises the ActionGroup table model only through its public calls, with no shared state
 * between tests since each builds its own group. Rows are made with rowAt or make, changed with
 * append, insert, remove, replace, reset and setData, and read back through index().data(), flags,
 * headerData and the markerMoved, totalChanged and dataChanged signals. The helpers xs and
 * shownRow turn a group into plain lists, so a whole table can be checked with one comparison.
 * Each slot with a _data twin is run once per row of that table, with the values taken by QFETCH.
 */
#include "ActionGroup.h"

#include <QSignalSpy>
#include <QTest>

// Needed so the Refusal enum can sit in a QTest data column and travel through QVariant to QFETCH
// in setData.
Q_DECLARE_METATYPE(ActionGroup::Refusal)

namespace {
// The columns in order are Time, X, Y, Z, Angle and Suction, so rowAt(1) is 1000 ms, x 1, y -160,
// z 210, angle 0, suction off. A refused edit in setData_data leaves exactly these values shown,
// such as "1000" or "210". Tests give each row a distinct x so it can be found again after rows
// move.
ActionRow rowAt(int x, int duration = 1000) {
    return ActionGroup::make({duration, x, -160, 210, 0, 0});
}

// The x column, top to bottom: which row is where.
QList<int> xs(const ActionGroup &group) {
    QList<int> out;
    // rows() is walked in table order, so the list's order is the rows' order, and each x names
    // one row.
    for (const ActionRow &row : group.rows())
        out.append(row.action.xValue);
    return out;
}

// Starts at the Index column, so this yields the seven texts from Index through Suction that
// cells_showEveryColumnAndTheTimeAsTyped compares, and the Marker column is left out.
QStringList shownRow(const ActionGroup &group, int row) {
    QStringList out;
    for (int c = ActionGroup::Index; c < ActionGroup::ColumnCount; ++c)
        out.append(group.index(row, c).data().toString());
    return out;
}
} // namespace

class TestActionGroup : public QObject {
    Q_OBJECT

private slots:
    void insertRemoveReplace_keepOrderNumbersAndMarker();
    void marker_isOneRowsRoleAndFollowsItsRow();
    void marker_acrossInsertAndRemove_data();
    void marker_acrossInsertAndRemove();
    void cells_showEveryColumnAndTheTimeAsTyped();
    void flags_followTheColumn();
    void setData_data();
    void setData();
    void total_followsEveryChangeOfATime();
    void texts_roundTrip();
};

// Traces one group through every kind of change, checking after each step that order, the
// one-based Index text and the marked row all agree.
void TestActionGroup::insertRemoveReplace_keepOrderNumbersAndMarker() {
    ActionGroup group;
    group.append(rowAt(1));
    group.append(rowAt(2));
    group.setMarkedRow(1);
    group.insert(0, rowAt(9));
    QCOMPARE(xs(group), QList<int>({9, 1, 2}));
    QCOMPARE(group.markedRow(), 2); // the marker stays with its row
    // The Index column shows the one-based position, so x 2 at row 2 reads "3" once the insert has
    // pushed it down.
    QCOMPARE(group.index(2, ActionGroup::Index).data().toString(), QStringLiteral("3"));
    group.insert(99, rowAt(7)); // past the end: appended
    QCOMPARE(xs(group), QList<int>({9, 1, 2, 7}));
    group.replace(1, rowAt(5));
    QCOMPARE(xs(group), QList<int>({9, 5, 2, 7}));
    group.remove(0);
    QCOMPARE(xs(group), QList<int>({5, 2, 7}));
    // Removing row 0 shifts the marked row, x 2, from index 2 to index 1.
    QCOMPARE(group.markedRow(), 1);
    QCOMPARE(group.index(0, ActionGroup::Index).data().toString(), QStringLiteral("1"));
    group.remove(1); // the marked row goes, and the marker with it
    QCOMPARE(group.markedRow(), -1);
    group.remove(5); // outside: nothing
    // Both calls fall outside the table and change nothing, which the comparison below proves: 5
    // and 7 remain.
    group.replace(-1, rowAt(3));
    QCOMPARE(xs(group), QList<int>({5, 7}));
    // actions() lists the bare ActionInfo of each row, so the last one equals the action that
    // rowAt(7) builds.
    QCOMPARE(group.actions().at(1), rowAt(7).action);
}

// markerMoved fires on every setMarkedRow call, even when the row is unchanged or out of range.
// MarkedRole is true in one cell only.
void TestActionGroup::marker_isOneRowsRoleAndFollowsItsRow() {
    ActionGroup group;
    for (int x = 0; x < 3; ++x)
        group.append(rowAt(x));
    QSignalSpy moved(&group, &ActionGroup::markerMoved);
    group.setMarkedRow(2);
    group.setMarkedRow(2); // the same row again is still told, so the view selects it
    group.setMarkedRow(7); // outside: no marker
    // One signal per call: row 2, row 2 again, then 7, which lies outside the three rows.
    QCOMPARE(moved.size(), 3);
    // An out-of-range row is reported as -1, meaning there is no marker.
    QCOMPARE(moved.at(2).at(0).toInt(), -1);
    group.setMarkedRow(1);
    // Each cell is checked, so MarkedRole is true only at row 1 in the Marker column and false in
    // every other cell.
    for (int r = 0; r < group.size(); ++r)
        for (int c = 0; c < ActionGroup::ColumnCount; ++c)
            QCOMPARE(group.index(r, c).data(ActionGroup::MarkedRole).toBool(),
                     r == 1 && c == ActionGroup::Marker);
    QVERIFY(group.index(1, ActionGroup::Marker).data().isNull()); // a picture, never a text
    // A marked index of 3 lies past the single new row, so reset leaves no marker.
    group.reset({rowAt(4)}, 3);
    QCOMPARE(group.markedRow(), -1);
}

// Rows x 0 to 3 with row 2 marked; markedAfter is where that row, x 2, must then be. Inserting at
// 2 puts the new row in front of it, moving it to 3, while inserting at 3 lands behind it.
void TestActionGroup::marker_acrossInsertAndRemove_data() {
    QTest::addColumn<bool>("insert"); // else remove
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("markedAfter");
    // Four rows (x 0 to 3), the third marked.
    QTest::newRow("insert before it") << true << 0 << 3;
    QTest::newRow("insert at it") << true << 2 << 3;
    QTest::newRow("insert after it") << true << 3 << 2;
    QTest::newRow("append") << true << 4 << 2;
    QTest::newRow("remove the row just before it") << false << 1 << 1;
    QTest::newRow("remove it") << false << 2 << -1;
    QTest::newRow("remove after it") << false << 3 << 2;
}

// The marker belongs to its row: it moves with it, and goes when its row goes.
void TestActionGroup::marker_acrossInsertAndRemove() {
    QFETCH(bool, insert);
    QFETCH(int, at);
    QFETCH(int, markedAfter);
    ActionGroup group;
    for (int x = 0; x < 4; ++x)
        group.append(rowAt(x));
    group.setMarkedRow(2);
    if (insert)
        group.insert(at, rowAt(9));
    else
        group.remove(at);
    QCOMPARE(group.markedRow(), markedAfter);
    // The marked index must still point at the row with x 2, not merely at a number.
    if (markedAfter >= 0) QCOMPARE(group.at(markedAfter).action.xValue, 2);
    // Only the marked row's Marker cell may carry MarkedRole after the change.
    for (int r = 0; r < group.size(); ++r)
        QCOMPARE(group.index(r, ActionGroup::Marker).data(ActionGroup::MarkedRole).toBool(),
                 r == markedAfter);
}

// make takes an optional time text. "0500" differs from the number 500, so it is kept and shown.
// "700" reads back as 700, so no text is kept.
void TestActionGroup::cells_showEveryColumnAndTheTimeAsTyped() {
    ActionGroup group;
    group.append(ActionGroup::make({500, 12, -160, 210, -45, 1}, QStringLiteral("0500")));
    group.append(ActionGroup::make({700, 1, 2, 3, 4, 0}, QStringLiteral("700")));
    QCOMPARE(shownRow(group, 0), QStringList({"1", "0500", "12", "-160", "210", "-45", "1"}));
    QCOMPARE(shownRow(group, 1), QStringList({"2", "700", "1", "2", "3", "4", "0"}));
    QVERIFY(group.at(1).timeText.isEmpty()); // the plain number keeps no text of its own
    // Eight columns: the Marker plus the seven shown by shownRow.
    QCOMPARE(group.columnCount(), 8);
    // Header texts are given in column order, blank for the Marker.
    group.setHeaderTexts({QString(), "Index", "Time", "X", "Y", "Z", "Angle", "Suction"});
    QCOMPARE(group.headerData(ActionGroup::Angle, Qt::Horizontal).toString(),
             QStringLiteral("Angle"));
    // The cells ask the view to centre their text.
    QCOMPARE(group.index(0, ActionGroup::X).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
}

// The marked row's Marker cell is enabled but not selectable, unlike the same cell in the unmarked
// row. Index is read-only, and Time through Suction are editable.
void TestActionGroup::flags_followTheColumn() {
    ActionGroup group;
    group.append(rowAt(1));
    group.append(rowAt(2));
    group.setMarkedRow(0);
    QCOMPARE(group.flags(group.index(0, ActionGroup::Marker)), Qt::ItemIsEnabled);
    QCOMPARE(group.flags(group.index(1, ActionGroup::Marker)),
             Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QCOMPARE(group.flags(group.index(1, ActionGroup::Index)), Qt::ItemIsEnabled);
    for (int c = ActionGroup::Time; c < ActionGroup::ColumnCount; ++c)
        QVERIFY(group.flags(group.index(1, c)) & Qt::ItemIsEditable);
}

// Each row edits the single rowAt(1) row. refusal is what check and setData must report, and shown
// is the cell text afterwards. Refused edits leave the rowAt defaults. Limits borne out here: Time
// takes unsigned digits within int, so "99999999999" and "+5" are refused; X takes trimmed whole
// numbers; Angle runs from -90 to 90 inclusive; Suction takes 0 or 1 only; Index refuses every
// edit.
void TestActionGroup::setData_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ActionGroup::Refusal>("refusal");
    QTest::addColumn<QString>("shown");
    using R = ActionGroup::Refusal;
    QTest::newRow("time") << int(ActionGroup::Time) << "2500" << R::None << "2500";
    QTest::newRow("time with a leading zero")
        << int(ActionGroup::Time) << "0700" << R::None << "0700";
    QTest::newRow("negative time") << int(ActionGroup::Time) << "-5" << R::Time << "1000";
    QTest::newRow("time with a sign") << int(ActionGroup::Time) << "+5" << R::Time << "1000";
    QTest::newRow("empty time") << int(ActionGroup::Time) << "" << R::Time << "1000";
    QTest::newRow("time past int") << int(ActionGroup::Time) << "99999999999" << R::Time << "1000";
    QTest::newRow("x negative") << int(ActionGroup::X) << " -7 " << R::None << "-7";
    QTest::newRow("x not a number") << int(ActionGroup::X) << "abc" << R::NotWholeNumber << "1";
    QTest::newRow("z sign alone") << int(ActionGroup::Z) << "-" << R::NotWholeNumber << "210";
    QTest::newRow("time 0 ms") << int(ActionGroup::Time) << "0" << R::None << "0";
    QTest::newRow("angle at the lower bound")
        << int(ActionGroup::Angle) << "-90" << R::None << "-90";
    QTest::newRow("angle at the upper bound") << int(ActionGroup::Angle) << "90" << R::None << "90";
    QTest::newRow("angle -91") << int(ActionGroup::Angle) << "-91" << R::Angle << "0";
    QTest::newRow("angle 91") << int(ActionGroup::Angle) << "91" << R::Angle << "0";
    QTest::newRow("angle 500") << int(ActionGroup::Angle) << "500" << R::Angle << "0";
    QTest::newRow("suction off") << int(ActionGroup::Suction) << "0" << R::None << "0";
    QTest::newRow("suction on") << int(ActionGroup::Suction) << "1" << R::None << "1";
    QTest::newRow("suction -1") << int(ActionGroup::Suction) << "-1" << R::Suction << "0";
    QTest::newRow("suction 2") << int(ActionGroup::Suction) << "2" << R::Suction << "0";
    QTest::newRow("suction 7") << int(ActionGroup::Suction) << "7" << R::Suction << "0";
    QTest::newRow("index") << int(ActionGroup::Index) << "5" << R::NotEditable << "1";
}

// The static check and setData must give the same verdict. setData returns true and emits
// dataChanged only when the verdict is None.
void TestActionGroup::setData() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(ActionGroup::Refusal, refusal);
    QFETCH(QString, shown);
    ActionGroup group;
    group.append(rowAt(1));
    QCOMPARE(ActionGroup::check(column, text), refusal);
    QSignalSpy changed(&group, &QAbstractItemModel::dataChanged);
    QCOMPARE(group.setData(group.index(0, column), text), refusal == ActionGroup::Refusal::None);
    QCOMPARE(changed.isEmpty(), refusal != ActionGroup::Refusal::None);
    QCOMPARE(group.index(0, column).data().toString(), shown);
}

// totalChanged carries the sum of all durations as a 64-bit value: 5000 + 1000 = 6000. Setting row
// 1 to 2000 gives 7000, removing row 0 leaves 2000, and an empty reset gives 0.
void TestActionGroup::total_followsEveryChangeOfATime() {
    ActionGroup group;
    QSignalSpy total(&group, &ActionGroup::totalChanged);
    group.append(rowAt(1, 5000));
    group.append(rowAt(2, 1000));
    QCOMPARE(total.last().at(0).toLongLong(), 6000);
    QVERIFY(group.setData(group.index(1, ActionGroup::Time), QStringLiteral("2000")));
    QCOMPARE(total.last().at(0).toLongLong(), 7000);
    group.remove(0);
    QCOMPARE(total.last().at(0).toLongLong(), 2000);
    group.reset({}, -1);
    QCOMPARE(total.last().at(0).toLongLong(), 0);
    QCOMPARE(group.totalMs(), 0);
}

// texts turns a row into an ActionFile::Row of strings, keeping the typed time text, with the
// angle in its nozzle field. fromTexts reverses this and sets whole when every field parsed.
void TestActionGroup::texts_roundTrip() {
    const ActionRow row = ActionGroup::make({300, -1, 2, 3, 45, 1}, QStringLiteral("0300"));
    const ActionFile::Row texts = ActionGroup::texts(row);
    QCOMPARE(texts.duration, QStringLiteral("0300"));
    QCOMPARE(texts.nozzle, QStringLiteral("45"));
    bool whole = false;
    QCOMPARE(ActionGroup::fromTexts(texts, &whole), row);
    QVERIFY(whole);
    // A file's values are taken as they are, even where a cell edit would refuse them.
    const ActionRow wide = ActionGroup::fromTexts({"-5", "0", "0", "0", "500", "7"});
    QCOMPARE(wide.action, ActionInfo({-5, 0, 0, 0, 500, 7}));
    // An unfinished cell of an older recovery file: the field's default, the rest kept.
    const ActionRow unfinished = ActionGroup::fromTexts({"-", "4", "", "6", "0", "1"}, &whole);
    QVERIFY(!whole);
    QCOMPARE(unfinished.action, ActionInfo({1000, 4, 0, 6, 0, 1}));
    QCOMPARE(ActionGroup::cellText(unfinished, ActionGroup::Time), QStringLiteral("1000"));
}

// Runs on a QCoreApplication with no GUI. The .moc include below supplies the meta-object code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestActionGroup)
#include "tst_action_group.moc"
