// The jog round trip against the virtual arm: from a click on the direction pad to the Y
// label showing the position the arm confirmed. The worker's fixed pause after writing (30 ms)
// and the quiet time that ends a read (10 ms) make 40 ms the floor; the figures say how far
// above it a step lands, where the rest goes, and how long the click itself holds the
// interface thread (it only queues a task).
//
// Usage: bench_jog [--rounds N]   (default 50 round trips per way of clicking)
#include "ArmWindow.h"
#include "BenchCommon.h"
#include "Controls.h"

#include "Console.h"
#include "ControlButton.h"
#include "ControlView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr double kFloorMs = 30.0 + 10.0; // pause after writing + the read's quiet time
constexpr int kWarmUpRounds = 2;         // the prompt's first statements are not counted
constexpr int kReplyTimeoutMs = 5000;

QElapsedTimer clock_;

// When the worker printed the statement (just before handing it to the I/O thread) and when
// it printed the reply (just before sending it to the interface thread).
std::atomic<qint64> writtenNs{-1};
std::atomic<qint64> repliedNs{-1};

double msBetween(qint64 fromNs, qint64 toNs) {
    return double(toNs - fromNs) / 1e6;
}

struct Round {
    double handlerUs = 0; // the interface thread inside the click
    double totalMs = 0;   // click to the confirmed label
    double toWriteMs = 0; // click to the statement written (queue, wake-up, drain)
    double answerMs = 0;  // statement written to reply read (pause + read until quiet)
    double deliverMs = 0; // reply read to label shown (queued signal)
};

class JogBench {
public:
    explicit JogBench(MainWindow &w) : m_w(w) {
        // Connected after the window's own handler, so this runs once the labels are written.
        QObject::connect(&m_w.arm(), &Arm::positionConfirmed, &m_w, [this] {
            m_confirmedNs = clock_.nsecsElapsed();
            m_labelOk = control<QLabel>(m_w, "yValueLabel")->text() == m_expected;
            if (m_loop) m_loop->quit();
        });
    }

    // One step Y+ (even rounds) or back Y- (odd rounds), so the arm stays within reach.
    bool round(int i, bool viaPad, Round &out) {
        const bool up = i % 2 == 0;
        m_expected = up ? QStringLiteral("Y:-152mm") : QStringLiteral("Y:-160mm");
        m_confirmedNs = -1;
        m_labelOk = false;
        writtenNs = -1;
        repliedNs = -1;

        const qint64 clickNs = clock_.nsecsElapsed();
        if (viaPad) {
            ControlButton *button = up ? control<ControlView>(m_w, "controlView")->upBtn
                                       : control<ControlView>(m_w, "controlView")->downBtn;
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        } else {
            (up ? control<ControlView>(m_w, "controlView")->upBtn
                : control<ControlView>(m_w, "controlView")->downBtn)
                ->click();
        }
        const qint64 handledNs = clock_.nsecsElapsed();

        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(kReplyTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        if (m_confirmedNs < 0 || !m_labelOk) {
            std::fprintf(stderr, "round %d: no confirmed %s within %d ms (label %s)\n", i,
                         qPrintable(m_expected), kReplyTimeoutMs,
                         qPrintable(control<QLabel>(m_w, "yValueLabel")->text()));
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
    QString m_expected;
    qint64 m_confirmedNs = -1;
    bool m_labelOk = false;
    QEventLoop *m_loop = nullptr;
};

void printSpread(const char *what, const std::vector<double> &values, const char *unit) {
    const Bench::Spread s = Bench::spread(values);
    std::printf("  %-34s %9.3f %9.3f %9.3f %9.3f  %s\n", what, s.min, s.median, s.p90, s.max, unit);
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();
    clock_.start();
    // An even count brings the arm back where it started before the next way of clicking.
    const int rounds = std::max(2, Bench::intOption(argc, argv, "--rounds", 50) / 2 * 2);

    ArmWindow a;
    if (!a.start()) {
        std::fprintf(stderr, "could not connect to a virtual arm\n");
        return 1;
    }
    // The window prints every statement and reply; keep only the two moments of a step.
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
        if (!bench.round(i, true, scratch)) return 1;

    std::printf("jog round trips against the virtual arm, %d per way, floor %.0f ms\n", rounds,
                kFloorMs);
    std::printf("  %-34s %9s %9s %9s %9s\n", "", "min", "median", "p90", "max");
    for (const bool viaPad : {true, false}) {
        std::vector<double> handler, total, toWrite, answer, deliver;
        for (int i = 0; i < rounds; ++i) {
            Round r;
            if (!bench.round(i, viaPad, r)) return 1;
            handler.push_back(r.handlerUs);
            total.push_back(r.totalMs);
            toWrite.push_back(r.toWriteMs);
            answer.push_back(r.answerMs);
            deliver.push_back(r.deliverMs);
        }
        std::printf("%s\n", viaPad ? "clicking the pad's buttons (press + release events)"
                                   : "calling handleControl directly");
        printSpread("round trip", total, "ms");
        printSpread("  click to statement written", toWrite, "ms");
        printSpread("  written to reply read", answer, "ms");
        printSpread("  reply read to label shown", deliver, "ms");
        printSpread(viaPad ? "interface thread inside the click" : "interface thread in handler",
                    handler, "us");

        const Bench::Spread t = Bench::spread(total);
        const Bench::Spread h = Bench::spread(handler);
        const QString how = viaPad ? QStringLiteral("pad click") : QStringLiteral("handleControl");
        const QString floor = Bench::ms(kFloorMs, 0);
        if (viaPad) {
            Bench::summaryRow("jog", QStringLiteral("round trip median (%1)").arg(how),
                              Bench::ms(t.median), floor, t.median / kFloorMs);
            Bench::summaryRow("jog", QStringLiteral("round trip p90 (%1)").arg(how),
                              Bench::ms(t.p90), floor, t.p90 / kFloorMs);
            Bench::summaryRow("jog", QStringLiteral("round trip max (%1)").arg(how),
                              Bench::ms(t.max), floor, t.max / kFloorMs);
            Bench::summaryRow("jog", QStringLiteral("  of which written to reply read (median)"),
                              Bench::ms(Bench::spread(answer).median), floor,
                              Bench::spread(answer).median / kFloorMs);
        } else {
            Bench::summaryRow("jog", QStringLiteral("round trip median (%1)").arg(how),
                              Bench::ms(t.median), floor, t.median / kFloorMs);
        }
        Bench::summaryRow("jog", QStringLiteral("UI thread blocked by %1 (median)").arg(how),
                          QString::number(h.median, 'f', 1) + QStringLiteral(" us"));
        Bench::summaryRow("jog", QStringLiteral("UI thread blocked by %1 (max)").arg(how),
                          QString::number(h.max, 'f', 1) + QStringLiteral(" us"));
    }
    return 0;
}
