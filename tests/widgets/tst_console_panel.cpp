// The console panel on its own, with no arm: traffic given to it shows in order and in the
// colour of its kind, the filters hide lines and bring them back, Copy gives what is shown,
// Clear empties it, and the input line reports what is typed unchanged, with a history walked
// as a shell walks it.
#include "ConsolePanel.h"
#include "Controls.h"
#include "LanguageTool.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>

using Kind = ConsoleLog::Kind;
// Registers Kind with the meta-type system so that it can be held in a QVariant.
Q_DECLARE_METATYPE(Kind)

namespace {
// Every line in these tests is stamped with this one local time, so each shown block begins with
// the same kTime prefix.
const qint64 kAt = QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7, 65)).toMSecsSinceEpoch();
// Its 13 characters, including the trailing space, are what shownLines strips from each block.
const QString kTime = QStringLiteral("09:08:07.065 ");

struct Shown {
    QString text; // without its time
    QColor colour;
};

// What the log view holds, a line a block: its text after the time, and the colour it is
// written in.
QVector<Shown> shownLines(const QPlainTextEdit &view) {
    QVector<Shown> lines;
    // An empty document still has one empty block, so an empty view is returned as no lines
    // instead of one blank line.
    if (view.document()->isEmpty()) return lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        QColor colour;
        // Keeps the colour of the block's last fragment; a block with no fragments leaves an
        // invalid QColor.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            colour = it.fragment().charFormat().foreground().color();
        // Assumes every block starts with a time as long as kTime.
        lines.append({block.text().mid(kTime.size()), colour});
    }
    return lines;
}

QStringList texts(const QVector<Shown> &lines) {
    QStringList result;
    for (const Shown &line : lines)
        result << line.text;
    return result;
}

// A short session: a jog, a marker of a run, a user's statement answered, a Traceback and a
// refusal.
const QString kJog = QStringLiteral("arm.set_position((0,-163,212),50)");
// The lines the view should show for playSession: a right arrow for sent text, a left arrow for
// received text and "!" for a notice.
const QStringList kSession{
    "\u2192 " + kJog,
    "\u2190 >>> " + kJog,
    "\u2190 True",
    "\u2190 $$>0<$$",
    "\u2192 1+41",
    "\u2190 >>> 1+41",
    "\u2190 42",
    "\u2192 x",
    "\u2190 >>> x",
    "\u2190 Traceback (most recent call last):",
    "\u2190   File \"<stdin>\", line 1",
    "\u2190 NameError: name 'x' is not defined",
    "! Refused: a download is under way",
};
// One kind per kSession line: the echo of x is Received, while the Traceback and the two lines
// after it are Error.
const QVector<Kind> kSessionKinds{Kind::Sent,     Kind::Received, Kind::Received, Kind::Marker,
                                  Kind::Sent,     Kind::Received, Kind::Received, Kind::Sent,
                                  Kind::Received, Kind::Error,    Kind::Error,    Kind::Error,
                                  Kind::Notice};
} // namespace

class TestConsolePanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lines_appearInOrderColouredByKind();
    void filter_hidesAndShowsAgain_data();
    void filter_hidesAndShowsAgain();
    void copy_givesTheShownLinesWithTimes();
    void clear_emptiesTheLog();
    void hidden_keepsLinesForWhenShown();
    void scroll_followsTheEndUnlessReadingBack();
    void limit_screenDropsWhatTheLogDrops();
    void limit_dropsShownLinesAmongHiddenOnes();
    void enter_emitsWhatWasTyped_data();
    void enter_emitsWhatWasTyped();
    void history_walksBackAndForthKeepingTheTypedLine();
    void controls_namedInBothLanguages();

private:
    void playSession();
    QPlainTextEdit *view() const { return control<QPlainTextEdit>(*m_panel, "consoleLog"); }
    QLineEdit *input() const { return control<QLineEdit>(*m_panel, "consoleInput"); }
    // Typed as a person types: ASCII on the keys, anything else through the input method.
    void typeText(const QString &text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(input(), QString(c));
                continue;
            }
            // Each character outside ASCII is committed on its own as the commit string of an
            // input-method event.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(input(), &commit);
        }
    }
    void type(const QString &text) {
        typeText(text);
        // Return is what enters the statement.
        QTest::keyClick(input(), Qt::Key_Return);
    }

    // A new panel is made in init and destroyed in cleanup, so every test starts with an empty
    // log.
    std::unique_ptr<ConsolePanel> m_panel;
};

void TestConsolePanel::initTestCase() {
    // Loads the translations once, before any test, for the language checks.
    LanguageTool::loadAll();
}

