// Unsaved work is never dropped without a word: closing the window or opening a file asks
// first (Save, Discard, Cancel), and Save that does not end with a written file discards
// nothing. The table is kept in a recovery file while it has unsaved changes, and a file left
// by a run that did not end cleanly is offered back.
#include "Controls.h"
#include "WindowHarness.h"

#include "NumberEdit.h"
#include "RecoveryStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using UnsavedAnswer = Dialogs::UnsavedAnswer;
using RecoveryAnswer = Dialogs::RecoveryAnswer;
Q_DECLARE_METATYPE(UnsavedAnswer)
Q_DECLARE_METATYPE(RecoveryAnswer)

namespace {
void addRowAt(MainWindow &w, int x) {
    w.arm().motion().setWorking({x, w.arm().motion().working().y, w.arm().motion().working().z});
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("1000"));
    control<ImagButton>(w, "addActionBtn")->click();
}

// The table as shown: the file path, the total, and every row with its marker.
QStringList shown(const MainWindow &w) {
    return QStringList{control<QLabel>(w, "filePathLabel")->text(),
                       control<QLabel>(w, "totalTimeLabel")->text()} +
           TableText::rows(w.group());
}

QStringList recoveryFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

// The recovery question's details of a left-over file: its table's file, rows, last change.
QString details(const WindowHarness &h, const QString &leftOver, const QString &source, int rows) {
    const QString changed =
        QFileInfo(leftOver).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString text = source + QLatin1Char('\n') +
                         LanguageTool::fill(h.text("recovery_rows"), QString::number(rows)) +
                         LanguageTool::fill(h.text("recovery_changed"), changed);
    return LanguageTool::fill(h.text("recovery_text"), text);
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
    void autosave_followsUnsavedState();
    void autosave_steadyEditing_stillSaves();
    void leftOver_isOfferedBack_data();
    void leftOver_isOfferedBack();
    void unreadableLeftOver_isKeptAsideAndReported();
    void twoLeftOvers_areToldApart();
    void savedTable_isNamedInRecovery();
    void unwritableRecoveryFolder_isToldOnceAndWhenItWorksAgain();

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
    QCOMPARE(!w.arm().stopping(), !closes); // an answered close still ends everything at once
    QCOMPARE(w.group().size(), 2);
    QCOMPARE(w.document().unsaved(), !(closes && answer == UnsavedAnswer::Save));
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
    control<QAction>(w, "undoAction")->trigger(); // back to the start: nothing to lose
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
    control<ImagButton>(w, "openFileBtn")->click();
    QCOMPARE(h->dialogs.unsavedQuestions.size(), 1);
    // The file is chosen only once the table may go.
    QCOMPARE(h->dialogs.fileCaptions.contains(h->text("choose_path_open")), opens);
    QCOMPARE(w.group().size(), opens ? 1 : 2);
    QCOMPARE(w.document().unsaved(), !opens);
}

void TestKeepWork::appendWithUnsaved_asksNothing() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    h->dialogs.unsavedAnswer = UnsavedAnswer::Cancel;
    h->dialogs.openPath = m_file;
    control<ImagButton>(w, "integFileBtn")->click();
    QVERIFY(h->dialogs.unsavedQuestions.isEmpty());
    QCOMPARE(w.group().size(), 2);
    QVERIFY(w.document().unsaved()); // the combined group is in no file yet
}

