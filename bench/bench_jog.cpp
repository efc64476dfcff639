// The jog round trip against the virtual arm: from a click on the direction pad to the Y label
// showing the position the arm confirmed, set against the line's own floor. The floor is what
// the line cannot do faster: the statement, its echo, the answer and the prompt at 10 bits a
// byte, plus the time the controller takes to answer (measured on an unpaced virtual arm, where
// the line costs next to nothing). Run on a paced line at each baud rate, printed side by side,
// with where the time goes and how long the click holds the interface thread.
//
// Usage: bench_jog [--rounds N] [--baud B]   (default 40 round trips at 115200 and at 9600)
#include "ArmWindow.h"
#include "BenchCommon.h"

#include "Console.h"
#include "Controls.h"
#include "Statements.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWarmUpRounds = 2; // the prompt's first statements are not counted
constexpr int kReplyTimeoutMs = 5000;
constexpr int kReplySamples = 200;
constexpr double kBitsPerByte = 10.0;
// The answer to a move and the prompt after it.
const QByteArray kAnswer = QByteArrayLiteral("True\r\n");
const QByteArray kPrompt = QByteArrayLiteral(">>> ");

QElapsedTimer clock_;

// When the worker printed the statement (just before handing it to the I/O thread) and when
// it printed the reply (just before sending it to the interface thread).
std::atomic<qint64> writtenNs{-1};
std::atomic<qint64> repliedNs{-1};

double msBetween(qint64 fromNs, qint64 toNs) {
    return double(toNs - fromNs) / 1e6;
}

// One step Y+ (even rounds) or back Y- (odd rounds) from the start position.
QString stepStatement(int round) {
    return Statements::setPosition(0, round % 2 == 0 ? -152 : -160, 210, 50);
}

// Bytes on the line for one step, both ways.
int lineBytes() {
    const int statement = stepStatement(0).toUtf8().size() + 2; // with CR LF
    return statement + statement + kAnswer.size() + kPrompt.size();
}

// The same where the echo overlaps the statement, as it does when each byte is echoed as it
// arrives: only the last byte's echo waits, behind the whole statement.
int overlappedLineBytes() {
    const int statement = stepStatement(0).toUtf8().size() + 2;
    return statement + 1 + kAnswer.size() + kPrompt.size();
}

double lineMs(int bytes, int baud) {
    return bytes * kBitsPerByte * 1000.0 / baud;
}

// The controller's own time for a step: statement sent to prompt seen on an unpaced line.
std::vector<double> controllerReplyMs() {
    VirtualArm arm;
    if (!arm.start()) {
        std::fprintf(stderr, "virtual arm: %s\n", qPrintable(arm.errorString()));
        return {};
    }
    RawLine line(arm.portPath());
    if (!line.isOpen()) return {};
    std::vector<double> times;
    for (int i = 0; i < kReplySamples + kWarmUpRounds; ++i) {
        const QByteArray statement = stepStatement(i).toUtf8();
        QElapsedTimer timer;
        timer.start();
        const QByteArray answer = line.ask(statement);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!answer.startsWith(kAnswer)) {
            std::fprintf(stderr, "unexpected answer: %s\n", answer.constData());
            return {};
        }
        if (i >= kWarmUpRounds) times.push_back(ms);
    }
    return times;
}

struct Round {
    double handlerUs = 0; // the interface thread inside the click
    double totalMs = 0;   // click to the confirmed label
    double toWriteMs = 0; // click to the statement written (queue, wake-up)
    double answerMs = 0;  // statement written to reply read (the line and the controller)
    double deliverMs = 0; // reply read to label shown (queued signal)
};

class JogBench {
public:
    explicit JogBench(MainWindow &w) : m_w(w), m_yLabel(control<QLabel>(w, "yValueLabel")) {
        // Connected after the window's own handler, so this runs once the labels are written.
        QObject::connect(&m_w.arm().motion(), &ArmMotion::positionConfirmed, &m_w, [this] {
            m_confirmedNs = clock_.nsecsElapsed();
            m_labelOk = m_yLabel->text() == m_expected;
            if (m_loop) m_loop->quit();
        });
    }

