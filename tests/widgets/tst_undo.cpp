// Undo and redo of the action group: every kind of change goes back and forth with its cells,
// records, numbering, total, marker and file path; the saved state and the reminder follow the
// stack; the keys and the context menu.
#include "Controls.h"
#include "WindowHarness.h"

#include "NumberEdit.h"
#include "UndoCommands.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {
// Everything an edit can change, one line per row and the totals after, so a difference shows
// where it is: marker, index and the six cells.
QStringList describe(const MainWindow &w) {
    // A QStringList comparison reports the first element that differs, so a failure names the row,
    // the total or the path that changed.
    return TableText::rows(w.group()) +
           QStringList{QStringLiteral("total: ") + control<QLabel>(w, "totalTimeLabel")->text(),
                       QStringLiteral("path: ") + control<QLabel>(w, "filePathLabel")->text()};
}

// Only X changes between calls, with y and z kept, so each added row is told apart by its X and
// its duration.
void addRowAt(MainWindow &w, int x, int duration = 1000) {
    w.arm().motion().setWorking({x, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
    control<ImagButton>(w, "addActionBtn")->click();
}

enum class Edit { Add, Insert, Update, Delete, EditCell, Open, Append, ReadBack };
} // namespace

Q_DECLARE_METATYPE(Edit)

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init();
    // Together with init, this gives every test and every data row a fresh window.
    void cleanup() { h.reset(); }

    void edit_undoneAndRedone_data();
    void edit_undoneAndRedone();
    void cellEdit_totalFollowsThroughUndoAndRedo();
    void undoToSavedOrOpened_clearsUnsaved();
    void undoRedo_refusedDuringOnlineRun();
    void recordings_undoneOneAtATime();
    void keys_undoAndRedo_data();
    void keys_undoAndRedo();
    void contextMenu_namesWhatItUndoes_data();
    void contextMenu_namesWhatItUndoes();

private:
    void apply(Edit edit);
    std::unique_ptr<WindowHarness> h;
    QTemporaryDir m_dir;
    QString m_file;
};

