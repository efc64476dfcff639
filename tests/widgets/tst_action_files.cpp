// Opening, appending and saving action files from the window, and what a bad file or a
// failed save leaves behind: nothing changed.
#include "WindowHarness.h"

#include "NumberEdit.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ActionInfo)

namespace {
QStringList tableTexts(const QTableWidget *table) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 1; c < table->columnCount(); ++c)
            texts.append(table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QByteArray kThreeActions =
    "{\"Actions\":[{\"Duration\":100,\"Values\":{\"x\":1,\"y\":2,\"z\":3,\"nozzle\":4,\"suck\":0}},"
    "{\"Duration\":200,\"Values\":{\"x\":5,\"y\":6,\"z\":7,\"nozzle\":8,\"suck\":1}},"
    "{\"Duration\":300,\"Values\":{\"x\":-9,\"y\":10,\"z\":11,\"nozzle\":-12,\"suck\":0}}]}";
} // namespace

class TestActionFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init() { h = std::make_unique<WindowHarness>(); }
    void cleanup() { h.reset(); }

    void saveThenOpen_givesSameTable_data();
    void saveThenOpen_givesSameTable();
    void append_numbersOnAndMarksFirstRow();
    void openEmptyActions_keepsTableButClearsUnsaved();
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

void TestActionFiles::addRows(const QList<ActionInfo> &rows) {
    MainWindow &w = *h->window;
    for (const ActionInfo &a : rows) {
        w.arm().setWorking({a.xValue, a.yValue, a.zValue});
        w.nozzleValue = a.nozzleValue;
        w.suck = a.suck;
        w.actionTimeEdit->setText(QString::number(a.duration));
        w.addAction();
    }
}

void TestActionFiles::saveThenOpen_givesSameTable_data() {
    QTest::addColumn<QList<ActionInfo>>("rows");
    QTest::newRow("one at the start values") << QList<ActionInfo>{{1000, 0, -160, 210, 0, 0}};
    QTest::newRow("negative numbers")
        << QList<ActionInfo>{{30, -300, -5, 0, -90, 1}, {30000, 150, 120, 300, 90, 0}};
    QList<ActionInfo> longGroup;
    for (int i = 0; i < 300; ++i)
        longGroup.append({100 + i, i, -i, i % 300, i % 181 - 90, i % 2});
    QTest::newRow("long group") << longGroup;
}

void TestActionFiles::saveThenOpen_givesSameTable() {
    QFETCH(QList<ActionInfo>, rows);
    MainWindow &w = *h->window;
    addRows(rows);
    const QStringList before = tableTexts(w.actionList);
    const QString total = w.totalTimeLabel->text();

    h->dialogs.savePath = m_dir.filePath(QStringLiteral("group.rob"));
    w.saveFileClick();
    QVERIFY(h->noticeShows(h->text("save_file_success")));
    QVERIFY(!w.needSave.load());

    w.clearAction();
    w.actionsInfo.clear();
    h->dialogs.openPath = h->dialogs.savePath;
    w.openFileClick();
    QCOMPARE(tableTexts(w.actionList), before);
    QCOMPARE(w.totalTimeLabel->text(), total);
    QCOMPARE(w.actionsInfo.size(), rows.size());
    QCOMPARE(w.filePathLabel->text(), h->dialogs.openPath);
    QVERIFY(h->noticeShows(h->text("open_file")));
}

void TestActionFiles::append_numbersOnAndMarksFirstRow() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}, {1000, 8, -160, 210, 0, 0}});
    const QString path = m_dir.filePath(QStringLiteral("three.rob"));
    writeFile(path, kThreeActions);
    h->dialogs.openPath = path;
    w.integFileClick();
    QCOMPARE(w.actionList->rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        QCOMPARE(w.actionList->item(r, 1)->text(), QString::number(r + 1));
    QCOMPARE(w.actionList->item(4, 3)->text(), QStringLiteral("-9"));
    QVERIFY(!w.actionList->item(0, 0)->icon().isNull());
    QCOMPARE(w.totalTimeLabel->text(), QStringLiteral("2.600s"));
    QVERIFY(h->noticeShows(h->text("integrate_file")));
    QCOMPARE(w.filePathLabel->text(), path);
}

void TestActionFiles::openEmptyActions_keepsTableButClearsUnsaved() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    const QString path = m_dir.filePath(QStringLiteral("empty.rob"));
    writeFile(path, "{\"Actions\": []}");
    h->dialogs.openPath = path;
    w.openFileClick();
    QCOMPARE(w.actionList->rowCount(), 1);
    QVERIFY(!w.needSave.load());
    QVERIFY(h->noticeShows(h->text("open_file")));
}

