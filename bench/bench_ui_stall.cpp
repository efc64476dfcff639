// How long the interface thread goes without turning its event loop while the arm is busy: a
// 1 ms timer notes the time between its turns, and the longest gap is the longest stall a
// person could notice (the goal is under one frame, 16 ms). Measured idle (the timer's own
// jitter), during a download of a group, and during an online run of a short table played at
// real speed, split into its upload and its playing (the arm's line paced as the real one, at
// 115200 baud), and while the user disconnects during a download to a device that has stopped
// reading (the download waits for a prompt that does not come). Every event the thread
// handles is timed too, on the clock and on the thread's processor time, and the scheduler's
// account says how long the thread was ready but waiting for a processor: on a busy machine a gap
// can be long with the program doing nothing, and the figures tell the two apart. Redrawing is
// measured with a long table: during an online run of 1,000 rows, whose every row moves the
// table's selection, the workspace view's marked point and the progress bar, and while the user
// turns the workspace view by dragging it with that path in it. The download and the long run
// are measured again with the console shown, whose log takes every statement and every chunk
// of the line and shows it. Last, the autosave of a
// 1,000-row table after one change: the interface thread reads the cells, the recovery store's
// thread encodes and writes them.
//
// Usage: bench_ui_stall [--full] [--rows N]   (download of 100 rows; --full: 1000 rows)
#include "ArmWindow.h"
#include "BenchCommon.h"
#include "ConsoleController.h"
#include "Controls.h"

#include "ImagButton.h"
#include "NumberEdit.h"
#include "PtyPair.h"
#include "RecoveryStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <limits>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kIdleMs = 2000;
constexpr int kOnlineRows = 20;
constexpr int kOnlineDurationMs = 100; // per row, played at real speed
constexpr int kSettleMs = 300;
// Within the second the download waits for the deaf device's first prompt.
constexpr int kDisconnectAfterMs = 500;
constexpr int kAutosaveRows = 1000;
constexpr int kLongRunRows = 1000;
constexpr int kLongRunDurationMs = 30; // the shortest time a row may take
constexpr int kOrbitMs = 3000;
constexpr int kPointerEveryMs = 8; // as often as a mouse reports its moves

QElapsedTimer clock_;

// Times every event the interface thread delivers from its loop (not those sent from inside
// another handler), so a long gap can be put down to the handler that made it, or to none.
// A queued call names no slot; the probes below name it: each is connected after the window's
// own handler of a notice, so it runs right after that handler.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Delivery {
        qint64 endNs;
        double ms;
        double cpuMs; // the thread's processor time within it; the rest it waited
        QString what;
    };
    static constexpr double kNotedMs = 1.0; // shorter deliveries only count toward busyNs()

    bool notify(QObject *receiver, QEvent *event) override {
        if (thread() != QThread::currentThread() || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const qint64 startNs = clock_.nsecsElapsed();
        const qint64 startCpuNs = threadCpuNs();
        const QEvent::Type type = event->type();
        // A handler may delete its own receiver (a single-shot timer does).
        const QPointer<QObject> alive(receiver);
        const bool result = QApplication::notify(receiver, event);
        const qint64 endNs = clock_.nsecsElapsed();
        const double cpuMs = double(threadCpuNs() - startCpuNs) / 1e6;
        --m_depth;
        m_busyNs += endNs - startNs;
        const double ms = double(endNs - startNs) / 1e6;
        if (ms >= kNotedMs) {
            QString what =
                QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type));
            if (alive) what += QStringLiteral(" to ") + describe(alive);
            m_noted.push_back({endNs, ms, cpuMs, what});
        }
        return result;
    }

    qint64 busyNs() const { return m_busyNs; }
    void probe(const char *handler) { m_probes.emplace_back(clock_.nsecsElapsed(), handler); }

    // The longest deliveries that ended within a span, longest first, with the handler a probe
    // names for a queued call.
    std::vector<Delivery> longest(qint64 fromNs, qint64 toNs, size_t count) const {
        std::vector<Delivery> out;
        for (const Delivery &d : m_noted)
            if (d.endNs >= fromNs && (toNs < 0 || d.endNs < toNs)) out.push_back(d);
        std::sort(out.begin(), out.end(),
                  [](const Delivery &a, const Delivery &b) { return a.ms > b.ms; });
        if (out.size() > count) out.resize(count);
        for (Delivery &d : out) {
            if (!d.what.startsWith(QLatin1String("MetaCall"))) continue;
            const qint64 startNs = d.endNs - qint64(d.ms * 1e6);
            for (const auto &[ns, handler] : m_probes)
                if (ns >= startNs && ns - d.endNs < kProbeWindowNs) {
                    d.what += QStringLiteral(" (") + QLatin1String(handler) + QLatin1Char(')');
                    break;
                }
        }
        return out;
    }