void TestKeepWork::autosave_followsUnsavedState() {
    MainWindow &w = *h->window;
    const QString folder = h->recoveryDir.path();
    QElapsedTimer sinceChange;
    sinceChange.start();
    for (int x = 1; x <= 5; ++x)
        addRowAt(w, x);
    QTRY_COMPARE_WITH_TIMEOUT(w.recovery().writesDone(), 1, 10000);
    // Changes close together are gathered into one write, about a second after the first.
    QVERIFY2(sinceChange.elapsed() >= ActionDocument::kAutosaveDelayMs / 2,
             qPrintable(QString::number(sinceChange.elapsed())));
    QCOMPARE(recoveryFiles(folder).size(), 1);
    QFile file(w.recovery().ownPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    QCOMPARE(Recovery::encode(*Recovery::decode(file.readAll(), &error)),
             Recovery::encode(w.document().snapshot()));
    file.close();

    h->dialogs.savePath = m_dir.filePath(QStringLiteral("saved.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    QVERIFY(recoveryFiles(folder).isEmpty());
    control<ImagButton>(w, "deleteActionBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(folder).size(), 1, 10000);
    control<QAction>(w, "undoAction")->trigger(); // back to the saved state: nothing to recover
    QVERIFY(recoveryFiles(folder).isEmpty());
    control<QAction>(w, "redoAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles(folder).size(), 1, 10000);
    QVERIFY(w.close()); // discards, as the harness answers
    QVERIFY(recoveryFiles(folder).isEmpty());
}

// Changes that keep coming, as a recording's rows do, still get written about a second after
// the first: later changes do not put the write off.
void TestKeepWork::autosave_steadyEditing_stillSaves() {
    MainWindow &w = *h->window;
    for (int x = 1; x <= 10; ++x) {
        addRowAt(w, x);
        QTest::qWait(ActionDocument::kAutosaveDelayMs / 3); // a person's pace, not a sync
    }
    QVERIFY(w.recovery().waitForWrites(10000));
    QVERIFY(w.recovery().writesDone() >= 1);
}

void TestKeepWork::leftOver_isOfferedBack_data() {
    QTest::addColumn<RecoveryAnswer>("answer");
    QTest::newRow("restore") << RecoveryAnswer::Restore;
    QTest::newRow("discard") << RecoveryAnswer::Discard;
}

// A window that is still running holds its file; a copy of it without a lock is what a killed
// run leaves behind. Only the copy is offered.
void TestKeepWork::leftOver_isOfferedBack() {
    QFETCH(RecoveryAnswer, answer);
    MainWindow &running = *h->window;
    const QString folder = h->recoveryDir.path();
    h->dialogs.openPath = m_file;
    control<ImagButton>(running, "openFileBtn")->click();
    addRowAt(running, 2);
    running.group().setData(running.group().index(0, ActionGroup::Time), QStringLiteral("0700"));
    QVERIFY(typeInCell(running, 1, 4, QStringLiteral(" -12 ")));
    running.group().setMarkedRow(1);
    running.document().autosave();
    QVERIFY(running.recovery().waitForWrites(10000));
    const QString leftOver = QDir(folder).filePath(QStringLiteral("left-over.recovery"));
    QVERIFY(QFile::copy(running.recovery().ownPath(), leftOver));

    WindowHarness second(folder);
    MainWindow &w = *second.window;
    second.dialogs.recoveryAnswer = answer;
    const QString expected = details(second, leftOver, m_file, 2); // before it may go
    w.offerRecovery();
    QCOMPARE(second.dialogs.recoveryQuestions.size(), 1);
    const Dialogs::Question asked = second.dialogs.recoveryQuestions.first();
    QCOMPARE(asked.text, expected);
    QCOMPARE(asked.buttons,
             QStringList({second.text("recovery_restore"), second.text("recovery_discard")}));
    QVERIFY(QFile::exists(running.recovery().ownPath()));

    if (answer == RecoveryAnswer::Restore) {
        QCOMPARE(shown(w), shown(running));
        QCOMPARE(control<QLabel>(w, "totalTimeLabel")->text(), QStringLiteral("1.700s"));
        QCOMPARE(control<QLabel>(w, "filePathLabel")->text(), m_file);
        QVERIFY(w.document().unsaved());
        QVERIFY(!w.document().undoStack().canUndo());
        // The restored table now lives in that file; a clean end removes it.
        QCOMPARE(w.recovery().ownPath(), leftOver);
        QVERIFY(w.close());
    } else {
        QCOMPARE(w.group().size(), 0);
        QVERIFY(!w.document().unsaved());
    }
    QVERIFY(!QFile::exists(leftOver));
    QCOMPARE(recoveryFiles(folder).size(), 1); // the running window's own
}

void TestKeepWork::unreadableLeftOver_isKeptAsideAndReported() {
    MainWindow &w = *h->window;
    const QString path = h->recoveryDir.filePath(QStringLiteral("broken.recovery"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"Kestro recovery\": 1, \"Rows\": [[");
    file.close();
    w.offerRecovery();
    QVERIFY(h->dialogs.recoveryQuestions.isEmpty());
    QCOMPARE(h->dialogs.informations.size(), 1);
    const FakeDialogs::Box box = h->dialogs.informations.first();
    QCOMPARE(box.title, h->text("recovery_damaged_title"));
    QCOMPARE(box.text, LanguageTool::fill(h->text("recovery_damaged_text"), path + ".damaged"));
    QVERIFY(QFile::exists(path + ".damaged"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(w.group().size(), 0);
}

// Two tables in no file: the rows and the time of the last change tell them apart.
void TestKeepWork::twoLeftOvers_areToldApart() {
    const QString folder = h->recoveryDir.path();
    QStringList leftOvers;
    for (int rows : {1, 3}) {
        WindowHarness killed(folder);
        for (int x = 1; x <= rows; ++x)
            addRowAt(*killed.window, x);
        killed.window->document().autosave();
        QVERIFY(killed.window->recovery().waitForWrites(10000));
        const QString copy = QDir(folder).filePath(QStringLiteral("left-%1.recovery").arg(rows));
        QVERIFY(QFile::copy(killed.window->recovery().ownPath(), copy));
        leftOvers << copy;
    }
    // Set a minute apart, as two crashes would leave them; the newer is offered first.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 2; ++i) {
        QFile file(leftOvers.at(i));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addSecs(60 * (i - 2)), QFileDevice::FileModificationTime));
    }
    const QString noFile = h->text("recovery_no_file");
    const QStringList expected{details(*h, leftOvers.at(1), noFile, 3),
                               details(*h, leftOvers.at(0), noFile, 1)};
    h->dialogs.recoveryAnswer = RecoveryAnswer::Discard;
    h->window->offerRecovery();
    QCOMPARE(h->dialogs.recoveryQuestions.size(), 2);
    QCOMPARE(h->dialogs.recoveryQuestions.at(0).text, expected.at(0));
    QCOMPARE(h->dialogs.recoveryQuestions.at(1).text, expected.at(1));
}

// Saved, the table is in that file: a crash after a later change names it.
void TestKeepWork::savedTable_isNamedInRecovery() {
    MainWindow &w = *h->window;
    addRowAt(w, 1);
    h->dialogs.savePath = m_dir.filePath(QStringLiteral("named.rob"));
    control<ImagButton>(w, "saveFileBtn")->click();
    addRowAt(w, 2);
    QCOMPARE(w.document().snapshot().sourcePath, h->dialogs.savePath);
}

// A recovery folder that cannot be made: the user hears once that the work is not kept safe,
// and once when it is again.
void TestKeepWork::unwritableRecoveryFolder_isToldOnceAndWhenItWorksAgain() {
    const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    WindowHarness blocked(blocker + QStringLiteral("/recovery"));
    MainWindow &w = *blocked.window;
    for (int x = 1; x <= 3; ++x) {
        addRowAt(w, x);
        w.document().autosave();
        QVERIFY(w.recovery().waitForWrites(10000));
    }
    QTRY_COMPARE(blocked.dialogs.informations.size(), 1);
    const FakeDialogs::Box box = blocked.dialogs.informations.first();
    QCOMPARE(box.title, blocked.text("autosave_title"));
    QCOMPARE(box.text,
             LanguageTool::fill(blocked.text("autosave_failed"), w.recovery().lastError()));

    QVERIFY(QFile::remove(blocker));
    addRowAt(w, 4);
    w.document().autosave();
    QVERIFY(w.recovery().waitForWrites(10000));
    QTRY_VERIFY(blocked.noticeShows(blocked.text("autosave_works")));
    QCOMPARE(blocked.dialogs.informations.size(), 1);
}

QTEST_MAIN(TestKeepWork)
#include "tst_keep_work.moc"
