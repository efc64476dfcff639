// Opening, appending and saving action files from the window, and what a bad file or a
// failed save leaves behind: nothing changed.
#include "Controls.h"
#include "WindowHarness.h"

#include "NumberEdit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registers ActionInfo as a metatype, so that QList<ActionInfo> can serve as a QTest data column
// and be read with QFETCH.
Q_DECLARE_METATYPE(ActionInfo)

namespace {
// A failed QVERIFY here only returns from this helper. QTest records the failure, but the calling
// test goes on without the file.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Three actions of 100, 200 and 300 ms, 600 ms in all. The third has a negative X and nozzle. The
// text ends in "]}", which the "second action bad" case cuts off to append another action.
const QByteArray kThreeActions =
    "{\"Actions\":[{\"Duration\":100,\"Values\":{\"x\":1,\"y\":2,\"z\":3,\"nozzle\":4,\"suck\":0}},"
    "{\"Duration\":200,\"Values\":{\"x\":5,\"y\":6,\"z\":7,\"nozzle\":8,\"suck\":1}},"
    "{\"Duration\":300,\"Values\":{\"x\":-9,\"y\":10,\"z\":11,\"nozzle\":-12,\"suck\":0}}]}";
} // namespace

// One temporary directory serves every test in the class. Tests write fixed file names into it,
// and opening for writing replaces any file left by an earlier test.
class TestActionFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init() { h = std::make_unique<WindowHarness>(); }
    void cleanup() { h.reset(); }

    void saveThenOpen_givesSameTable_data();
    void saveThenOpen_givesSameTable();
    void append_numbersOnAndMarksFirstRow();
    void openEmptyActions_isRefused();
    void openWindowsFile_readsCrLf();
    void badFile_changesNothing_data();
    void badFile_changesNothing();
    void failedSave_keepsOldFileAndUnsavedState();
    void saveWithoutRows_isRefused();
    void saveWithoutSuffix_addsRob();
    void saveDialog_getsRobSuffix();
    void clickMarkerCell_ofFileRow_movesArm_data();
    void clickMarkerCell_ofFileRow_movesArm();

private:
    void addRows(const QList<ActionInfo> &rows);
    std::unique_ptr<WindowHarness> h;
    QTemporaryDir m_dir;
};

// Each action goes through the window as a user would enter it: working position, nozzle and
// suction, duration text, then add. Only suck == 1 turns suction on.
void TestActionFiles::addRows(const QList<ActionInfo> &rows) {
    MainWindow &w = *h->window;
    for (const ActionInfo &a : rows) {
        w.arm().motion().setWorking({a.xValue, a.yValue, a.zValue});
        setNozzle(w, a.nozzleValue, a.suck == 1);
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(a.duration));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

void TestActionFiles::saveThenOpen_givesSameTable_data() {
    QTest::addColumn<QList<ActionInfo>>("rows");
    // Fields in order: duration, X, Y, Z, nozzle, suck, the same order that ActionFile::write lays
    // out as table cells below.
    QTest::newRow("one at the start values") << QList<ActionInfo>{{1000, 0, -160, 210, 0, 0}};
    QTest::newRow("negative numbers")
        << QList<ActionInfo>{{30, -300, -5, 0, -90, 1}, {30000, 150, 120, 300, 90, 0}};
    QList<ActionInfo> longGroup;
    // Row i has duration 100+i, X i, Y -i, Z i, nozzle i%181-90 (from -90 to 90) and suction on
    // for odd i. For example, row 181 gives nozzle -90 and suction on.
    for (int i = 0; i < 300; ++i)
        longGroup.append({100 + i, i, -i, i % 300, i % 181 - 90, i % 2});
    QTest::newRow("long group") << longGroup;
}

void TestActionFiles::saveThenOpen_givesSameTable() {
    QFETCH(QList<ActionInfo>, rows);
    MainWindow &w = *h->window;
    addRows(rows);
    const QStringList before = TableText::cells(w.group());
    const QString total = control<QLabel>(w, "totalTimeLabel")->text();

    // The harness dialogs return this path instead of asking anyone.
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("group.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(h->noticeShows(h->text("save_file_success")));
    QVERIFY(!w.document().unsaved());
    QCOMPARE(control<QLabel>(w, "filePathLabel")->text(),
             h->dialogs.savePath); // the table is in that file now

    // The table is emptied directly rather than through the window, so the open below has to
    // rebuild every cell and the total from the file alone.
    w.group().reset({}, -1);
    h->dialogs.openPath = h->dialogs.savePath;
    control<ImagButton>(w, "openFileBtn")->click();
    QCOMPARE(TableText::cells(w.group()), before);
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), total);
    QCOMPARE(w.group().size(), rows.size());
    QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), h->dialogs.openPath);
    QVERIFY(h->noticeShows(h->text("open_file")));
}