private:
    // Class and name; an unnamed object (a timer) by its parent, which says whose it is.
    static QString describe(const QObject *object) {
        QString text = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            text += QStringLiteral(" '%1'").arg(object->objectName());
        else if (object->parent())
            text += QStringLiteral(" of ") + describe(object->parent());
        return text;
    }

    static qint64 threadCpuNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    static constexpr qint64 kProbeWindowNs = 2000000;
    int m_depth = 0;
    qint64 m_busyNs = 0;
    std::deque<Delivery> m_noted;
    std::vector<std::pair<qint64, const char *>> m_probes;
};

void connectProbes(TimedApplication &app, MainWindow &w) {
    auto probe = [&](auto *sender, auto signal, const char *handler) {
        QObject::connect(
            sender, signal, &w, [&app, handler] { app.probe(handler); }, Qt::QueuedConnection);
    };
    Arm *arm = &w.arm();
    probe(arm, &Arm::portLost, "PortPanel::portLost");
    probe(&arm->groups(), &GroupStore::downloadFinished, "StoredGroupsPanel::downloadFinished");
    probe(&arm->onlineRun(), &OnlineRun::runOver, "RunOnlinePanel::runOver");
    probe(&arm->onlineRun(), &OnlineRun::rowStarted, "RunOnlinePanel::rowStarted");
    probe(&arm->motion(), &ArmMotion::positionRead, "ActionEditor::positionRead");
    probe(&arm->motion(), &ArmMotion::homeReached, "JogPanel::homeReached");
    probe(&arm->motion(), &ArmMotion::positionConfirmed, "JogPanel, positionConfirmed");
}

// The interface thread's processor time and its time spent ready to run but waiting for a
// processor (the scheduler's own account): a gap with neither was spent waiting for events,
// one with little processor time but a long wait was spent queued on a busy machine.
struct ThreadClock {
    qint64 cpuNs = 0;
    qint64 queuedNs = 0;
    long sleeps = 0; // voluntary context switches: waits for events, locks, the disk
    static ThreadClock now() {
        ThreadClock c;
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) == 0) c.sleeps = usage.ru_nvcsw;
        if (FILE *f = std::fopen("/proc/thread-self/schedstat", "r")) {
            long long cpu = 0, queued = 0;
            if (std::fscanf(f, "%lld %lld", &cpu, &queued) == 2) {
                c.cpuNs = cpu;
                c.queuedNs = queued;
            }
            std::fclose(f);
        }
        return c;
    }
};

// Notes the gaps between turns of the event loop of the thread it lives on.
class StallMeter final {
public:
    struct Gap {
        qint64 endNs;
        double ms;
        double cpuMs;    // the thread's processor time within the gap
        double eventsMs; // time inside event handlers within the gap
        double queuedMs; // ready to run, waiting for a processor
        long sleeps;     // times the thread went to sleep within the gap
    };

    explicit StallMeter(const TimedApplication &app) : m_app(app) {
        m_timer.setObjectName(QStringLiteral("stall meter"));
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }

    void start() {
        m_gaps.clear();
        m_last = {clock_.nsecsElapsed(), ThreadClock::now(), m_app.busyNs()};
        m_startNs = m_last.ns;
        m_timer.start();
    }
    void stop() {
        turn();
        m_timer.stop();
        m_stopNs = m_last.ns;
    }
    qint64 startNs() const { return m_startNs; }
    qint64 stopNs() const { return m_stopNs; }
    // Gaps whose end fell between two moments, for splitting a run into phases.
    std::vector<Gap> gaps(qint64 fromNs = 0, qint64 toNs = -1) const {
        std::vector<Gap> out;
        for (const Gap &g : m_gaps)
            if (g.endNs >= fromNs && (toNs < 0 || g.endNs < toNs)) out.push_back(g);
        return out;
    }

private:
    struct Mark {
        qint64 ns;
        ThreadClock thread;
        qint64 busyNs;
    };

