// What a person meets when the controller is slow or silent, or when work is stopped halfway,
// driven through the window against the virtual arm: a slow rename is waited for, not told as
// a failure; a Cancel stays final whatever is pressed after it; stopping a run during its
// upload leaves nothing queued behind the upload; and a statement that got no answer never
// runs later, behind the ones typed after it.
#include "ArmWindow.h"
#include "Controls.h"

#include "ImagButton.h"
#include "NumberEdit.h"
#include "Statements.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Generous: only a hang takes this long.
constexpr int kHangMs = 30000;

const QByteArray kOldGroup = QByteArrayLiteral("{\"Actions\": []}");

void addRows(MainWindow &w, int count, int duration = 1000) {
    for (int i = 0; i < count; ++i) {
        w.arm().motion().setWorking({100 + 3 * i, -160 - 2 * i, 150 + i});
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

std::function<bool(const QJsonObject &)> isFault(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("fault")).toString() == QLatin1String(name);
    };
}

std::function<bool(const QJsonObject &)> isCall(const char *name) {
    return [name](const QJsonObject &entry) {
        return entry.value(QStringLiteral("call")).toString() == QLatin1String(name);
    };
}

// The statements the arm received from the first one starting with prefix on.
QStringList sentFrom(const ArmWindow &a, const QString &prefix) {
    const QStringList all = a.arm.statements();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).startsWith(prefix)) return all.mid(i);
    return {};
}

bool downloadEnded(MainWindow &w) {
    return QTest::qWaitFor([&] { return control<ImagButton>(w, "downloadBtn")->isEnabled(); },
                           kHangMs);
}
} // namespace

class TestArmFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void slowRename_isWaitedForAndToldStored();
    void cancelledDownload_runPressedAfter_cancelHolds();
    void runStoppedDuringUpload_nothingQueuedBehindIt();
    void openNeverAnswered_laterJogsRunAtOnce();
};

// A controller that takes a second and a half to rename the verified copy still renames it:
// the program waits for the answer, and the notice says what is stored.
void TestArmFaults::slowRename_isWaitedForAndToldStored() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("slow-files 1500");
    QVERIFY(a.start(options));
    QVERIFY(a.arm.storeFile(QStringLiteral("1.rob"), kOldGroup));
    MainWindow &w = a.w();
    addRows(w, 3);
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(downloadEnded(w));
    QVERIFY(a.h->noticeShows(a.h->text("download_success")));
    QCOMPARE(a.arm.storedFiles(), QStringList{QStringLiteral("1.rob")});
    QVERIFY(a.arm.storedFile(QStringLiteral("1.rob")) != kOldGroup);
    // Nothing was typed behind the rename as if it had failed: only the listing of what the
    // arm holds now.
    QCOMPARE(
        sentFrom(a, QStringLiteral("os.rename(")),
        QStringList({Statements::renameFile(QStringLiteral("1.rob.part"), QStringLiteral("1.rob")),
                     Statements::importOs(), Statements::listDir()}));
}

// Cancel is final for the download it cancels: pressing Run Online at once after it neither
// revives the download nor starts a run behind it.
void TestArmFaults::cancelledDownload_runPressedAfter_cancelHolds() {
    ArmWindow a;
    VirtualArmOptions options;
    // The checksum of a 30-row group takes most of a second, within its time limit.
    options.fault = QStringLiteral("slow-crc 250");
    QVERIFY(a.start(options));
    QVERIFY(a.arm.storeFile(QStringLiteral("1.rob"), kOldGroup));
    MainWindow &w = a.w();
    w.show();
    addRows(w, 30);
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(a.arm.waitForLog(isFault("slow-crc"), kHangMs));
    click(control<QPushButton>(w, "cancelTransferBtn"));
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(downloadEnded(w));
    QTRY_COMPARE(w.notice().tipLabel->text(), a.h->text("download_cancelled"));

    QCOMPARE(a.arm.storedFiles(), QStringList{QStringLiteral("1.rob")});
    QCOMPARE(a.arm.storedFile(QStringLiteral("1.rob")), kOldGroup);
    QVERIFY(a.sentStartingWith(QStringLiteral("os.rename(")).isEmpty());
    // No run was started behind the cancelled download: nothing of it was typed.
    QVERIFY(a.sentStartingWith(Statements::openForWrite(QStringLiteral("runonline.rob.part")))
                .isEmpty());
    QVERIFY(a.sentStartingWith(Statements::runActionGroup(QStringLiteral("runonline"))).isEmpty());
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
}