void TestActionFiles::append_numbersOnAndMarksFirstRow() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}, {1000, 8, -160, 210, 0, 0}});
    w.group().setPath(QStringLiteral("before.rob"));
    const QString path = m_dir.filePath(QStringLiteral("three.rob"));
    writeFile(path, kThreeActions);
    h->dialogs.openPath = path;
    control<ImagButton>(w, "integFileBtn")->click();
    // Appending keeps the two rows and adds the file's three, numbered on from 3.
    QCOMPARE(w.group().size(), 5);
    QCOMPARE(TableText::column(w.group(), ActionGroup::Index),
             QStringList({"1", "2", "3", "4", "5"}));
    // Row 4 is the file's third action, the one with X -9.
    QCOMPARE(TableText::column(w.group(), ActionGroup::X).at(4), QStringLiteral("-9"));
    QCOMPARE(TableText::markedRows(w.group()), QList<int>{0});
    // 1000 + 1000 + 100 + 200 + 300 ms = 2600 ms, shown as "2.600s".
    QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("2.600s"));
    QVERIFY(h->noticeShows(h->text("integrate_file")));
    // The combined table is in neither file; undone, it is back in the one it was in.
    QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), QString());
    // One undo takes back the whole append, the path label included.
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), QStringLiteral("before.rob"));
}

// A group file with no actions is refused: the table, its file and its unsaved state stay.
void TestActionFiles::openEmptyActions_isRefused() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    w.group().setPath(QStringLiteral("before.rob"));
    const QString path = m_dir.filePath(QStringLiteral("empty.rob"));
    writeFile(path, "{\"Actions\": []}");
    h->dialogs.openPath = path;
    // The table has unsaved rows, so the unsaved-changes question would come first. Answering
    // Discard lets each open go on, and the refusal then comes from the empty action list.
    h->dialogs.unsavedAnswer = Dialogs::UnsavedAnswer::Discard;
    for (const char *open : {"openFileBtn", "integFileBtn"}) {
        // Clearing the notice means each button's own notice is checked, not the one left by the
        // other button.
        w.notice().tipLabel->clear();
        control<ImagButton>(w, open)->click();
        QCOMPARE(w.group().size(), 1);
        QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), QStringLiteral("before.rob"));
        QVERIFY(w.document().unsaved());
        QVERIFY(h->noticeShows(h->text("open_file_empty")));
    }
}

void TestActionFiles::openWindowsFile_readsCrLf() {
    MainWindow &w = *h->window;
    const QString path = m_dir.filePath(QStringLiteral("windows.rob"));
    // Written with CR LF line ends, the one-action file opens into the cells row number 1, then
    // duration, X, Y, Z, nozzle and suction.
    QByteArray text = ActionFile::write({{500, 1, 2, 3, 4, 1}}, "\r\n");
    writeFile(path, text);
    h->dialogs.openPath = path;
    control<ImagButton>(w, "openFileBtn")->click();
    QCOMPARE(TableText::cells(w.group()), QStringList({"1", "500", "1", "2", "3", "4", "1"}));
}

void TestActionFiles::badFile_changesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("detail"); // a part of the reason the notice must give
    QTest::newRow("not json") << QByteArray("{\"Actions\": [\n{oops}") << "line 2";
    QTest::newRow("no actions") << QByteArray("{\"Groups\": []}") << "Actions";
    QTest::newRow("no values") << QByteArray("{\"Actions\":[{\"Duration\":5}]}") << "Values";
    // Every value but suck is given.
    QTest::newRow("missing member")
        << QByteArray(
               "{\"Actions\":[{\"Duration\":5,\"Values\":{\"x\":1,\"y\":2,\"z\":3,\"nozzle\":4}}]}")
        << "suck";
    // A duration of 5.5 is not a whole number.
    QTest::newRow("fraction")
        << QByteArray("{\"Actions\":[{\"Duration\":5.5,\"Values\":{\"x\":1,\"y\":2,\"z\":3,"
                      "\"nozzle\":4,\"suck\":0}}]}")
        << "Duration";
    // The original three actions are kept and a fourth is appended whose Duration is a string, so
    // the notice must name action 4.
    QTest::newRow("second action bad")
        << (kThreeActions.left(kThreeActions.size() - 2) + ",{\"Duration\":\"x\"}]}") << "4";
}