    void turn() {
        const Mark now{clock_.nsecsElapsed(), ThreadClock::now(), m_app.busyNs()};
        m_gaps.push_back({now.ns, double(now.ns - m_last.ns) / 1e6,
                          double(now.thread.cpuNs - m_last.thread.cpuNs) / 1e6,
                          double(now.busyNs - m_last.busyNs) / 1e6,
                          double(now.thread.queuedNs - m_last.thread.queuedNs) / 1e6,
                          now.thread.sleeps - m_last.thread.sleeps});
        m_last = now;
    }

    const TimedApplication &m_app;
    QTimer m_timer;
    Mark m_last{};
    qint64 m_startNs = 0;
    qint64 m_stopNs = 0;
    // A deque grows without copying: a vector's growth at 100,000 turns stalls the meter's
    // own timer for tens of milliseconds.
    std::deque<Gap> m_gaps;
};

void report(const TimedApplication &app, const QString &scenario, const StallMeter &meter,
            qint64 fromNs = 0, qint64 toNs = -1) {
    const std::vector<StallMeter::Gap> gaps = meter.gaps(fromNs, toNs);
    std::vector<double> lengths;
    for (const StallMeter::Gap &g : gaps)
        lengths.push_back(g.ms);
    const Bench::Spread s = Bench::spread(lengths);
    const std::vector<TimedApplication::Delivery> top =
        app.longest(std::max(fromNs, meter.startNs()), toNs < 0 ? meter.stopNs() + 1 : toNs, 1);
    const double handlerMs = top.empty() ? 0.0 : top.front().ms;
    std::printf("%-46s %7d %8.2f %8.2f %9.2f %9.2f\n", qPrintable(scenario), s.count, s.median,
                s.p99, s.max, handlerMs);
    const double handlerCpuMs = top.empty() ? 0.0 : top.front().cpuMs;
    if (!top.empty())
        std::printf("    longest handler: %s, %.2f ms of it on a processor\n",
                    qPrintable(top.front().what), handlerCpuMs);
    // What the thread did in the longest gap: ran handlers, waited for a processor, or slept
    // past its timer because the wake-up itself came late (a held-up virtual processor delays
    // every timer on it at once; the program cannot cause or avoid that).
    const auto longest = std::max_element(gaps.begin(), gaps.end(),
                                          [](const auto &a, const auto &b) { return a.ms < b.ms; });
    if (longest != gaps.end()) {
        const double overslept = longest->ms - longest->eventsMs - longest->queuedMs;
        const char *cause = longest->eventsMs >= longest->ms / 2 ? "mostly in handlers"
                            : longest->queuedMs >= longest->ms / 2
                                ? "mostly waiting for a processor"
                            : overslept >= longest->ms / 2 ? "mostly asleep past its timer"
                                                           : "mixed";
        std::printf("    longest gap, %.3f s in: %.2f ms in handlers, %.2f ms on a processor, "
                    "%.2f ms queued for one, %ld sleeps: %s\n",
                    double(longest->endNs - meter.startNs()) / 1e9 - longest->ms / 1e3,
                    longest->eventsMs, longest->cpuMs, longest->queuedMs, longest->sleeps, cause);
        const qint64 gapStartNs = longest->endNs - qint64(longest->ms * 1e6);
        for (const TimedApplication::Delivery &d : app.longest(gapStartNs, longest->endNs + 1, 4))
            std::printf("        %.2f ms (%.2f ms on a processor) in %s\n", d.ms, d.cpuMs,
                        qPrintable(d.what));
    }
    // The longest redraw of the window on its own: where a gap comes from another handler
    // (the port check's enumeration of the ports, say), this tells what drawing costs.
    double redrawMs = 0.0, redrawCpuMs = 0.0;
    for (const TimedApplication::Delivery &d :
         app.longest(std::max(fromNs, meter.startNs()), toNs < 0 ? meter.stopNs() + 1 : toNs,
                     std::numeric_limits<size_t>::max()))
        if (d.what.startsWith(QLatin1String("UpdateRequest")) ||
            d.what.startsWith(QLatin1String("Paint"))) {
            redrawMs = d.ms;
            redrawCpuMs = d.cpuMs;
            break;
        }
    std::printf("    longest redraw: %.2f ms, %.2f ms of it on a processor\n", redrawMs,
                redrawCpuMs);
    std::fflush(stdout);
    const QString goal = Bench::ms(kGoalMs, 0) + QStringLiteral(" goal");
    Bench::summaryRow("ui_stall", scenario + QStringLiteral(": longest gap"), Bench::ms(s.max),
                      goal, s.max / kGoalMs);
    Bench::summaryRow("ui_stall", scenario + QStringLiteral(": p99 gap"), Bench::ms(s.p99), goal,
                      s.p99 / kGoalMs);
    Bench::summaryRow("ui_stall", scenario + QStringLiteral(": longest redraw"),
                      Bench::ms(redrawMs) + QStringLiteral(" (cpu ") + Bench::ms(redrawCpuMs) +
                          QLatin1Char(')'),
                      goal, redrawMs / kGoalMs);
    Bench::summaryRow("ui_stall", scenario + QStringLiteral(": longest handler"),
                      Bench::ms(handlerMs) + QStringLiteral(" (cpu ") + Bench::ms(handlerCpuMs) +
                          QLatin1Char(')'),
                      goal, handlerMs / kGoalMs);
}