void TestUndo::init() {
    h = std::make_unique<WindowHarness>();
    m_file = m_dir.filePath(QStringLiteral("two.rob"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two actions used by Open, Append and the undo-to-opened check, different from anything
    // addRowAt makes.
    file.write(ActionFile::write({{300, 7, -170, 90, 45, 1}, {400, -8, -180, 80, -30, 0}}));
}

void TestUndo::apply(Edit edit) {
    MainWindow &w = *h->window;
    // X 77 and time "0250" appear in no existing row, so every edit changes describe().
    w.arm().motion().setWorking({77, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")
        ->setText(QStringLiteral("0250")); // kept as typed in the cell
    switch (edit) {
    case Edit::Add:
        control<ImagButton>(w, "addActionBtn")->click();
        break;
    case Edit::Insert:
        control<ImagButton>(w, "insertActionBtn")->click();
        break;
    case Edit::Update:
        control<ImagButton>(w, "updateActionBtn")->click();
        break;
    case Edit::Delete:
        control<ImagButton>(w, "deleteActionBtn")->click();
        break;
    case Edit::EditCell: {
        // Typed over in place, as a person does it: the editor opens, takes the text and is
        // closed with Enter.
        control<QTableView>(w, "actionList")->edit(w.group().index(1, ActionGroup::Time));
        auto *editor = control<QTableView>(w, "actionList")->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("4500"));
        QTest::keyClick(editor, Qt::Key_Return); // the view commits it from its event loop
        // The commit arrives from the view's event loop, so the check waits until it happens.
        QTRY_COMPARE(w.group().index(1, ActionGroup::Time).data().toString(),
                     QStringLiteral("4500"));
        break;
    }
    case Edit::Open:
    case Edit::Append:
        h->dialogs.openPath = m_file;
        edit == Edit::Open ? control<ImagButton>(w, "openFileBtn")->click()
                           : control<ImagButton>(w, "integFileBtn")->click();
        break;
    case Edit::ReadBack:
        emit w.arm().motion().positionRead({150, -100, 50});
        QCoreApplication::processEvents(); // the window takes it queued, from the arm's worker
        break;
    }
}

void TestUndo::edit_undoneAndRedone_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("add") << Edit::Add;
    QTest::newRow("insert") << Edit::Insert;
    QTest::newRow("update") << Edit::Update;
    QTest::newRow("delete") << Edit::Delete;
    QTest::newRow("cell edited in place") << Edit::EditCell;
    QTest::newRow("open") << Edit::Open;
    QTest::newRow("append") << Edit::Append;
    QTest::newRow("read-back") << Edit::ReadBack;
}

void TestUndo::edit_undoneAndRedone() {
    QFETCH(Edit, edit);
    MainWindow &w = *h->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A path of its own, so an Open that changes the path must have it restored by undo.
    w.group().setPath(QStringLiteral("earlier.rob"));
    addRowAt(w, 1, 1000);
    addRowAt(w, 2, 2000);
    addRowAt(w, 3, 3000);
    // A time as typed, which undo must bring back to the letter.
    w.group().setData(w.group().index(0, ActionGroup::Time), QStringLiteral("01111"));
    // The current cell and the marked row are where Insert, Update and Delete act, and undo must
    // bring them back as well.
    setCurrentCell(control<QTableView>(w, "actionList"), 1, 3);
    w.group().setMarkedRow(1);

    const QStringList before = describe(w);
    apply(edit);
    // A QVERIFY failure inside apply returns only from apply, so the test stops here.
    if (QTest::currentTestFailed()) return;
    const QStringList after = describe(w);
    QVERIFY(after != before);

    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(describe(w), before);
    control<QAction>(w, "redoAction")->trigger();
    QCOMPARE(describe(w), after);
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(describe(w), before);
    // The starting state already had unsaved changes, so undoing back to it stays unsaved.
    QVERIFY(w.document().unsaved());
}

void TestUndo::cellEdit_totalFollowsThroughUndoAndRedo() {
    MainWindow &w = *h->window;
    addRowAt(w, 1, 1000);
    addRowAt(w, 2, 1000);
    // 1000 + 1000 ms gives 2.000s. Changing row 0 to 5000 gives 5000 + 1000, which is 6.000s.
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("2.000s"));
    QVERIFY(typeInCell(w, 0, ActionGroup::Time, QStringLiteral("5000")));
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("6.000s"));
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("2.000s"));
    control<QAction>(w, "redoAction")->trigger();
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("6.000s"));
    QCOMPARE(w.group().actions().at(0).duration, 5000);
}

void TestUndo::undoToSavedOrOpened_clearsUnsaved() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("saved.rob"));
    // The saved state becomes a clean point on the stack, and the check below shows that undoing
    // back to it clears "unsaved".
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(!w.document().unsaved());

    addRowAt(w, 2);
    QVERIFY(w.document().unsaved());
    // The reminder is raised so the check can show that returning to the saved state hides it
    // again.
    emit w.document().saveReminder(true);
    control<QAction>(w, "undoAction")->trigger();
    QVERIFY(!w.document().unsaved());
    QVERIFY(control<QLabel>(w, "saveTipLabel")->isHidden());
    control<QAction>(w, "undoAction")->trigger(); // before the save: unsaved again
    QVERIFY(w.document().unsaved());
    control<QAction>(w, "redoAction")->trigger();
    QVERIFY(!w.document().unsaved());

    h->dialogs.openPath = m_file;
    // Opening a file is a clean point too, and undoing back to it clears "unsaved" in the same
    // way.
    control<ImagButton>(w, "openFileBtn")->click();
    QVERIFY(!w.document().unsaved());
    control<ImagButton>(w, "deleteActionBtn")->click();
    QVERIFY(w.document().unsaved());
    control<QAction>(w, "undoAction")->trigger();
    QVERIFY(!w.document().unsaved());
    control<QAction>(w, "undoAction")->trigger(); // before the open
    QVERIFY(w.document().unsaved());
}

