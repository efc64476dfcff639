// The console in the window against the virtual arm: a statement typed there is answered as
// the arm printed it, one that never answers is interrupted and the next still answered,
// typing during a download is refused, and the traffic of a download and an online run shows
// in the order it crossed the line.
#include "ArmWindow.h"
#include "ConsolePanel.h"
#include "Controls.h"
#include "ImagButton.h"
#include "NumberEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {
constexpr int kHangMs = 20000;

void addRows(MainWindow &w, int count, int duration = 200) {
    for (int i = 0; i < count; ++i) {
        w.arm().motion().setWorking({100 + 3 * i, -160 - 2 * i, 150 + i});
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(duration));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

// The console shown, as the user's key shows it.
bool showConsole(MainWindow &w) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w)) return false;
    QTest::keyClick(&w, Qt::Key_QuoteLeft, Qt::ControlModifier);
    return control<QLineEdit>(w, "consoleInput")->isVisible();
}

// Types a statement at the console's prompt and presses Enter, as the user does.
void type(MainWindow &w, const QString &statement) {
    auto *input = control<QLineEdit>(w, "consoleInput");
    input->setFocus();
    QTest::keyClicks(input, statement);
    QTest::keyClick(input, Qt::Key_Return);
}

QStringList shownLines(MainWindow &w) {
    return control<QPlainTextEdit>(w, "consoleLog")->toPlainText().split(QLatin1Char('\n'));
}

// The shown line at or after from whose text (time and sign left out) is text; -1 if none.
int lineIndex(const QStringList &lines, const QString &text, int from = 0) {
    for (int i = from; i < lines.size(); ++i)
        if (lines.at(i).section(QLatin1Char(' '), 2) == text) return i;
    return -1;
}

// The line after the last of `statements` when the console shows them all in this order, or -1
// with `missing` naming the first it does not show there.
int shownInOrder(const QStringList &lines, const QStringList &statements, QString *missing) {
    int from = 0;
    for (const QString &statement : statements) {
        const int at = lineIndex(lines, statement, from);
        if (at < 0) {
            *missing = statement + QStringLiteral(" not after line ") + QString::number(from);
            return -1;
        }
        from = at + 1;
    }
    return from;
}

bool showsLine(MainWindow &w, const QString &text) {
    return QTest::qWaitFor([&] { return lineIndex(shownLines(w), text) >= 0; }, kHangMs);
}
} // namespace

class TestConsoleWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void typedStatement_answeredAsPrinted();
    void typingWithoutPort_refused();
    void silentStatement_interrupted_nextAnswered();
    void typingDuringDownload_refused();
    void downloadAndOnlineRun_shownInOrder();
};

// 1+41 goes out as typed; the arm's echo and its answer show, after what was sent.
void TestConsoleWindow::typedStatement_answeredAsPrinted() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(showConsole(w));
    type(w, QStringLiteral("1+41"));
    QVERIFY(a.waitForStatement(QStringLiteral("1+41")));
    QVERIFY(showsLine(w, QStringLiteral("42")));
    const QStringList lines = shownLines(w);
    const int sent = lineIndex(lines, QStringLiteral("1+41"));
    QVERIFY2(sent >= 0 && lineIndex(lines, QStringLiteral("42"), sent + 1) > sent,
             qPrintable(lines.join(QLatin1Char('\n'))));
}

// Without a port nothing is sent: the console and the notice over the window say to connect.
void TestConsoleWindow::typingWithoutPort_refused() {
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(showConsole(w));
    QSignalSpy answered(&w.arm().console(), &ArmConsole::answered);
    type(w, QStringLiteral("1+41"));
    const QString refusal = h.text("connect_first");
    QVERIFY(h.noticeShows(refusal));
    QVERIFY(showsLine(w, refusal));
    QVERIFY(answered.isEmpty());
    QVERIFY(control<QLineEdit>(w, "consoleInput")->text().isEmpty()); // in the history instead
}

// A statement still running at its time limit is interrupted, the console says so, and the
// arm answers the next statement typed.
void TestConsoleWindow::silentStatement_interrupted_nextAnswered() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(showConsole(w));
    w.arm().console().setAnswerMs(1000);
    QSignalSpy answered(&w.arm().console(), &ArmConsole::answered);
    type(w, QStringLiteral("while True: pass"));
    QVERIFY(answered.wait(kHangMs));
    const QString interrupted = w.language().text("console_interrupted", QStringLiteral("1"));
    QVERIFY(showsLine(w, interrupted));

    type(w, QStringLiteral("6*7"));
    QVERIFY(answered.wait(kHangMs));
    QCOMPARE(answered.last().at(0).value<ConsoleAnswer>().kind, ConsoleAnswer::Kind::Answered);
    QVERIFY(showsLine(w, QStringLiteral("42")));
    const QStringList lines = shownLines(w);
    QVERIFY(lineIndex(lines, QStringLiteral("6*7")) > lineIndex(lines, interrupted));
}

// While a download types the table, what the user types is not sent: the console and the
// notice over the window say why, and the download's statements go on alone.
void TestConsoleWindow::typingDuringDownload_refused() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // the download takes seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    QVERIFY(showConsole(w));
    addRows(w, 30);
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(a.sentStartingWith(QStringLiteral("fp.write(")).size() >= 1, kHangMs);
    type(w, QStringLiteral("'typed meanwhile'"));
    const QString refusal = a.h->text("transfer_busy");
    QVERIFY(a.h->noticeShows(refusal));
    QVERIFY(showsLine(w, refusal));
    click(control<QPushButton>(w, "cancelTransferBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
    QVERIFY(!a.arm.statements().contains(QStringLiteral("'typed meanwhile'")));
}

// Every statement of a download shows in the order the arm took them, and an online run's
// markers show row by row, then its end.
void TestConsoleWindow::downloadAndOnlineRun_shownInOrder() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(showConsole(w));
    addRows(w, 3);
    click(control<ImagButton>(w, "downloadBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(control<ImagButton>(w, "downloadBtn")->isEnabled(), kHangMs);
    // What the arm has taken so far; the listing that follows a download may still be going on,
    // and the console shows each statement once the line has carried it.
    const QStringList sent = a.arm.statements();
    QString missing;
    int from = -1;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (from = shownInOrder(shownLines(w), sent, &missing)) >= 0,
        qPrintable(missing + QLatin1Char('\n') + shownLines(w).join(QLatin1Char('\n'))), kHangMs);

    QSignalSpy ended(&w.arm().onlineRun(), &OnlineRun::ended);
    click(control<QPushButton>(w, "runOnlineBtn"));
    QVERIFY(ended.wait(kHangMs));
    QVERIFY(showsLine(w, QStringLiteral("$$>end<$$")));
    QStringList markers;
    for (const QString &line : shownLines(w).mid(from)) {
        const QString text = line.section(QLatin1Char(' '), 2);
        if (text.startsWith(QLatin1String("$$>"))) markers.append(text);
    }
    const QStringList expected{QStringLiteral("$$>0<$$"), QStringLiteral("$$>1<$$"),
                               QStringLiteral("$$>2<$$"), QStringLiteral("$$>end<$$")};
    QCOMPARE(markers, expected);
}

QTEST_MAIN(TestConsoleWindow)
#include "tst_console_window.moc"