void fillTable(MainWindow &w, int rows, int durationMs) {
    w.group().reset({}, -1);
    for (int i = 0; i < rows; ++i) {
        { w.arm().motion().setWorking({100 + i % 150, -(120 + i % 90), 20 + i % 250}); }
        control<NumberEdit>(w, "actionTimeEdit")->setText(QString::number(durationMs));
        control<ImagButton>(w, "addActionBtn")->click();
    }
}

// Runs the event loop until signal of w has arrived (handled after the window's own handler)
// and a little longer, or until the time-out; the meter runs meanwhile. The click happens inside
// the loop, so its own handling counts as a stall like any other.
template <typename Sender, typename Signal>
bool measure(TimedApplication &app, MainWindow &w, StallMeter &meter, QAbstractButton *button,
             const char *handler, Sender *sender, Signal signal, int timeoutMs) {
    QEventLoop loop;
    bool arrived = false;
    const QMetaObject::Connection c = QObject::connect(
        sender, signal, &loop,
        [&] {
            arrived = true;
            // What the end shows (a notice, a picture) is drawn in the next turns.
            QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        },
        Qt::QueuedConnection);
    meter.start();
    // A queued call, as the window's notices are: the probe names it.
    QTimer::singleShot(0, &w, [&app, button, handler] {
        click(button);
        app.probe(handler);
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    meter.stop();
    QObject::disconnect(c);
    return arrived;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    TimedApplication app(argc, argv);
    Bench::prepareProgram();
    clock_.start();
    const int uploadRows =
        Bench::intOption(argc, argv, "--rows", Bench::hasFlag(argc, argv, "--full") ? 1000 : 100);

    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1;     // the online run plays at the arm's own pace
    options.baud = 115200; // and the line carries no more than the real one
    if (!a.start(options)) {
        std::fprintf(stderr, "could not connect to a virtual arm\n");
        return 1;
    }
    Bench::dropDiagnostics();
    MainWindow &w = a.w();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "the window was not exposed\n");
    StallMeter meter(app);
    connectProbes(app, w);

    std::printf("gaps between event-loop turns of the interface thread (1 ms timer)\n");
    std::printf("%-46s %7s %8s %8s %9s %9s\n", "ms", "turns", "median", "p99", "longest",
                "handler");

    // Not QTest::qWait: it sleeps 10 ms between its rounds of events.
    meter.start();
    QEventLoop idle;
    QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
    idle.exec();
    meter.stop();
    report(app, QStringLiteral("idle, connected"), meter);

    // Adding a row is a click too; at the end of a long table it costs the most.
    fillTable(w, uploadRows - 1, 500);
    QElapsedTimer addClock;
    addClock.start();
    control<ImagButton>(w, "addActionBtn")->click();
    const double addMs = double(addClock.nsecsElapsed()) / 1e6;
    std::printf("%-46s %7s %8s %8s %9s %9.2f\n",
                qPrintable(QStringLiteral("adding row %1 (one click)").arg(uploadRows)), "", "", "",
                "", addMs);
    Bench::summaryRow("ui_stall", QStringLiteral("adding row %1 (one click)").arg(uploadRows),
                      Bench::ms(addMs), Bench::ms(kGoalMs, 0) + QStringLiteral(" goal"),
                      addMs / kGoalMs);

    control<QComboBox>(w, "actionCombox")->setCurrentText(QStringLiteral("9"));
    const int uploadTimeoutMs = 30000 + uploadRows * 1000;
    if (!measure(app, w, meter, control<ImagButton>(w, "downloadBtn"),
                 "StoredGroupsPanel::download", &w.arm().groups(), &GroupStore::downloadFinished,
                 uploadTimeoutMs)) {
        std::fprintf(stderr, "the download did not finish\n");
        return 1;
    }
    report(app, QStringLiteral("download of %1 rows").arg(uploadRows), meter);

    fillTable(w, kOnlineRows, kOnlineDurationMs);
    qint64 firstMarkNs = -1;
    QObject::connect(&w.arm().onlineRun(), &OnlineRun::rowStarted, &w, [&] {
        if (firstMarkNs < 0) firstMarkNs = clock_.nsecsElapsed();
    });
    if (!measure(app, w, meter, control<QPushButton>(w, "runOnlineBtn"),
                 "RunOnlinePanel::runClicked", &w.arm().onlineRun(), &OnlineRun::runOver, 120000)) {
        std::fprintf(stderr, "the online run did not end\n");
        return 1;
    }
    if (w.arm().mode() != ArmModes::Mode::Idle || firstMarkNs < 0) {
        std::fprintf(stderr, "the online run did not play through\n");
        return 1;
    }
    const QString online =
        QStringLiteral("online run, %1 rows x %2 ms").arg(kOnlineRows).arg(kOnlineDurationMs);
    report(app, online + QStringLiteral(", upload"), meter, 0, firstMarkNs);
    report(app, online + QStringLiteral(", playing"), meter, firstMarkNs);

    // A long table played through: a row marked every 30 ms, each redrawing the table's
    // selection, the view's marked point and the progress bar.
    fillTable(w, kLongRunRows, kLongRunDurationMs);
    firstMarkNs = -1;
    if (!measure(app, w, meter, control<QPushButton>(w, "runOnlineBtn"),
                 "RunOnlinePanel::runClicked", &w.arm().onlineRun(), &OnlineRun::runOver,
                 60000 + kLongRunRows * (kLongRunDurationMs + 100))) {
        std::fprintf(stderr, "the long online run did not end\n");
        return 1;
    }
    if (w.arm().mode() != ArmModes::Mode::Idle || firstMarkNs < 0) {
        std::fprintf(stderr, "the long online run did not play through\n");
        return 1;
    }
    const QString longRun =
        QStringLiteral("online run, %1 rows x %2 ms").arg(kLongRunRows).arg(kLongRunDurationMs);
    report(app, longRun + QStringLiteral(", upload"), meter, 0, firstMarkNs);
    report(app, longRun + QStringLiteral(", playing"), meter, firstMarkNs);

    // Turning the workspace view by dragging it, with the long table's path in it: the pointer
    // moves to and fro as a hand moves a mouse, each move redrawing the view.
    auto *view = w.findChild<QWidget *>(QStringLiteral("workspaceView"));
    if (!view || !view->isVisible()) {
        std::fprintf(stderr, "the workspace view is not shown\n");
        return 1;
    }
    const auto pointer = [view](QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                                Qt::MouseButtons held) {
        QCoreApplication::postEvent(view, new QMouseEvent(type, at, view->mapTo(view->window(), at),
                                                          view->mapToGlobal(at), button, held,
                                                          Qt::NoModifier));
    };
    QPoint at = view->rect().center();
    int moves = 0;
    QTimer mover;
    mover.setInterval(kPointerEveryMs);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        // A hundred moves one way, then back.
        at += QPoint((moves / 100) % 2 ? -3 : 3, (moves / 50) % 2 ? -1 : 1);
        pointer(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        ++moves;
    });
    QEventLoop orbit;
    meter.start();
    pointer(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mover.start();
    QTimer::singleShot(kOrbitMs, &orbit, [&] {
        mover.stop();
        pointer(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QTimer::singleShot(kSettleMs, &orbit, &QEventLoop::quit);
    });
    orbit.exec();
    meter.stop();
    report(app,
           QStringLiteral("orbiting the view, %1 moves, %2-row path").arg(moves).arg(kLongRunRows),
           meter);

    // The same floods with the console shown: every statement sent and every chunk received goes
    // into its log, and onto the screen in slices.
    w.console().setShown(true);
    fillTable(w, uploadRows, 500);
    if (!measure(app, w, meter, control<ImagButton>(w, "downloadBtn"),
                 "StoredGroupsPanel::download", &w.arm().groups(), &GroupStore::downloadFinished,
                 uploadTimeoutMs)) {
        std::fprintf(stderr, "the download with the console shown did not finish\n");
        return 1;
    }
    report(app, QStringLiteral("download of %1 rows, console shown").arg(uploadRows), meter);
    fillTable(w, kLongRunRows, kLongRunDurationMs);
    firstMarkNs = -1;
    if (!measure(app, w, meter, control<QPushButton>(w, "runOnlineBtn"),
                 "RunOnlinePanel::runClicked", &w.arm().onlineRun(), &OnlineRun::runOver,
                 60000 + kLongRunRows * (kLongRunDurationMs + 100)) ||
        w.arm().mode() != ArmModes::Mode::Idle || firstMarkNs < 0) {
        std::fprintf(stderr, "the long online run with the console shown did not play through\n");
        return 1;
    }
    report(app, longRun + QStringLiteral(", console shown, upload"), meter, 0, firstMarkNs);
    report(app, longRun + QStringLiteral(", console shown, playing"), meter, firstMarkNs);
    w.console().setShown(false);

    // A device that has stopped reading, with far more waiting for it than the line holds:
    // the download waits for its answer when the user picks the disconnect entry.
    PtyPair deaf;
    const QString deafName = QStringLiteral("deaf-arm");
    const QString disconnectEntry = w.language().text("disconnect");
    if (!deaf.isValid() ||
        !QFile::link(deaf.slavePath(), QDir(a.arm.portsDir()).filePath(deafName)) ||
        !pickInSelector(w, disconnectEntry) || !pickInSelector(w, deafName) || !w.arm().isOpen()) {
        std::fprintf(stderr, "could not connect to a device that reads nothing\n");
        return 1;
    }
    w.arm().link().write(QString(1 << 20, QLatin1Char('x')));
    QTimer::singleShot(kDisconnectAfterMs, &w, [&app, &w, disconnectEntry] {
        pickInSelector(w, disconnectEntry);
        app.probe("PortPanel::portChosen");
    });
    if (!measure(app, w, meter, control<ImagButton>(w, "downloadBtn"),
                 "StoredGroupsPanel::download", &w.arm().groups(), &GroupStore::downloadFinished,
                 30000) ||
        w.arm().isOpen()) {
        std::fprintf(stderr, "the download to the deaf device did not end by the disconnect\n");
        return 1;
    }
    report(app, QStringLiteral("disconnect during a download, device not reading"), meter);

    // One cell typed over in a long table, then the wait and the autosave that follows it.
    fillTable(w, kAutosaveRows, 500);
    w.document().autosave();
    w.recovery().waitForWrites(60000); // the table as filled is on disk before the measure
    QEventLoop settled;                // and the filled table is laid out and drawn
    QTimer::singleShot(kSettleMs, &settled, &QEventLoop::quit);
    settled.exec();
    const int writesBefore = w.recovery().writesDone();
    meter.start();
    QEventLoop autosaveLoop;
    QTimer::singleShot(0, &w, [&app, &w] {
        QVERIFY(typeInCell(w, 0, 2, QStringLiteral("600")));
        app.probe("ActionEditor::cellEdited");
    });
    QTimer::singleShot(ActionDocument::kAutosaveDelayMs + 2000, &autosaveLoop, &QEventLoop::quit);
    autosaveLoop.exec();
    meter.stop();
    if (!w.recovery().waitForWrites(60000) || w.recovery().writesDone() == writesBefore) {
        std::fprintf(stderr, "the autosave did not write\n");
        return 1;
    }
    report(app, QStringLiteral("autosave of %1 rows after one edit").arg(kAutosaveRows), meter);
    return 0;
}