void TestActionFiles::badFile_changesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    MainWindow &w = *h->window;
    addRows({{1000, 3, -160, 210, 0, 0}, {800, 4, -150, 200, 10, 1}});
    w.group().setPath(QStringLiteral("before.rob"));
    const QStringList before = TableText::cells(w.group());
    // The total comes from 1000 + 800 ms. It must be unchanged after each refused open.
    const QString total = control<QLabel>(w, "totalTimeLabel")->text();
    const QString path = m_dir.filePath(QStringLiteral("bad.rob"));
    writeFile(path, content);
    h->dialogs.openPath = path;

    // Open and append must both refuse the same file, and each leaves the cells, total, path and
    // unsaved state as they were.
    for (const char *open : {"openFileBtn", "integFileBtn"}) {
        control<ImagButton>(w, open)->click();
        QCOMPARE(TableText::cells(w.group()), before);
        QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), total);
        QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), QStringLiteral("before.rob"));
        QVERIFY(w.document().unsaved());
        QVERIFY(w.notice().isShow);
        const QString notice = w.notice().tipLabel->text();
        QVERIFY2(notice.contains(detail), qPrintable(notice));
    }
}

void TestActionFiles::failedSave_keepsOldFileAndUnsavedState() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    // The folder does not exist, so the write fails.
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("missing-folder/group.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(w.document().unsaved());
    QVERIFY(w.notice().isShow);
    QVERIFY(w.notice().tipLabel->text() != h->text("save_file_success"));
    // A failed save leaves no partial file behind.
    QVERIFY(!QFile::exists(h->dialogs.savePath));
}

void TestActionFiles::saveWithoutRows_isRefused() {
    MainWindow &w = *h->window;
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("never.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    // With no rows, save stops at one information dialog. No file dialog is opened, since no
    // captions were recorded, and no file is written.
    QCOMPARE(h->dialogs.informations.size(), 1);
    QCOMPARE(h->dialogs.informations.at(0).title, h->text("save_file"));
    QCOMPARE(h->dialogs.informations.at(0).text, h->text("add_action_first"));
    QVERIFY(h->dialogs.fileCaptions.isEmpty());
    QVERIFY(!QFile::exists(h->dialogs.savePath));
}

void TestActionFiles::saveWithoutSuffix_addsRob() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("named"));
    control<ImagButton>(w, "saveFileBtn")->click();
    // The typed name has no suffix, and the file is written with ".rob" added.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("named.rob"))));
}

// The dialog's question before replacing a file must see the name that is really written:
// "group1" typed over an existing group1.rob is that file.
void TestActionFiles::saveDialog_getsRobSuffix() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("group1.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    // Exactly one suffix is handed to the save dialog, and it is "rob".
    QCOMPARE(h->dialogs.saveSuffixes, QStringList{QStringLiteral("rob")});
}

void TestActionFiles::clickMarkerCell_ofFileRow_movesArm_data() {
    QTest::addColumn<bool>("append");
    QTest::newRow("opened") << false;
    QTest::newRow("appended") << true;
}

void TestActionFiles::clickMarkerCell_ofFileRow_movesArm() {
    QFETCH(bool, append);
    MainWindow &w = *h->window;
    // This row comes first. Opening replaces it, so the file's second action is row 1. Appending
    // keeps it, so the same action is row 2.
    addRows({{1000, 50, -160, 210, 0, 0}});
    const QString path = m_dir.filePath(QStringLiteral("three.rob"));
    writeFile(path, kThreeActions);
    h->dialogs.openPath = path;
    append ? control<ImagButton>(w, "integFileBtn")->click()
           : control<ImagButton>(w, "openFileBtn")->click();
    // The window must be shown and exposed so that visualRect gives real geometry and the mouse
    // click lands on the cell.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The file's second action: x 5, y 6, z 7, nozzle 8, suction on.
    const int row = append ? 2 : 1;
    // Column 0 is the marker cell of the row.
    const QRect cell =
        control<QTableView>(w, "actionList")
            ->visualRect(control<QTableView>(w, "actionList")->model()->index(row, 0));
    h->printed.clear();
    QTest::mouseClick(control<QTableView>(w, "actionList")->viewport(), Qt::LeftButton, {},
                      cell.center());
    QCOMPARE(TableText::markedRows(w.group()), QList<int>{row});
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:5mm"));
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:7mm"));
    // The click prints the row's nozzle angle, then turns suction on, as suction is 1 in that
    // action.
    QCOMPARE(h->printed.statements(), QStringList({"nozzle.set_angle(8,1000)", "nozzle.on()"}));
}

QTEST_MAIN(TestActionFiles)
#include "tst_action_files.moc"
