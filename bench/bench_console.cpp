// The console under a flood of traffic: how long the interface thread goes without turning its
// event loop while lines pour in, and how soon the screen has caught up. A 1 ms timer notes the
// time between its turns; the longest gap is the longest stall a person could notice (the goal
// is under one frame, 16 ms). The traffic comes from a thread of its own through queued calls,
// as the arm's traffic tap delivers it: a download's statements with their echoes and answers
// and a run's markers, 10,000 lines in bursts; then all 10,000 in one go; then a filter turned
// on over a full log. Last, what appending costs the log alone, without a screen.
//
// Usage: bench_console [--pictures DIR]
//   --pictures DIR   also writes the panel with a realistic log in both languages
#include "BenchCommon.h"
#include "ConsolePanel.h"
#include "Controls.h"

#include "ActionFile.h"
#include "Statements.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kLines = 10000;
constexpr int kIdleMs = 1000;
constexpr int kSettleMs = 200;

// One delivery of the tap: a statement sent, or a chunk received.
struct Traffic {
    QString sent;
    QByteArray received;
};

// A download as the line carries it, piece after piece, with the markers of a run between, until
// it makes lines lines: each statement sent, then its echo and its answer received in one chunk.
std::vector<Traffic> flood(int lines) {
    QVector<ActionInfo> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({600 + 10 * i, 100 - i, -200 + i, 50 + i, i % 90, i % 2});
    const QByteArray file = ActionFile::write(rows);
    std::vector<Traffic> traffic;
    int made = 0;
    for (int piece = 0; made < lines; ++piece) {
        const int at = (piece * 128) % file.size();
        const QString statement = Statements::writeBytes(file.mid(at, 128));
        traffic.push_back({statement, {}});
        traffic.push_back({{}, statement.toLatin1() + "\r\n128\r\n>>> "});
        traffic.push_back({{}, "$$>" + QByteArray::number(piece) + "<$$\r\n"});
        made += 4;
    }
    return traffic;
}