    bool round(int i, Round &out) {
        const bool up = i % 2 == 0;
        m_expected = up ? QStringLiteral("Y:-152mm") : QStringLiteral("Y:-160mm");
        m_confirmedNs = -1;
        m_labelOk = false;
        writtenNs = -1;
        repliedNs = -1;

        auto *button = control<QAbstractButton>(m_w, up ? "upBtn" : "downBtn");
        const qint64 clickNs = clock_.nsecsElapsed();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        const qint64 handledNs = clock_.nsecsElapsed();

        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(kReplyTimeoutMs, &loop, &QEventLoop::quit);
        if (m_confirmedNs < 0) loop.exec();
        m_loop = nullptr;
        if (m_confirmedNs < 0 || !m_labelOk) {
            std::fprintf(stderr, "round %d: no confirmed %s within %d ms (label %s)\n", i,
                         qPrintable(m_expected), kReplyTimeoutMs, qPrintable(m_yLabel->text()));
            return false;
        }
        out.handlerUs = double(handledNs - clickNs) / 1e3;
        out.totalMs = msBetween(clickNs, m_confirmedNs);
        out.toWriteMs = msBetween(clickNs, writtenNs.load());
        out.answerMs = msBetween(writtenNs.load(), repliedNs.load());
        out.deliverMs = msBetween(repliedNs.load(), m_confirmedNs);
        return true;
    }

private:
    MainWindow &m_w;
    QLabel *m_yLabel;
    QString m_expected;
    qint64 m_confirmedNs = -1;
    bool m_labelOk = false;
    QEventLoop *m_loop = nullptr;
};

struct Column {
    int baud = 0;
    double floorMs = 0;
    double overlappedFloorMs = 0;
    Bench::Spread total, toWrite, answer, deliver, handler;
};

// Round trips through the window on a line paced at baud.
bool measure(int baud, int rounds, double replyMs, Column &column) {
    column.baud = baud;
    column.floorMs = lineMs(lineBytes(), baud) + replyMs;
    column.overlappedFloorMs = lineMs(overlappedLineBytes(), baud) + replyMs;
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = baud;
    if (!a.start(options)) {
        std::fprintf(stderr, "could not connect to a virtual arm at %d baud\n", baud);
        return false;
    }
    // The window prints every statement and reply; keep only the two moments of a step. Set
    // after the window's harness, which keeps the printed lines otherwise.
    Console::setSink([](const QString &line) {
        if (line.startsWith(QLatin1String("command:arm.set_position(")))
            writtenNs = clock_.nsecsElapsed();
        else if (!line.startsWith(QLatin1String("command:")) &&
                 (line.contains(QLatin1String("True")) || line.contains(QLatin1String("False"))))
            repliedNs = clock_.nsecsElapsed();
    });
    MainWindow &w = a.w();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "the window was not exposed\n");
    JogBench bench(w);
    Round scratch;
    for (int i = 0; i < kWarmUpRounds; ++i)
        if (!bench.round(i, scratch)) return false;
    std::vector<double> handler, total, toWrite, answer, deliver;
    for (int i = 0; i < rounds; ++i) {
        Round r;
        if (!bench.round(i, r)) return false;
        handler.push_back(r.handlerUs);
        total.push_back(r.totalMs);
        toWrite.push_back(r.toWriteMs);
        answer.push_back(r.answerMs);
        deliver.push_back(r.deliverMs);
    }
    column.total = Bench::spread(total);
    column.toWrite = Bench::spread(toWrite);
    column.answer = Bench::spread(answer);
    column.deliver = Bench::spread(deliver);
    column.handler = Bench::spread(handler);
    return true;
}

