// Recording a motion taught by hand, against the virtual arm's hand path: the rows, their
// times, the end of a recording, and what is refused while one runs.
#include "ArmWindow.h"
#include "Controls.h"

#include "ImagButton.h"
#include "NumberEdit.h"
#include "Statements.h"
#include "ToastTip.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {
// The worker reads the position this often; a row's time can be off by one read.
constexpr int kOneSampleMs = 200;
// What a busy machine may add to a read's lateness.
constexpr int kBusyMachineMs = 150;

// The rows as "x,y,z": what the table shows.
QStringList positions(const MainWindow &w) {
    const QStringList xs = TableText::column(w.group(), ActionGroup::X);
    const QStringList ys = TableText::column(w.group(), ActionGroup::Y);
    const QStringList zs = TableText::column(w.group(), ActionGroup::Z);
    QStringList rows;
    for (int r = 0; r < xs.size(); ++r)
        rows << QStringLiteral("%1,%2,%3").arg(xs.at(r), ys.at(r), zs.at(r));
    return rows;
}

int durationOf(const MainWindow &w, int row) {
    return TableText::column(w.group(), ActionGroup::Time).at(row).toInt();
}

// The position reads the arm has answered so far.
int readsAnswered(const ArmWindow &a) {
    int reads = 0;
    for (const QJsonObject &entry : a.arm.log())
        if (entry.value(QStringLiteral("call")).toString() == QLatin1String("arm.read_position"))
            ++reads;
    return reads;
}

// Statements other than the recording's own reads and its teach mode.
QStringList otherStatements(const ArmWindow &a) {
    QStringList other;
    for (const QString &statement : a.arm.statements())
        if (statement != Statements::readPosition() && statement != Statements::teachingMode() &&
            statement != Statements::importOs() && statement != Statements::listDir())
            other << statement;
    return other;
}
} // namespace

class TestRecordMotion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void record_rowsFollowHandPath();
    void record_jitterBelowTwoMm_addsNoRows();
    void record_pulledCable_endsAndKeepsRows();
    void record_silentArm_endsAfterFourReads();
    void record_scatteredMissedReads_keepRecording();
    void record_refusesJogRunDownloadAndEditing_data();
    void record_refusesJogRunDownloadAndEditing();
    void record_closeWindow_endsAtOnce();
    void record_closeWindowAndSave_writesEveryRow();
};

void TestRecordMotion::record_rowsFollowHandPath() {
    ArmWindow a;
    VirtualArmOptions options;
    // From the start position (0, -160, 210), reached this many ms after teach mode began.
    options.handPath = {{600, 0, -150, 200}, {1400, 40, -150, 180}, {2200, 80, -140, 150}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    control<QSlider>(w, "nozzleSlider")->setValue(30);
    click(control<QPushButton>(w, "suckUpBtn"));
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("800"));

    click(control<ImagButton>(w, "recordBtn"));
    QCOMPARE(control<ImagButton>(w, "recordBtn")->labelText(), a.h->text("stop_record"));
    QVERIFY(a.waitForStatement(Statements::teachingMode()));
    // An erase is a transfer of its own: refused while the hand moves the arm, not queued.
    click(control<ImagButton>(w, "eraseAllBtn"));
    QVERIFY(a.h->noticeShows(a.h->text("recording_busy")));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 4, 10000);
    // The hand rests: three more reads bring no row.
    const int reads = readsAnswered(a);
    QTRY_VERIFY_WITH_TIMEOUT(readsAnswered(a) >= reads + 3, 10000);
    QCOMPARE(w.group().size(), 4);
    click(control<ImagButton>(w, "recordBtn"));
    QCOMPARE(control<ImagButton>(w, "recordBtn")->labelText(), a.h->text("record"));
    QVERIFY(a.h->dialogs.questions.isEmpty());

    QCOMPARE(positions(w), (QStringList{"0,-160,210", "0,-150,200", "40,-150,180", "80,-140,150"}));
    QCOMPARE(durationOf(w, 0), 800); // the move to where the recording began: the typed time
    const int gaps[] = {600, 800, 800};
    for (int r = 1; r < 4; ++r) {
        const int off = durationOf(w, r) - gaps[r - 1];
        QVERIFY2(qAbs(off) <= kOneSampleMs + kBusyMachineMs,
                 qPrintable(QStringLiteral("row %1 took %2 ms").arg(r + 1).arg(durationOf(w, r))));
    }
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(TableText::column(w.group(), ActionGroup::Angle).at(r), QStringLiteral("30"));
        QCOMPARE(TableText::column(w.group(), ActionGroup::Suction).at(r), QStringLiteral("1"));
    }
    QVERIFY(w.document().unsaved());

    // One recording, one undo step.
    QCOMPARE(w.document().undoStack().count(), 1);
    control<QAction>(w, "undoAction")->trigger();
    QCOMPARE(w.group().size(), 0);
    QVERIFY(!w.document().unsaved());
    control<QAction>(w, "redoAction")->trigger();
    QCOMPARE(positions(w), (QStringList{"0,-160,210", "0,-150,200", "40,-150,180", "80,-140,150"}));
}

