// Building the action table: add, insert, update, delete, row clicks and their refusals.
#include "WindowHarness.h"

#include "NumberEdit.h"

#include <QSlider>
#include <QTableWidget>
#include <QtTest>

namespace {
QStringList column(const QTableWidget *table, int c) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts.append(table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

// The rows that show the current-row marker.
QList<int> markedRows(const QTableWidget *table) {
    QList<int> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && !table->item(r, 0)->icon().isNull()) rows.append(r);
    return rows;
}

// Adds a row at x with the given duration text.
void addRowAt(MainWindow &w, int x, const QString &duration = QStringLiteral("1000")) {
    w.arm().setWorking({x, w.arm().working().y, w.arm().working().z});
    w.actionTimeEdit->setText(duration);
    w.addAction();
}
} // namespace

class TestActionEditing : public QObject {
    Q_OBJECT
private slots:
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
    void delete_withoutCurrentRow_removesNothing();
    void onlineRun_ignoresAllButAdd();
    void clickValueCell_onlyMovesMarker();
    void clickMarkerCell_movesArmToRow();
    void readOut_refusesCellThatIsNoNumber();

private:
    std::unique_ptr<WindowHarness> h;
};

void TestActionEditing::add_appendsCurrentStateAndMarksIt() {
    MainWindow &w = *h->window;
    w.nozzleValue = 30;
    w.suck = 1;
    addRowAt(w, 5);
    addRowAt(w, 6, QStringLiteral("1500"));
    QCOMPARE(w.actionList->rowCount(), 2);
    QCOMPARE(column(w.actionList, 1), QStringList({"1", "2"}));
    QCOMPARE(column(w.actionList, 3), QStringList({"5", "6"}));
    QCOMPARE(column(w.actionList, 6), QStringList({"30", "30"}));
    QCOMPARE(column(w.actionList, 7), QStringList({"1", "1"}));
    QCOMPARE(markedRows(w.actionList), QList<int>{1});
    QCOMPARE(w.actionList->currentRow(), 1);
    QCOMPARE(w.actionsInfo.size(), 2);
    QCOMPARE(w.totalTimeLabel->text(), QStringLiteral("2.500s"));
    QVERIFY(w.needSave.load());
}

void TestActionEditing::add_keepsTypedDurationText() {
    MainWindow &w = *h->window;
    addRowAt(w, 0, QStringLiteral("0500"));
    QCOMPARE(w.actionList->item(0, 2)->text(), QStringLiteral("0500"));
    QCOMPARE(w.actionsInfo.at(0).duration, 500);
    QCOMPARE(w.generateActionsJson()->at(0).duration, 500);
}

void TestActionEditing::add_withoutDuration_isRefused() {
    MainWindow &w = *h->window;
    addRowAt(w, 0, QString());
    QCOMPARE(w.actionList->rowCount(), 0);
    QVERIFY(h->noticeShows(h->text("duration_invalid")));
    QVERIFY(!w.needSave.load());
}

void TestActionEditing::insert_withoutCurrentRow_goesToTop() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    w.actionList->setCurrentCell(-1, -1);
    w.arm().setWorking({9, w.arm().working().y, w.arm().working().z});
    w.insertAction();
    QCOMPARE(column(w.actionList, 3), QStringList({"9", "1", "2"}));
    QCOMPARE(column(w.actionList, 1), QStringList({"1", "2", "3"}));
    QCOMPARE(markedRows(w.actionList), QList<int>{0});
    QCOMPARE(w.actionsInfo.at(0).xValue, 9);

    w.actionList->setCurrentCell(2, 3);
    w.arm().setWorking({7, w.arm().working().y, w.arm().working().z});
    w.insertAction();
    QCOMPARE(column(w.actionList, 3), QStringList({"9", "1", "7", "2"}));
    QCOMPARE(column(w.actionList, 1), QStringList({"1", "2", "3", "4"}));
}