void TestActionFiles::openWindowsFile_readsCrLf() {
    MainWindow &w = *h->window;
    const QString path = m_dir.filePath(QStringLiteral("windows.rob"));
    QByteArray text = ActionFile::write({{500, 1, 2, 3, 4, 1}}, "\r\n");
    writeFile(path, text);
    h->dialogs.openPath = path;
    w.openFileClick();
    QCOMPARE(tableTexts(w.actionList), QStringList({"1", "500", "1", "2", "3", "4", "1"}));
}

void TestActionFiles::badFile_changesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("detail"); // a part of the reason the notice must give
    QTest::newRow("not json") << QByteArray("{\"Actions\": [\n{oops}") << "line 2";
    QTest::newRow("no actions") << QByteArray("{\"Groups\": []}") << "Actions";
    QTest::newRow("no values") << QByteArray("{\"Actions\":[{\"Duration\":5}]}") << "Values";
    QTest::newRow("missing member")
        << QByteArray(
               "{\"Actions\":[{\"Duration\":5,\"Values\":{\"x\":1,\"y\":2,\"z\":3,\"nozzle\":4}}]}")
        << "suck";
    QTest::newRow("fraction")
        << QByteArray("{\"Actions\":[{\"Duration\":5.5,\"Values\":{\"x\":1,\"y\":2,\"z\":3,"
                      "\"nozzle\":4,\"suck\":0}}]}")
        << "Duration";
    QTest::newRow("second action bad")
        << (kThreeActions.left(kThreeActions.size() - 2) + ",{\"Duration\":\"x\"}]}") << "4";
}

void TestActionFiles::badFile_changesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    MainWindow &w = *h->window;
    addRows({{1000, 3, -160, 210, 0, 0}, {800, 4, -150, 200, 10, 1}});
    w.filePathLabel->setText(QStringLiteral("before.rob"));
    const QStringList before = tableTexts(w.actionList);
    const QString total = w.totalTimeLabel->text();
    const QString path = m_dir.filePath(QStringLiteral("bad.rob"));
    writeFile(path, content);
    h->dialogs.openPath = path;

    for (auto open : {&MainWindow::openFileClick, &MainWindow::integFileClick}) {
        (w.*open)();
        QCOMPARE(tableTexts(w.actionList), before);
        QCOMPARE(w.actionsInfo.size(), 2);
        QCOMPARE(w.totalTimeLabel->text(), total);
        QCOMPARE(w.filePathLabel->text(), QStringLiteral("before.rob"));
        QVERIFY(w.needSave.load());
        QVERIFY(w.toolTip->isShow);
        const QString notice = w.toolTip->tipLabel->text();
        QVERIFY2(notice.contains(detail), qPrintable(notice));
    }
}

void TestActionFiles::failedSave_keepsOldFileAndUnsavedState() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("missing-folder/group.rob"));
    w.saveFileClick();
    QVERIFY(w.needSave.load());
    QVERIFY(w.toolTip->isShow);
    QVERIFY(w.toolTip->tipLabel->text() != h->text("save_file_success"));
    QVERIFY(!QFile::exists(h->dialogs.savePath));
}

void TestActionFiles::saveWithoutRows_isRefused() {
    MainWindow &w = *h->window;
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("never.rob"));
    w.saveFileClick();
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
    w.saveFileClick();
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("named.rob"))));
}

// The dialog's question before replacing a file must see the name that is really written:
// "group1" typed over an existing group1.rob is that file.
void TestActionFiles::saveDialog_getsRobSuffix() {
    MainWindow &w = *h->window;
    addRows({{1000, 0, -160, 210, 0, 0}});
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("group1.rob"));
    w.saveFileClick();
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
    addRows({{1000, 50, -160, 210, 0, 0}});
    const QString path = m_dir.filePath(QStringLiteral("three.rob"));
    writeFile(path, kThreeActions);
    h->dialogs.openPath = path;
    append ? w.integFileClick() : w.openFileClick();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The file's second action: x 5, y 6, z 7, nozzle 8, suction on.
    const int row = append ? 2 : 1;
    const QRect cell = w.actionList->visualRect(w.actionList->model()->index(row, 0));
    h->printed.clear();
    QTest::mouseClick(w.actionList->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(w.actionList->item(row, 0));
    QVERIFY(!w.actionList->item(row, 0)->icon().isNull());
    QVERIFY(w.actionList->item(0, 0)->icon().isNull());
    QCOMPARE(w.xValueLabel->text(), QStringLiteral("X:5mm"));
    QCOMPARE(w.zValueLabel->text(), QStringLiteral("Z:7mm"));
    QCOMPARE(h->printed.statements(), QStringList({"nozzle.set_angle(8,1000)", "nozzle.on()"}));
}

QTEST_MAIN(TestActionFiles)
#include "tst_action_files.moc"
