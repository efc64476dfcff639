// Unsaved work is never dropped without a word: closing the window or opening a file asks
// first (Save, Discard, Cancel), and Save that does not end with a written file discards
// nothing.
#include "WindowHarness.h"

#include "NumberEdit.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using UnsavedAnswer = Dialogs::UnsavedAnswer;
Q_DECLARE_METATYPE(UnsavedAnswer)

namespace {
void addRowAt(MainWindow &w, int x) {
    w.xValue = x;
    w.actionTimeEdit->setText(QStringLiteral("1000"));
    w.addAction();
}
} // namespace

class TestKeepWork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }
    void init();
    void cleanup() { h.reset(); }

    void closeWithUnsaved_data();
    void closeWithUnsaved();
    void closeWithNothingUnsaved_asksNothing();
    void openWithUnsaved_data();
    void openWithUnsaved();
    void appendWithUnsaved_asksNothing();

private:
    std::unique_ptr<WindowHarness> h;
    QTemporaryDir m_dir;
    QString m_file; // a one-action file to open
};

void TestKeepWork::init() {
    h = std::make_unique<WindowHarness>();
    m_file = m_dir.filePath(QStringLiteral("one.rob"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ActionFile::write({{500, 9, -170, 90, 0, 0}}));
}

void TestKeepWork::closeWithUnsaved_data() {
    QTest::addColumn<UnsavedAnswer>("answer");
    QTest::addColumn<QString>("saveName"); // empty: the save dialog is cancelled
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel") << UnsavedAnswer::Cancel << QString() << false;
    QTest::newRow("discard") << UnsavedAnswer::Discard << QString() << true;
    QTest::newRow("save, dialog cancelled") << UnsavedAnswer::Save << QString() << false;
    QTest::newRow("save fails") << UnsavedAnswer::Save << "no-such-folder/group.rob" << false;
    QTest::newRow("save") << UnsavedAnswer::Save << "group.rob" << true;
}

void TestKeepWork::closeWithUnsaved() {
    QFETCH(UnsavedAnswer, answer);
    QFETCH(QString, saveName);
    QFETCH(bool, closes);
    MainWindow &w = *h->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    addRowAt(w, 1);
    addRowAt(w, 2);
    h->dialogs.unsavedAnswer = answer;
    h->dialogs.savePath = saveName.isEmpty() ? QString() : m_dir.filePath(saveName);

    QCOMPARE(w.close(), closes);
    QCOMPARE(h->dialogs.unsavedQuestions.size(), 1);
    const Dialogs::Question asked = h->dialogs.unsavedQuestions.first();
    QCOMPARE(asked.text, h->text("unsaved_text"));
    QCOMPARE(asked.buttons, QStringList({h->text("unsaved_save"), h->text("unsaved_discard"),
                                         h->text("unsaved_cancel")}));
    QCOMPARE(w.isVisible(), !closes);
    QCOMPARE(w.running.load(), !closes); // an answered close still ends everything at once
    QCOMPARE(w.actionList->rowCount(), 2);
    QCOMPARE(w.needSave.load(), !(closes && answer == UnsavedAnswer::Save));
    if (answer == UnsavedAnswer::Save && closes) {
        QFile saved(h->dialogs.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(ActionFile::read(saved.readAll()).rows.size(), 2);
    }
}

void TestKeepWork::closeWithNothingUnsaved_asksNothing() {
    MainWindow &w = *h->window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    addRowAt(w, 1);
    w.undoClick(); // back to the start: nothing to lose
    h->dialogs.unsavedAnswer = UnsavedAnswer::Cancel;
    QVERIFY(w.close());
    QVERIFY(h->dialogs.unsavedQuestions.isEmpty());
}

void TestKeepWork::openWithUnsaved_data() {
    QTest::addColumn<UnsavedAnswer>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("cancel") << UnsavedAnswer::Cancel << false;
    QTest::newRow("discard") << UnsavedAnswer::Discard << true;
    QTest::newRow("save, dialog cancelled") << UnsavedAnswer::Save << false;
}

void TestKeepWork::openWithUnsaved() {
    QFETCH(UnsavedAnswer, answer);
    QFETCH(bool, opens);
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    addRowAt(w, 2);
    h->dialogs.unsavedAnswer = answer;
    h->dialogs.openPath = m_file;
    w.openFileClick();
    QCOMPARE(h->dialogs.unsavedQuestions.size(), 1);
    // The file is chosen only once the table may go.
    QCOMPARE(h->dialogs.fileCaptions.contains(h->text("choose_path_open")), opens);
    QCOMPARE(w.actionList->rowCount(), opens ? 1 : 2);
    QCOMPARE(w.needSave.load(), !opens);
}

void TestKeepWork::appendWithUnsaved_asksNothing() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    h->dialogs.unsavedAnswer = UnsavedAnswer::Cancel;
    h->dialogs.openPath = m_file;
    w.integFileClick();
    QVERIFY(h->dialogs.unsavedQuestions.isEmpty());
    QCOMPARE(w.actionList->rowCount(), 2);
    QVERIFY(w.needSave.load()); // the combined group is in no file yet
}

QTEST_MAIN(TestKeepWork)
#include "tst_keep_work.moc"