void TestActionEditing::update_rewritesCurrentRowOnly() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    w.actionList->setCurrentCell(0, 3);
    w.arm().setWorking({42, w.arm().working().y, w.arm().working().z});
    w.actionTimeEdit->setText(QStringLiteral("3000"));
    w.updateAction();
    QCOMPARE(w.actionList->rowCount(), 2);
    QCOMPARE(column(w.actionList, 3), QStringList({"42", "2"}));
    QCOMPARE(column(w.actionList, 1), QStringList({"1", "2"}));
    QCOMPARE(w.totalTimeLabel->text(), QStringLiteral("4.000s"));
}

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
    w.actionList->setCurrentCell(current, 3);
    w.needSave = false;
    w.deleteAction();
    QCOMPARE(w.actionList->rowCount(), rows - 1);
    QCOMPARE(w.actionsInfo.size(), rows - 1);
    QCOMPARE(markedRows(w.actionList), marked);
    QCOMPARE(w.totalTimeLabel->text(), total);
    QVERIFY(w.needSave.load());
    for (int r = 0; r < w.actionList->rowCount(); ++r)
        QCOMPARE(w.actionList->item(r, 1)->text(), QString::number(r + 1));
}

void TestActionEditing::delete_withoutCurrentRow_removesNothing() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    w.actionList->setCurrentCell(-1, -1);
    w.needSave = false;
    w.deleteAction();
    QCOMPARE(w.actionList->rowCount(), 2);
    QCOMPARE(markedRows(w.actionList), QList<int>{});
    QVERIFY(w.needSave.load());
}

void TestActionEditing::onlineRun_ignoresAllButAdd() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    w.actionList->setCurrentCell(0, 3);
    w.arm().startOnlineRun({});
    w.arm().setWorking({50, w.arm().working().y, w.arm().working().z});
    w.insertAction();
    w.updateAction();
    w.deleteAction();
    QCOMPARE(column(w.actionList, 3), QStringList({"1"}));
    w.addAction();
    QCOMPARE(column(w.actionList, 3), QStringList({"1", "50"}));
    w.arm().endOnlineRun();
}

void TestActionEditing::clickValueCell_onlyMovesMarker() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    h->printed.clear();
    w.actionList->setCurrentCell(0, 4);
    w.actionSelect(w.actionList->item(0, 4));
    QCOMPARE(markedRows(w.actionList), QList<int>{0});
    QCOMPARE(w.arm().queuedTasks() + h->printed.statements().size(), 0);
    QCOMPARE(w.xValueLabel->text(), QStringLiteral("X:0mm"));
}

void TestActionEditing::clickMarkerCell_movesArmToRow() {
    MainWindow &w = *h->window;
    w.arm().setWorking({w.arm().working().x, -200, w.arm().working().z});
    w.nozzleValue = 0;
    addRowAt(w, 120, QStringLiteral("700"));
    w.actionList->item(0, 6)->setText(QStringLiteral("45"));
    w.actionList->item(0, 7)->setText(QStringLiteral("1"));
    addRowAt(w, 2);
    h->printed.clear();
    w.actionList->setCurrentCell(0, 0);
    w.actionSelect(w.actionList->item(0, 0));
    QCOMPARE(w.xValueLabel->text(), QStringLiteral("X:120mm"));
    QCOMPARE(w.yValueLabel->text(), QStringLiteral("Y:-200mm"));
    QCOMPARE(markedRows(w.actionList), QList<int>{0});
    QCOMPARE(w.nozzleSlider->value(), 45);
    QCOMPARE(w.suck, 1);
    // With the port closed the statements are printed but not sent.
    QCOMPARE(h->printed.statements(), QStringList({"nozzle.set_angle(45,1000)", "nozzle.on()"}));
}

void TestActionEditing::readOut_refusesCellThatIsNoNumber() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    w.actionList->item(1, 4)->setText(QStringLiteral("abc"));
    QVERIFY(!w.generateActionsJson());
    QVERIFY(h->noticeShows(LanguageTool::fill(h->text("cell_invalid"), QStringLiteral("2"))));
    w.actionList->item(1, 4)->setText(QStringLiteral(" -7 "));
    QCOMPARE(w.generateActionsJson()->at(1).yValue, -7);
}

QTEST_MAIN(TestActionEditing)
#include "tst_action_editing.moc"
