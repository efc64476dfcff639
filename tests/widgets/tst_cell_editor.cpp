// Editing an action table cell in place: only what is or can become a whole number is typed.
#include "Controls.h"
#include "WindowHarness.h"

#include <QLineEdit>
#include <QtTest>

// There is no init: each run builds its own harness, so every data row starts from a fresh window.
class TestCellEditor : public QObject {
    Q_OBJECT
private slots:
    void typing_keepsOnlyWholeNumbers_data();
    void typing_keepsOnlyWholeNumbers();
};

void TestCellEditor::typing_keepsOnlyWholeNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits") << "1500"
                            << "1500";
    QTest::newRow("sign and blanks") << " -40 "
                                     << " -40 ";
    QTest::newRow("letters and points dropped") << "1a2.5x"
                                                << "125";
    // A blank is kept after a digit, but a digit after it would split the number, so the 2 is
    // dropped.
    QTest::newRow("blank between digits dropped") << "1 2"
                                                  << "1 ";
    QTest::newRow("second sign dropped") << "-+3"
                                         << "-3";
    QTest::newRow("ten digits within range") << "2147483647"
                                             << "2147483647";
    // 2147483647 is the largest int. The digit that would take it past that is dropped, and the
    // ten digits stay.
    QTest::newRow("a digit past the range dropped") << "21474836479"
                                                    << "2147483647";
}

void TestCellEditor::typing_keepsOnlyWholeNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    WindowHarness h;
    MainWindow &w = *h.window;
    // Adding straight away gives row 0, so there is a duration cell to edit.
    control<ImagButton>(w, "addActionBtn")->click();
    const QModelIndex duration = w.group().index(0, ActionGroup::Time);
    control<QTableView>(w, "actionList")->edit(duration);
    auto *editor =
        qobject_cast<QLineEdit *>(control<QTableView>(w, "actionList")->indexWidget(duration));
    QVERIFY(editor);
    // Removing the cell's current text means only what is typed below is checked.
    editor->clear();
    // Each character arrives as its own key event, so the editor judges every one as it is typed.
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), expected);
}

QTEST_MAIN(TestCellEditor)
#include "tst_cell_editor.moc"