void TestRecordMotion::record_jitterBelowTwoMm_addsNoRows() {
    ArmWindow a;
    VirtualArmOptions options;
    // A shaking hand, then a move of 3 mm up.
    options.handPath = {{300, 1, -160, 210},   {600, 1, -161, 211},  {900, 0, -159, 210},
                        {1200, -1, -160, 209}, {1500, 1, -159, 211}, {2000, 0, -160, 213}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 2, 10000);
    click(control<ImagButton>(w, "recordBtn"));
    QCOMPARE(positions(w), (QStringList{"0,-160,210", "0,-160,213"}));
}

void TestRecordMotion::record_pulledCable_endsAndKeepsRows() {
    ArmWindow a;
    VirtualArmOptions options;
    options.handPath = {{400, 0, -150, 210}, {800, 0, -140, 210}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 3, 10000);
    a.arm.pullCable();
    // Two notices of one loss, each queued on its own: the worker's failed read ends the
    // recording, the link's loss (or the port check) closes the port.
    QTRY_VERIFY_WITH_TIMEOUT(!isRecording(w.arm()), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().isOpen(), 3000);
    QCOMPARE(control<ImagButton>(w, "recordBtn")->labelText(), a.h->text("record"));
    // Said once, whichever notice of the loss came first.
    QTRY_COMPARE(a.h->dialogs.informations.size(), 1);
    QCOMPARE(a.h->dialogs.informations.first().title, a.h->text("record"));
    QCOMPARE(a.h->dialogs.informations.first().text, a.h->text("record_port_lost"));
    QCOMPARE(positions(w), (QStringList{"0,-160,210", "0,-150,210", "0,-140,210"}));
    QCOMPARE(w.document().undoStack().count(), 1);
    QVERIFY(w.document().unsaved());
    // The editing the recording held back works again.
    click(control<ImagButton>(w, "addActionBtn"));
    QCOMPARE(w.group().size(), 4);
}

// An arm that stops answering ends the recording: its first silent read is interrupted, and
// it is typed nothing more (the next reads ask for a prompt with an interrupt, which it leaves
// unanswered too), so four reads in a row come to nothing.
void TestRecordMotion::record_silentArm_endsAfterFourReads() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent 4"); // after the connect's read and listing
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(!isRecording(w.arm()), 10000);
    QVERIFY(a.h->noticeShows(a.h->text("read_angle_fail")));
    QCOMPARE(control<ImagButton>(w, "recordBtn")->labelText(), a.h->text("record"));
    // The connect's read and the first sample; after it only interrupts.
    QTRY_VERIFY(!w.arm().motion().jogBusy()); // the read of where the recording left the arm
    // The arm logs every line even while it answers none, in order: once this one is there,
    // everything typed before it is too.
    const QString sentinel = QStringLiteral("print('after the silence')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.sentStartingWith(Statements::readPosition()).size(), 1 + 1);
    QStringList sent = a.statementsAfterConnect();
    const int sample = sent.indexOf(Statements::readPosition());
    QVERIFY(sample > 0);
    QCOMPARE(sent.takeLast(), sentinel);
    for (const QString &statement : sent.mid(sample + 1))
        QCOMPARE(statement, QStringLiteral("\u0003"));
    QCOMPARE(w.group().size(), 0);
    QVERIFY(w.arm().isOpen());
}

// Only four silent reads in a row end a recording: an arm that misses every third read, for
// longer than four such misses take, keeps recording to the end of the hand's path.
void TestRecordMotion::record_scatteredMissedReads_keepRecording() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("miss-read 3");
    options.handPath = {{800, 0, -150, 210}, {2000, 0, -140, 210}, {3600, 0, -130, 210}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 4, 15000);
    QVERIFY(isRecording(w.arm()));
    QVERIFY(a.sentStartingWith(Statements::readPosition()).size() >= 4 * 3);
    click(control<ImagButton>(w, "recordBtn"));
    QCOMPARE(positions(w), (QStringList{"0,-160,210", "0,-150,210", "0,-140,210", "0,-130,210"}));
}