void TestConsolePanel::init() {
    m_panel = std::make_unique<ConsolePanel>();
    m_panel->resize(700, 320);
    m_panel->show();
    // The panel is shown so that the view has a real size and scroll bar range.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

void TestConsolePanel::cleanup() {
    m_panel.reset();
}

void TestConsolePanel::playSession() {
    m_panel->addSent(kJog, kAt);
    // The trailing "\r" and the "\n" that opens the next chunk must count as one line end, or an
    // empty line would appear.
    m_panel->addReceived(">>> " + kJog.toUtf8() + "\r", kAt);
    m_panel->addReceived("\nTrue\r\n>>> ", kAt);
    m_panel->addReceived("$$>0<$$\r\n", kAt);
    m_panel->addSent(QStringLiteral("1+41"), kAt);
    // "4" here and "2" in the next chunk must join into the single line "42".
    m_panel->addReceived("1+41\r\n4", kAt);
    m_panel->addReceived("2\r\n>>> ", kAt);
    m_panel->addSent(QStringLiteral("x"), kAt);
    // One chunk carries several lines; the Traceback lines must come out in the Error colour.
    m_panel->addReceived("x\r\nTraceback (most recent call last):\r\n  File \"<stdin>\", line 1"
                         "\r\nNameError: name 'x' is not defined\r\n>>> ",
                         kAt);
    m_panel->showNotice(QStringLiteral("Refused: a download is under way"), kAt);
}

void TestConsolePanel::lines_appearInOrderColouredByKind() {
    playSession();
    // QTRY_COMPARE runs the event loop until the view has caught up with the log.
    QTRY_COMPARE(texts(shownLines(*view())), kSession);
    const QVector<Shown> lines = shownLines(*view());
    QCOMPARE(lines.size(), kSessionKinds.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i].colour, ConsolePanel::colour(kSessionKinds[i]));
    // Sent, received, markers and errors each look different.
    const QSet<QRgb> colours{
        ConsolePanel::colour(Kind::Sent).rgb(), ConsolePanel::colour(Kind::Received).rgb(),
        ConsolePanel::colour(Kind::Marker).rgb(), ConsolePanel::colour(Kind::Error).rgb()};
    // Four different RGB values means no two of these kinds share a colour.
    QCOMPARE(colours.size(), 4);
    QVERIFY(view()->isReadOnly());
}

void TestConsolePanel::filter_hidesAndShowsAgain_data() {
    QTest::addColumn<QString>("box");
    // Indexes into all: 13 is the marker "$$>1<$$", 14 and 15 are the later jog echo and its
    // "True", and 16 is "2+2", which neither filter hides.
    QTest::addColumn<QList<int>>("hidden"); // of kSession and the lines played after it
    // 3 and 13 are the two marker lines.
    QTest::newRow("markers") << "consoleHideMarkers" << QList<int>{3, 13};
    // 0, 1 and 2 are the jog, its echo and its "True"; 14 and 15 are the later echo and "True".
    QTest::newRow("jogs") << "consoleHideJogs" << QList<int>{0, 1, 2, 14, 15};
}

void TestConsolePanel::filter_hidesAndShowsAgain() {
    QFETCH(QString, box);
    QFETCH(QList<int>, hidden);
    const QStringList all =
        kSession + QStringList{"\u2190 $$>1<$$", "\u2190 >>> " + kJog, "\u2190 True", "\u2192 2+2"};
    // Keeps the lines whose index is not listed in hidden.
    auto without = [&hidden](const QStringList &lines) {
        QStringList kept;
        for (int i = 0; i < lines.size(); ++i)
            if (!hidden.contains(i)) kept << lines[i];
        return kept;
    };
    playSession();
    QTRY_COMPARE(texts(shownLines(*view())), kSession);
    auto *filter = control<QCheckBox>(*m_panel, box.toLatin1().constData());

    filter->click();
    QTRY_COMPARE(texts(shownLines(*view())), without(kSession));
    // Lines that come while the filter holds are filtered too.
    m_panel->addReceived("$$>1<$$\r\n" + kJog.toUtf8() + "\r\nTrue\r\n>>> ", kAt);
    m_panel->addSent(QStringLiteral("2+2"), kAt);
    QTRY_COMPARE(texts(shownLines(*view())), without(all));

    // Unticking brings back every hidden line, including those that arrived while the filter was
    // on, so the log keeps lines that the view hides.
    filter->click();
    QTRY_COMPARE(texts(shownLines(*view())), all);
}