// The rows of one recording are one step; the next recording is a step of its own, and undoing
// one takes its rows only.
void TestUndo::recordings_undoneOneAtATime() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    const QStringList typed = TableText::rows(w.group());
    QUndoStack &stack = w.document().undoStack();
    for (int x : {10, 11})
        stack.push(
            new RecordedRowsCommand(w.group(), ActionGroup::make({500, x, -160, 210, 0, 0}), 1));
    const QStringList firstRecording = TableText::rows(w.group());
    stack.push(
        new RecordedRowsCommand(w.group(), ActionGroup::make({500, 20, -160, 210, 0, 0}), 2));
    // One add and three recorded rows make 3 steps: the two pushes given 1 merge into one step,
    // and the push given 2 is its own.
    QCOMPARE(stack.count(), 3);
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(TableText::rows(w.group()), firstRecording);
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(TableText::rows(w.group()), typed);
}

void TestUndo::undoRedo_refusedDuringOnlineRun() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    control<QAction>(w, "undoAction")->trigger();
    const QStringList before = describe(w);
    // HeldOnlineRun keeps an online run going until end(); undo and redo must change nothing while
    // it lasts.
    HeldOnlineRun run(w);
    QVERIFY(run.started());
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(describe(w), before);
    control<QAction>(w, "redoAction")->trigger();
    QCOMPARE(describe(w), before);
    run.end();
    control<QAction>(w, "redoAction")->trigger();
    // After the run ends, the redo held back brings back the second row.
    QCOMPARE(w.group().size(), 2);
}

void TestUndo::keys_undoAndRedo_data() {
    QTest::addColumn<QKeySequence>("redoKey");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL + Qt::Key_Y);
}

void TestUndo::keys_undoAndRedo() {
    QFETCH(QKeySequence, redoKey);
    MainWindow &w = *h->window;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    addRowAt(w, 1);
    addRowAt(w, 2);
    // Keys are sent with the table focused, and the shortcuts must still act there.
    control<QTableView>(w, "actionList")->setFocus();
    QTest::keySequence(&w, QKeySequence(Qt::CTRL + Qt::Key_Z));
    QCOMPARE(w.group().size(), 1);
    QTest::keySequence(&w, redoKey);
    QCOMPARE(w.group().size(), 2);
}

void TestUndo::contextMenu_namesWhatItUndoes_data() {
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QString>("redoText");
    QTest::newRow("cn") << 0 << QStringLiteral("撤销删除动作") << QStringLiteral("重做添加动作");
    QTest::newRow("en") << 1 << QStringLiteral("Undo Delete Action")
                        << QStringLiteral("Redo Add Action");
}

void TestUndo::contextMenu_namesWhatItUndoes() {
    QFETCH(int, languageIndex);
    QFETCH(QString, undoText);
    QFETCH(QString, redoText);
    MainWindow &w = *h->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    addRowAt(w, 1);
    addRowAt(w, 2);
    // Add 1, add 2, undo, delete row 0, add 3, undo: the undo step left is the delete, and the
    // redo is the latest add.
    control<QAction>(w, "undoAction")->trigger(); // redo now offers the second add
    setCurrentCell(control<QTableView>(w, "actionList"), 0, 3);
    control<ImagButton>(w, "deleteActionBtn")->click(); // a new change: the redo is gone
    addRowAt(w, 3);
    control<QAction>(w, "undoAction")->trigger();
    // Named in the language shown when the menu opens, whatever it was at the change.
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(languageIndex);

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10));
    QApplication::sendEvent(control<QTableView>(w, "actionList")->viewport(), &event);
    QTRY_VERIFY(control<QMenu>(w, "tableMenu")->isVisible());
    const QList<QAction *> items = control<QMenu>(w, "tableMenu")->actions();
    // Exactly two items: undo, then redo, each named after its step.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), undoText);
    QCOMPARE(items.at(1)->text(), redoText);
    QVERIFY(items.at(0)->isEnabled());
    QVERIFY(items.at(1)->isEnabled());

    items.at(0)->trigger();
    // Undoing the delete brings that row back as the only row.
    QCOMPARE(w.group().size(), 1); // the deleted row is back
    // Hidden so that the open menu does not outlive the test.
    control<QMenu>(w, "tableMenu")->hide();
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