void printRow(const char *what, const std::vector<Column> &columns,
              const std::function<double(const Column &)> &value, const char *unit,
              int decimals = 2) {
    std::printf("  %-44s", what);
    for (const Column &c : columns)
        std::printf(" %12.*f %-2s", decimals, value(c), unit);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();
    clock_.start();
    // An even count brings the arm back where it started.
    const int rounds = std::max(2, Bench::intOption(argc, argv, "--rounds", 40) / 2 * 2);
    const int onlyBaud = Bench::intOption(argc, argv, "--baud", 0);
    const std::vector<int> bauds =
        onlyBaud > 0 ? std::vector<int>{onlyBaud} : std::vector<int>{115200, 9600};

    const Bench::Spread reply = Bench::spread(controllerReplyMs());
    if (reply.count == 0) return 1;

    std::vector<Column> columns;
    for (const int baud : bauds) {
        Column column;
        if (!measure(baud, rounds, reply.median, column)) return 1;
        columns.push_back(column);
    }

    std::printf("jog round trips against the virtual arm, %d per line speed (medians unless "
                "told)\n",
                rounds);
    std::printf("  %-44s", "");
    for (const Column &c : columns)
        std::printf(" %10d baud", c.baud);
    std::printf("\n");
    const int bytes = lineBytes();
    printRow(
        "bytes of statement, echo, answer, prompt", columns,
        [bytes](const Column &) { return double(bytes); }, "", 0);
    printRow(
        "  their time on the line", columns,
        [bytes](const Column &c) { return lineMs(bytes, c.baud); }, "ms");
    printRow(
        "  controller's reply (unpaced arm)", columns,
        [&reply](const Column &) { return reply.median; }, "ms", 3);
    printRow(
        "floor", columns, [](const Column &c) { return c.floorMs; }, "ms");
    printRow(
        "floor with the echo overlapping the statement", columns,
        [](const Column &c) { return c.overlappedFloorMs; }, "ms");
    printRow(
        "round trip", columns, [](const Column &c) { return c.total.median; }, "ms");
    printRow(
        "round trip p90", columns, [](const Column &c) { return c.total.p90; }, "ms");
    printRow(
        "round trip max", columns, [](const Column &c) { return c.total.max; }, "ms");
    printRow(
        "round trip / floor", columns, [](const Column &c) { return c.total.median / c.floorMs; },
        "x", 3);
    printRow(
        "round trip / floor with the echo overlapping", columns,
        [](const Column &c) { return c.total.median / c.overlappedFloorMs; }, "x", 3);
    printRow(
        "  click to statement written", columns, [](const Column &c) { return c.toWrite.median; },
        "ms", 3);
    printRow(
        "  written to reply read", columns, [](const Column &c) { return c.answer.median; }, "ms",
        3);
    printRow(
        "  reply read to label shown", columns, [](const Column &c) { return c.deliver.median; },
        "ms", 3);
    printRow(
        "interface thread inside the click", columns,
        [](const Column &c) { return c.handler.median; }, "us", 1);

    Bench::summaryRow("jog", QStringLiteral("controller's reply (unpaced, median)"),
                      Bench::ms(reply.median, 3));
    for (const Column &c : columns) {
        const QString floor = Bench::ms(c.floorMs);
        const QString at = QStringLiteral(" at %1 baud").arg(c.baud);
        Bench::summaryRow("jog", QStringLiteral("round trip median") + at,
                          Bench::ms(c.total.median), floor, c.total.median / c.floorMs);
        Bench::summaryRow("jog", QStringLiteral("round trip p90") + at, Bench::ms(c.total.p90),
                          floor, c.total.p90 / c.floorMs);
        Bench::summaryRow("jog", QStringLiteral("round trip median, echo overlapped") + at,
                          Bench::ms(c.total.median), Bench::ms(c.overlappedFloorMs),
                          c.total.median / c.overlappedFloorMs);
        Bench::summaryRow("jog", QStringLiteral("UI thread in the click (median)") + at,
                          QString::number(c.handler.median, 'f', 1) + QStringLiteral(" us"));
    }
    return 0;
}