void TestConsolePanel::copy_givesTheShownLinesWithTimes() {
    m_panel->addSent(QStringLiteral("robot.runActionGroup('runonline',1)"), kAt);
    m_panel->addReceived("$$>0<$$\r\n$$>1<$$\r\n", kAt);
    m_panel->addReceived("$$>end<$$\r\n", kAt + 1500);
    // Ticked after the three markers arrived, so those already shown are taken away too.
    control<QCheckBox>(*m_panel, "consoleHideMarkers")->click();
    m_panel->addReceived("Done\r\n", kAt + 2000);
    // Two blocks: the sent line and "Done"; the markers, including the one 1500 ms later, are
    // hidden.
    QTRY_COMPARE(view()->document()->blockCount(), 2);

    QGuiApplication::clipboard()->clear();
    control<QPushButton>(*m_panel, "consoleCopyBtn")->click();
    const QString copied = QGuiApplication::clipboard()->text();
    // kAt + 2000 ms shows as two seconds after kTime, and no newline follows the last line.
    QCOMPARE(copied, QStringLiteral("09:08:07.065 \u2192 robot.runActionGroup('runonline',1)\n"
                                    "09:08:09.065 \u2190 Done"));
    // Copy gives exactly the view's plain text.
    QCOMPARE(copied, view()->toPlainText());
}

void TestConsolePanel::clear_emptiesTheLog() {
    playSession();
    QTRY_COMPARE(view()->document()->blockCount(), kSession.size());
    control<QPushButton>(*m_panel, "consoleClearBtn")->click();
    QVERIFY(view()->document()->isEmpty());
    // Clear empties the log as well as the view.
    QCOMPARE(m_panel->log().size(), 0);
    m_panel->addSent(QStringLiteral("2+2"), kAt);
    // Lines added after a clear show normally.
    QTRY_COMPARE(texts(shownLines(*view())), QStringList{"\u2192 2+2"});
}

void TestConsolePanel::hidden_keepsLinesForWhenShown() {
    // Lines arriving while the panel is hidden are still kept in log() and show once the panel is
    // visible.
    m_panel->hide();
    playSession();
    QCOMPARE(m_panel->log().size(), kSession.size());
    m_panel->show();
    QTRY_COMPARE(texts(shownLines(*view())), kSession);
}