// Run, then Run again while the table is still being typed, then Suck Up and X+: the upload
// ends within a statement and cleans up, and nothing else reaches the line meanwhile or after.
void TestArmFaults::runStoppedDuringUpload_nothingQueuedBehindIt() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // the table's pieces take seconds to type
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    w.show();
    addRows(w, 30);
    auto *suck = control<QPushButton>(w, "suckUpBtn");
    const QString suckText = suck->text();
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(a.arm.waitForLog(isCall("file.write"), kHangMs));
    click(control<QPushButton>(w, "runOnlineBtn"));
    click(suck);
    click(control<ControlView>(w, "controlView")->leftBtn); // X+
    const QString removal = Statements::removeFile(QStringLiteral("runonline.rob.part"));
    QVERIFY(a.waitForStatement(removal, kHangMs));
    auto *bar = control<QProgressBar>(w, "transferProgress");
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), kHangMs);

    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the stop')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    const QStringList sent = sentFrom(a, QStringLiteral("fp = open("));
    for (const QString &statement : sent.mid(0, sent.size() - 1))
        QVERIFY2(statement.startsWith(QLatin1String("fp")) || statement == removal ||
                     statement == QLatin1String("import os"),
                 qPrintable(statement));
    QCOMPARE(sent.last(), sentinel);
    QCOMPARE(suck->text(), suckText); // the click was refused, not half done
    QVERIFY(control<QPushButton>(w, "runOnlineBtn")
                ->styleSheet()
                .contains(QLatin1String("play-online.png")));
}

// An open that never answers is interrupted; the controller is back at its prompt, so the
// jogs clicked next are answered at once, and nothing typed before them runs after them.
void TestArmFaults::openNeverAnswered_laterJogsRunAtOnce() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent-open");
    QVERIFY(a.start(options));
    QVERIFY(a.arm.storeFile(QStringLiteral("1.rob"), kOldGroup));
    MainWindow &w = a.w();
    addRows(w, 3);
    click(control<ImagButton>(w, "downloadBtn"));
    QVERIFY(downloadEnded(w));
    QCOMPARE(a.arm.storedFile(QStringLiteral("1.rob")), kOldGroup);

    const int x = w.arm().motion().working().x; // where the next step starts
    const int step = w.jog().step();
    auto *xPlus = control<ControlView>(w, "controlView")->leftBtn;
    click(xPlus);
    click(xPlus);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(w, "xValueLabel")->text(),
                              QStringLiteral("X:%1mm").arg(x + 2 * step), kHangMs);
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("set_success"));
    // The arm moved by the two steps, once each, after the download's statements were done.
    QStringList moves;
    for (const QJsonObject &entry : a.arm.log())
        if (isCall("arm.set_position")(entry) && entry.value(QStringLiteral("result")).toBool())
            moves.append(QString::number(
                entry.value(QStringLiteral("args")).toArray().at(0).toArray().at(0).toInt()));
    QCOMPARE(moves, QStringList({QString::number(x + step), QString::number(x + 2 * step)}));
    const QStringList afterJogs = sentFrom(a, QStringLiteral("arm.set_position("));
    for (const QString &statement : afterJogs)
        QVERIFY2(statement.startsWith(QLatin1String("arm.")), qPrintable(statement));
}

QTEST_MAIN(TestArmFaults)
#include "tst_arm_faults.moc"