void TestRecordMotion::record_refusesJogRunDownloadAndEditing_data() {
    QTest::addColumn<QString>("controlName"); // a button by its object name, or how else
    for (const char *name :
         {"upBtn", "centerBtn", "zMinusBtn", "runOnlineBtn", "downloadBtn", "runBtn",
          "readAngleBtn", "addActionBtn", "insertActionBtn", "updateActionBtn", "deleteActionBtn",
          "openFileBtn", "integFileBtn", "saveFileBtn"})
        QTest::newRow(name) << QString::fromLatin1(name);
    QTest::newRow("marker click") << "marker";
    QTest::newRow("cell edit") << "cell";
    QTest::newRow("undo") << "undo";
}

void TestRecordMotion::record_refusesJogRunDownloadAndEditing() {
    QFETCH(QString, controlName);
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<ImagButton>(w, "addActionBtn")->click();
    w.group().setMarkedRow(0);
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 2, 10000);
    const QStringList rowsBefore = positions(w);
    const int stepsBefore = w.document().undoStack().count();
    w.notice().tipLabel->clear(); // the refusal's notice is a new one

    if (controlName == QLatin1String("marker")) {
        const QRect cell = control<QTableView>(w, "actionList")
                               ->visualRect(w.group().index(0, ActionGroup::Marker));
        QTest::mouseClick(control<QTableView>(w, "actionList")->viewport(), Qt::LeftButton, {},
                          cell.center());
    } else if (controlName == QLatin1String("cell")) {
        control<QTableView>(w, "actionList")->edit(w.group().index(0, ActionGroup::X));
        auto *editor = qobject_cast<QLineEdit *>(
            control<QTableView>(w, "actionList")->indexWidget(w.group().index(0, ActionGroup::X)));
        QVERIFY(editor);
        editor->setText(QStringLiteral("55"));
        QTest::keyClick(editor, Qt::Key_Return); // the view commits it from its event loop
    } else if (controlName == QLatin1String("undo")) {
        control<QAction>(w, "undoAction")->trigger();
    } else {
        auto *button = w.findChild<QAbstractButton *>(controlName);
        QVERIFY(button);
        click(button);
    }
    QTRY_VERIFY(a.h->noticeShows(a.h->text("recording_busy")));
    QVERIFY(isRecording(w.arm()));
    QCOMPARE(positions(w), rowsBefore);
    QCOMPARE(w.document().undoStack().count(), stepsBefore);
    QVERIFY(a.h->dialogs.fileCaptions.isEmpty());
    QVERIFY(a.h->dialogs.informations.isEmpty());
    QVERIFY(!runsOnline(w.arm()));
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the click')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(otherStatements(a), QStringList{sentinel});
}

void TestRecordMotion::record_closeWindow_endsAtOnce() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 1, 10000);
    w.close();
    VERIFY_WINDOW_ENDS_AT_ONCE(*a.h);
}

// The question's Save writes what the table shows, though the hand kept moving while the save
// dialog was open: the recording ended before the question.
void TestRecordMotion::record_closeWindowAndSave_writesEveryRow() {
    ArmWindow a;
    VirtualArmOptions options;
    options.handPath = {{300, 0, -150, 210},  {600, 0, -140, 210},  {900, 0, -130, 210},
                        {1200, 0, -120, 210}, {1500, 0, -110, 210}, {1800, 0, -100, 210}};
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(control<ImagButton>(w, "recordBtn"));
    QTRY_COMPARE_WITH_TIMEOUT(w.group().size(), 2, 10000);
    QTemporaryDir dir;
    a.h->dialogs.unsavedAnswer = Dialogs::UnsavedAnswer::Save;
    a.h->dialogs.savePath = dir.filePath(QStringLiteral("taught.rob"));
    a.h->dialogs.saveDialogMs = 1500;

    QVERIFY(w.close());
    QFile saved(a.h->dialogs.savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const ActionFile::ReadResult written = ActionFile::read(saved.readAll());
    QCOMPARE(written.rows.size(), w.group().size());
    QVERIFY(!w.document().unsaved());
    QVERIFY(!isRecording(w.arm()));
}

QTEST_MAIN(TestRecordMotion)
#include "tst_record_motion.moc"