void TestConsolePanel::scroll_followsTheEndUnlessReadingBack() {
    QByteArray lines;
    // 200 lines overflow the 320-pixel-high panel, so the scroll bar gets a range.
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    m_panel->addReceived(lines, kAt);
    QScrollBar *bar = view()->verticalScrollBar();
    QTRY_COMPARE(view()->document()->blockCount(), 200);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(0); // the user reads back: what comes does not pull the view away
    m_panel->addReceived("more\r\n", kAt);
    QTRY_COMPARE(view()->document()->blockCount(), 201);
    QCOMPARE(bar->value(), 0);

    bar->setValue(bar->maximum()); // back at the end, it follows again
    m_panel->addReceived("and more\r\n", kAt);
    QTRY_COMPARE(view()->document()->blockCount(), 202);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestConsolePanel::limit_screenDropsWhatTheLogDrops() {
    QByteArray lines;
    // Fills the log to exactly its limit.
    for (int i = 0; i < ConsoleLog::kLimit; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    m_panel->addReceived(lines, kAt);
    QTRY_COMPARE(view()->document()->blockCount(), ConsoleLog::kLimit);
    m_panel->addReceived("one more\r\nand another\r\n", kAt);
    QTRY_COMPARE(view()->document()->lastBlock().text(),
                 kTime + QStringLiteral("\u2190 and another"));
    QCOMPARE(view()->document()->blockCount(), ConsoleLog::kLimit);
    QCOMPARE(view()->document()->firstBlock().text(), kTime + QStringLiteral("\u2190 line 2"));
    // The view holds the same lines as the log's copy text.
    QCOMPARE(view()->toPlainText(), m_panel->log().copyText());
}

void TestConsolePanel::limit_dropsShownLinesAmongHiddenOnes() {
    // One line shown among hidden markers: when the log lets it go, the screen does too,
    // though it holds far fewer lines than the limit.
    control<QCheckBox>(*m_panel, "consoleHideMarkers")->click();
    m_panel->addSent(QStringLiteral("robot.runActionGroup('runonline',1)"), kAt);
    // The sent line plus kLimit - 1 markers fill the log to exactly kLimit lines, as endNumber
    // confirms.
    QByteArray markers;
    for (int i = 1; i < ConsoleLog::kLimit; ++i)
        markers += "$$>" + QByteArray::number(i) + "<$$\r\n";
    m_panel->addReceived(markers, kAt);
    QCOMPARE(m_panel->log().endNumber(), qint64(ConsoleLog::kLimit));
    QTRY_COMPARE(texts(shownLines(*view())),
                 QStringList{"\u2192 robot.runActionGroup('runonline',1)"});

    // Two more lines push out the two oldest, the sent line first, so only "Done" is left to show.
    m_panel->addReceived("$$>end<$$\r\nDone\r\n", kAt);
    QTRY_COMPARE(texts(shownLines(*view())), QStringList{"\u2190 Done"});
}

void TestConsolePanel::enter_emitsWhatWasTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("quotes") << QStringLiteral("print(\"it's\", 'say \"hi\"')");
    QTest::newRow("backslashes") << QStringLiteral("fp.write(b'\\x03\\\\n')");
    QTest::newRow("not ASCII") << QStringLiteral("print('机械臂 grüßt')");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("   1+41  ");
    QTest::newRow("looks like a marker") << QStringLiteral("print('$$>0<$$')");
    // Return on an empty input emits nothing.
    QTest::newRow("empty") << QString();
}

void TestConsolePanel::enter_emitsWhatWasTyped() {
    QFETCH(QString, typed);
    QSignalSpy entered(m_panel.get(), &ConsolePanel::statementEntered);
    type(typed);
    if (typed.isEmpty()) {
        QCOMPARE(entered.count(), 0);
        return;
    }
    QCOMPARE(entered.count(), 1);
    // The statement comes out as typed, with its blanks, quotes, backslashes and non-ASCII
    // characters.
    QCOMPARE(entered.at(0).at(0).toString(), typed);
    // The input is cleared after the statement is entered.
    QCOMPARE(input()->text(), QString()); // ready for the next
}

void TestConsolePanel::history_walksBackAndForthKeepingTheTypedLine() {
    type(QStringLiteral("first"));
    type(QStringLiteral("second"));
    // The repeat is kept once, so the history reads first, second.
    type(QStringLiteral("second")); // a repeat is kept once
    // Typed without Return, so this text stays in the input while the history is walked.
    typeText(QStringLiteral("half typed"));

    // Up at the oldest entry stays there; Down past the newest brings back the half-typed line and
    // stays on it.
    const QList<QPair<Qt::Key, QString>> walk{
        {Qt::Key_Up, "second"},   {Qt::Key_Up, "first"},        {Qt::Key_Up, "first"}, // the oldest
        {Qt::Key_Down, "second"}, {Qt::Key_Down, "half typed"}, {Qt::Key_Down, "half typed"},
        {Qt::Key_Up, "second"}};
    for (const auto &[key, expected] : walk) {
        QTest::keyClick(input(), key);
        QCOMPARE(input()->text(), expected);
    }
    // A statement recalled is entered as it stands, and the walk starts afresh.
    QSignalSpy entered(m_panel.get(), &ConsolePanel::statementEntered);
    QTest::keyClick(input(), Qt::Key_Return);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).toString(), QStringLiteral("second"));
    QTest::keyClick(input(), Qt::Key_Up);
    // "second" is still the newest entry after it is entered again.
    QCOMPARE(input()->text(), QStringLiteral("second"));
    QTest::keyClick(input(), Qt::Key_Down);
    // The line typed before this walk was empty, so Down past the newest gives an empty input.
    QCOMPARE(input()->text(), QString());
}

void TestConsolePanel::controls_namedInBothLanguages() {
    // Every text key the panel uses must have both a Chinese and an English entry.
    for (const char *key : ConsolePanel::textKeys()) {
        QVERIFY2(!LanguageTool::getTranslateStr("cn", key).isEmpty(), key);
        QVERIFY2(!LanguageTool::getTranslateStr("en", key).isEmpty(), key);
    }
    QString lan = QStringLiteral("cn");
    // The lookup reads lan by reference, so changing lan and then calling retranslate switches the
    // language.
    m_panel->setTextLookup(
        [&lan](const char *key) { return LanguageTool::getTranslateStr(lan, key); });
    const char *const names[] = {"consoleLog",      "consoleInput",   "consoleHideMarkers",
                                 "consoleHideJogs", "consoleCopyBtn", "consoleClearBtn"};
    for (const char *name : names)
        QVERIFY2(!control<QWidget>(*m_panel, name)->accessibleName().isEmpty(), name);
    QCOMPARE(control<QCheckBox>(*m_panel, "consoleHideJogs")->text(), QStringLiteral("隐藏点动"));
    lan = QStringLiteral("en");
    m_panel->retranslate();
    QCOMPARE(control<QCheckBox>(*m_panel, "consoleHideJogs")->text(), QStringLiteral("Hide jogs"));
    QCOMPARE(input()->accessibleName(), QStringLiteral("Statement for the arm's prompt"));
}

QTEST_MAIN(TestConsolePanel)
#include "tst_console_panel.moc"