// The gaps between the turns of a 1 ms timer while it runs.
class StallProbe final : public QObject {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gaps.push_back(double(now - m_last) / 1e6);
            m_last = now;
            if (m_onTurn) m_onTurn();
        });
    }
    void start(std::function<void()> onTurn = {}) {
        m_gaps.clear();
        m_onTurn = std::move(onTurn);
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    Bench::Spread stop() {
        m_timer.stop();
        return Bench::spread(m_gaps);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_gaps;
    std::function<void()> m_onTurn;
};

// Posts traffic to the panel from a thread of its own, burst after burst.
class Producer final : public QObject {
public:
    Producer(ConsolePanel &panel, std::vector<Traffic> traffic, int burst, int everyMs)
        : m_panel(panel), m_traffic(std::move(traffic)), m_burst(burst) {
        moveToThread(&m_thread);
        m_timer.moveToThread(&m_thread);
        m_timer.setInterval(everyMs);
        connect(&m_timer, &QTimer::timeout, this, &Producer::postBurst);
    }
    ~Producer() override {
        m_thread.quit();
        m_thread.wait();
    }
    void start() {
        m_thread.start();
        QMetaObject::invokeMethod(&m_timer, [this] { m_timer.start(); });
    }

private:
    void postBurst() {
        const size_t end = std::min(m_traffic.size(), m_next + size_t(m_burst));
        for (; m_next < end; ++m_next) {
            const Traffic &item = m_traffic[m_next];
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            ConsolePanel *panel = &m_panel;
            if (!item.sent.isEmpty())
                QMetaObject::invokeMethod(
                    panel, [panel, item, now] { panel->addSent(item.sent, now); },
                    Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    panel, [panel, item, now] { panel->addReceived(item.received, now); },
                    Qt::QueuedConnection);
        }
        if (m_next == m_traffic.size()) m_timer.stop();
    }

    ConsolePanel &m_panel;
    std::vector<Traffic> m_traffic;
    int m_burst;
    size_t m_next = 0;
    QThread m_thread;
    QTimer m_timer;
};

QPlainTextEdit &logView(ConsolePanel &panel) {
    return *control<QPlainTextEdit>(panel, "consoleLog");
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs until the log holds expectedEnd lines and the screen shows every one the filter lets
// through, or a minute has passed; begin runs at the probe's first turn. The time it took,
// from then.
double runUntilCaughtUp(ConsolePanel &panel, StallProbe &probe, qint64 expectedEnd,
                        const std::function<void()> &begin = {}) {
    QElapsedTimer took;
    QEventLoop loop;
    double caughtUpMs = -1;
    int shown = -1; // counted once the log is complete
    probe.start([&] {
        if (!took.isValid()) {
            took.start();
            if (begin) begin();
            return;
        }
        const ConsoleLog &log = panel.log();
        if (log.endNumber() < expectedEnd) return;
        if (shown < 0) {
            shown = 0;
            for (qint64 n = log.firstNumber(); n < log.endNumber(); ++n)
                shown += log.shows(log.line(n)) ? 1 : 0;
        }
        const QTextDocument &document = *logView(panel).document();
        if (document.blockCount() == shown && !document.isEmpty()) {
            caughtUpMs = double(took.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return caughtUpMs;
}

void report(const char *what, const Bench::Spread &gaps, double caughtUpMs) {
    std::printf("%-44s %9.2f %9.2f %9.2f %12.0f\n", what, gaps.median, gaps.p99, gaps.max,
                caughtUpMs);
    Bench::summaryRow("console", QStringLiteral("%1: longest stall").arg(QLatin1String(what)),
                      Bench::ms(gaps.max), Bench::ms(kGoalMs, 0), gaps.max / kGoalMs);
}

void measureFlood(const char *what, int burst, int everyMs) {
    ConsolePanel panel;
    panel.resize(900, 360);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) return;
    std::vector<Traffic> traffic = flood(kLines);
    StallProbe probe;
    Producer producer(panel, std::move(traffic), burst, everyMs);
    const double caughtUp =
        runUntilCaughtUp(panel, probe, kLines, [&producer] { producer.start(); });
    report(what, probe.stop(), caughtUp);
}

void measureRefilter() {
    ConsolePanel panel;
    panel.resize(900, 360);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const Traffic &item : flood(kLines)) {
        if (!item.sent.isEmpty())
            panel.addSent(item.sent, now);
        else
            panel.addReceived(item.received, now);
    }
    StallProbe probe;
    runUntilCaughtUp(panel, probe, kLines);
    probe.stop();
    settle(kSettleMs);

    const double caughtUp = runUntilCaughtUp(panel, probe, kLines, [&panel] {
        control<QCheckBox>(panel, "consoleHideMarkers")->click();
    });
    report("hide markers on a full log", probe.stop(), caughtUp);
}

void measureIdle() {
    StallProbe probe;
    probe.start();
    settle(kIdleMs);
    report("idle (the timer's own jitter)", probe.stop(), 0);
}

// The log alone: what one line costs to append, with the log full and dropping its oldest.
void measureAppending() {
    const std::vector<Traffic> traffic = flood(10 * kLines);
    ConsoleLog log;
    QElapsedTimer timer;
    timer.start();
    for (const Traffic &item : traffic) {
        if (!item.sent.isEmpty())
            log.addSent(item.sent, 0);
        else
            log.addReceived(item.received, 0);
    }
    const double ns = double(timer.nsecsElapsed()) / double(log.endNumber());
    std::printf("\nappending to the log alone: %lld lines, %.0f ns a line\n",
                static_cast<long long>(log.endNumber()), ns);
    Bench::summaryRow("console", QStringLiteral("append one line to the log"),
                      QString::number(ns / 1000.0, 'f', 2) + QStringLiteral(" us"));
}

// A realistic log for a person to look at: a download typed at the prompt and verified (with a
// statement the user typed meanwhile refused), a run's markers, a user's statement answered and
// one that fails with a Traceback.
void fillRealisticLog(ConsolePanel &panel, const QString &refusal) {
    qint64 at = QDateTime(QDate::currentDate(), QTime(10, 15, 2, 120)).toMSecsSinceEpoch();
    auto sent = [&](const QString &statement, int afterMs) {
        at += afterMs;
        panel.addSent(statement, at);
    };
    auto received = [&](const QByteArray &bytes, int afterMs) {
        at += afterMs;
        panel.addReceived(bytes, at);
    };
    auto exchange = [&](const QString &statement, const QByteArray &answer) {
        sent(statement, 40);
        received(statement.toUtf8() + "\r\n" + answer + ">>> ", 12);
    };
    received(">>> ", 0);
    const QVector<ActionInfo> rows{{800, 120, -180, 60, 45, 1}};
    const QByteArray file = ActionFile::write(rows, "\n");
    exchange(Statements::openForWrite(QStringLiteral("3.rob.part")), "");
    for (int from = 0; from < file.size(); from += 128) {
        exchange(Statements::writeBytes(file.mid(from, 128)),
                 QByteArray::number(std::min(128, file.size() - from)) + "\r\n");
        if (from == 0) panel.showNotice(refusal, at + 5);
    }
    exchange(Statements::closeFile(), "");
    exchange(Statements::importBinascii(), "");
    exchange(Statements::crcOpen(QStringLiteral("3.rob.part")), "");
    sent(Statements::crcLoop(), 40);
    received(Statements::crcLoop().toUtf8() + "\r\n... ", 10);
    sent(Statements::endBlock(), 20);
    received("\r\n>>> ", 15);
    exchange(Statements::crcPrint(), "2871306117\r\n");
    exchange(Statements::renameFile(QStringLiteral("3.rob.part"), QStringLiteral("3.rob")), "");
    exchange(Statements::runActionGroup(QStringLiteral("3")), "");
    received("$$>0<$$\r\n", 1000);
    received("$$>1<$$\r\n", 1000);
    received("$$>end<$$\r\n", 800);
    exchange(QStringLiteral("1+41"), "42\r\n");
    exchange(QStringLiteral("arm.grip()"),
             "Traceback (most recent call last):\r\n  File \"<stdin>\", line 1, in <module>\r\n"
             "AttributeError: 'Arm' object has no attribute 'grip'\r\n");
}

bool writePictures(const QString &folder) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) return false;
    bool ok = true;
    for (const char *lan : {"en", "cn"}) {
        ConsolePanel panel;
        panel.setTextLookup([lan](const char *key) {
            return LanguageTool::getTranslateStr(QString::fromLatin1(lan),
                                                 QString::fromLatin1(key));
        });
        panel.resize(960, 820);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel)) return false;
        fillRealisticLog(panel, QString::fromLatin1(lan) == QLatin1String("cn")
                                    ? QStringLiteral("正在下载，语句未发送：1+41")
                                    : QStringLiteral("A download is under way: not sent: 1+41"));
        auto *input = control<QLineEdit>(panel, "consoleInput");
        input->setFocus();
        input->setText(QStringLiteral("nozzle.set_angle(45,1000)"));
        StallProbe probe;
        runUntilCaughtUp(panel, probe, panel.log().endNumber());
        probe.stop();
        settle(kSettleMs);
        const QString path =
            dir.filePath(QStringLiteral("console-%1.png").arg(QString::fromLatin1(lan)));
        const bool saved = panel.grab().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
        ok = ok && saved;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();

    std::printf("%-44s %9s %9s %9s %12s\n", "10,000 lines into the console", "median ms", "p99 ms",
                "max ms", "on screen ms");
    measureIdle();
    measureFlood("bursts of 100 lines every 10 ms", 100, 10);
    measureFlood("bursts of 20 lines every 2 ms", 20, 2);
    measureFlood("all at once", kLines, 1);
    measureRefilter();
    measureAppending();

    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--pictures") == 0 &&
            !writePictures(QString::fromLocal8Bit(argv[i + 1])))
            return 1;
    return 0;
}
