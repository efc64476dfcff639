// Start-up of the program to its first painted window, and its peak memory by then, each as a
// ratio to a bare window of the same size started the same way in the same run. Both are
// this executable started as a child process, so they load the same libraries; they differ
// only in what they build before the first paint.
//
// The window is also started with its workspace view hidden before the first show, so it is
// neither laid out nor painted: the view may make the first paint at most 10 % later.
//
// Every child keeps its settings and data in a temporary folder of the run
// (XDG_CONFIG_HOME, XDG_DATA_HOME), never in the user's own.
//
// Times on a busy machine scatter; with --instructions each child also runs once under
// callgrind, whose instruction counts up to the first paint repeat exactly from run to run.
//
// Usage: bench_startup [--runs N] [--instructions]   (default 7 runs of each, after one
//            unmeasured run each)
//        bench_startup --bare | --kestro | --kestro-no-view [--exit-at-paint]   (one child:
//            after its first paint
//            prints "@shown <peak kB> <ms to application> <ms to window built> <ms to painted>",
//            times counted from entering main(), then exits; --exit-at-paint ends the process
//            there, without tearing the window down)
#include "BenchCommon.h"

#include "LanguageTool.h"
#include "MainWindow.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr char kMarker[] = "@shown ";
constexpr int kChildTimeoutMs = 30000;
constexpr int kCallgrindTimeoutMs = 300000;
// The window with its view may reach its first paint this much later than without it.
constexpr double kViewGoalRatio = 1.10;

bool exitAtPaint = false;

// The child's own moments, from entering main().
QElapsedTimer sinceMain;
double applicationMs = 0;
double builtMs = 0;

double elapsedMs() {
    return double(sinceMain.nsecsElapsed()) / 1e6;
}

// Peak resident memory of this process so far, in kB.
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Prints the marker once the window's first paint is done (the rest of that paint pass and
// its flush run before the next turn of the loop), then ends the process's loop.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("%s%ld %.3f %.3f %.3f\n", kMarker, peakKb(), applicationMs, builtMs,
                            elapsedMs());
                std::fflush(stdout);
                if (exitAtPaint) std::_Exit(0);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

int runBare(int argc, char **argv) {
    QApplication app(argc, argv);
    applicationMs = elapsedMs();
    QMainWindow window;
    window.resize(1380, 900);
    builtMs = elapsedMs();
    FirstPaint marker(&window);
    window.show();
    return app.exec();
}

// As the program's own main() does it; withView false hides the workspace view before the
// first show.
int runKestro(int argc, char **argv, bool withView) {
    ProgramStart start;
    QApplication app(argc, argv);
    start.applicationCreated();
    applicationMs = elapsedMs();
    int exitCode = 0;
    {
        MainWindow window;
        if (!withView)
            if (QWidget *view = window.findChild<QWidget *>(QStringLiteral("workspaceView")))
                view->hide();
        builtMs = elapsedMs();
        FirstPaint marker(&window);
        window.show();
        exitCode = app.exec();
    }
    start.finish();
    std::fflush(stdout);
    return exitCode;
}

struct Sample {
    double ms = -1; // process start to the marker, on the parent's clock
    long peakKb = -1;
    double applicationMs = 0, builtMs = 0, paintedMs = 0; // the child's own, from main()
};

// Where the children keep settings and data: a folder of this run, removed at its end.
QProcessEnvironment privateEnvironment() {
    static QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return environment;
}

// Starts one child and times it from the start to its marker.
Sample runChild(const QString &mode) {
    QProcess child;
    child.setProcessEnvironment(privateEnvironment());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    Sample sample;
    QByteArray pending;
    while (sample.ms < 0 && clock.elapsed() < kChildTimeoutMs) {
        if (!child.waitForReadyRead(100)) {
            if (child.state() == QProcess::NotRunning) break;
            continue;
        }
        pending += child.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(kMarker)) {
                sample.ms = double(clock.nsecsElapsed()) / 1e6;
                const QList<QByteArray> fields = line.mid(int(sizeof kMarker) - 1).split(' ');
                sample.peakKb = fields.value(0).toLong();
                sample.applicationMs = fields.value(1).toDouble();
                sample.builtMs = fields.value(2).toDouble();
                sample.paintedMs = fields.value(3).toDouble();
            }
        }
    }
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished(1000);
    }
    return sample;
}

// Instructions of one child up to its first paint, counted by callgrind; -1 when valgrind
// is missing or the child failed.
long long instructions(const QString &mode) {
    QProcess child;
    child.setProcessEnvironment(privateEnvironment());
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QStringLiteral("valgrind"),
                {QStringLiteral("--tool=callgrind"),
                 QStringLiteral("--callgrind-out-file=/dev/null"),
                 QCoreApplication::applicationFilePath(), mode, QStringLiteral("--exit-at-paint")});
    if (!child.waitForFinished(kCallgrindTimeoutMs)) {
        child.kill();
        child.waitForFinished(1000);
        return -1;
    }
    // "==1234== Collected : 176005303"
    for (const QByteArray &line : child.readAllStandardError().split('\n')) {
        const int at = line.indexOf("Collected :");
        if (at >= 0) return line.mid(at + 11).trimmed().toLongLong();
    }
    return -1;
}

int runParent(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Bench::workInProgramFolder();
    const int runs = std::max(1, Bench::intOption(argc, argv, "--runs", 7));
    constexpr int kModes = 3;
    const QString modes[kModes] = {QStringLiteral("--bare"), QStringLiteral("--kestro"),
                                   QStringLiteral("--kestro-no-view")};
    for (const QString &mode : modes) // font caches and the disk's cache warm up unmeasured
        if (runChild(mode).ms < 0) {
            std::fprintf(stderr, "%s: no first paint\n", qPrintable(mode));
            return 1;
        }
    std::vector<double> times[kModes], peaks[kModes], toMain[kModes], application[kModes],
        built[kModes], painted[kModes];
    for (int i = 0; i < runs; ++i)
        for (int m = 0; m < kModes; ++m) {
            const Sample s = runChild(modes[m]);
            if (s.ms < 0) {
                std::fprintf(stderr, "%s: no first paint\n", qPrintable(modes[m]));
                return 1;
            }
            times[m].push_back(s.ms);
            peaks[m].push_back(double(s.peakKb) / 1024.0);
            toMain[m].push_back(s.ms - s.paintedMs);
            application[m].push_back(s.applicationMs);
            built[m].push_back(s.builtMs - s.applicationMs);
            painted[m].push_back(s.paintedMs - s.builtMs);
        }

    std::printf("start-up to the first painted window (%s), %d runs each\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "display"
                                                     : qgetenv("QT_QPA_PLATFORM").constData(),
                runs);
    std::printf("%-15s %10s %10s %10s %14s   %s\n", "", "min ms", "median ms", "max ms",
                "peak RSS MB", "medians: to main() + application + window built + painted");
    Bench::Spread t[kModes], p[kModes];
    for (int m = 0; m < kModes; ++m) {
        t[m] = Bench::spread(times[m]);
        p[m] = Bench::spread(peaks[m]);
        std::printf("%-15s %10.1f %10.1f %10.1f %14.1f   %.1f + %.1f + %.1f + %.1f ms\n",
                    qPrintable(modes[m].mid(2)), t[m].min, t[m].median, t[m].max, p[m].median,
                    Bench::spread(toMain[m]).median, Bench::spread(application[m]).median,
                    Bench::spread(built[m]).median, Bench::spread(painted[m]).median);
    }
    std::printf("%-15s %10s %10.2f %10s %14.2f\n", "ratio to bare", "", t[1].median / t[0].median,
                "", p[1].median / p[0].median);
    const double viewRatio = t[1].median / t[2].median;
    std::printf("%-15s %10s %10.2f %10s %14.2f   (goal: at most %.2f)\n", "view's share", "",
                viewRatio, "", p[1].median / p[2].median, kViewGoalRatio);
    Bench::summaryRow(
        "startup", QStringLiteral("first painted window (median)"), Bench::ms(t[1].median, 1),
        Bench::ms(t[0].median, 1) + QStringLiteral(" bare"), t[1].median / t[0].median);
    Bench::summaryRow("startup", QStringLiteral("first paint with the view against without it"),
                      Bench::ms(t[1].median, 1),
                      Bench::ms(t[2].median, 1) + QStringLiteral(" without, goal ratio ") +
                          QString::number(kViewGoalRatio, 'f', 2),
                      viewRatio);
    Bench::summaryRow("startup", QStringLiteral("peak memory at first paint"),
                      QString::number(p[1].median, 'f', 1) + QStringLiteral(" MB"),
                      QString::number(p[0].median, 'f', 1) + QStringLiteral(" MB bare"),
                      p[1].median / p[0].median);

    if (Bench::hasFlag(argc, argv, "--instructions")) {
        const long long bare = instructions(modes[0]);
        const long long kestro = instructions(modes[1]);
        if (bare <= 0 || kestro <= 0) {
            std::printf("instructions: not counted (is valgrind installed?)\n");
            return 0;
        }
        std::printf("instructions to the first paint (callgrind): bare %.1f M, kestro %.1f M, "
                    "ratio %.2f\n",
                    double(bare) / 1e6, double(kestro) / 1e6, double(kestro) / double(bare));
        Bench::summaryRow("startup", QStringLiteral("instructions to the first paint"),
                          QString::number(double(kestro) / 1e6, 'f', 1) + QStringLiteral(" M"),
                          QString::number(double(bare) / 1e6, 'f', 1) + QStringLiteral(" M bare"),
                          double(kestro) / double(bare));
        const long long noView = instructions(modes[2]);
        if (noView > 0) {
            std::printf("instructions to the first paint without the view: %.1f M, the view's "
                        "ratio %.2f\n",
                        double(noView) / 1e6, double(kestro) / double(noView));
            Bench::summaryRow(
                "startup", QStringLiteral("instructions to the first paint, view against none"),
                QString::number(double(kestro) / 1e6, 'f', 1) + QStringLiteral(" M"),
                QString::number(double(noView) / 1e6, 'f', 1) + QStringLiteral(" M without"),
                double(kestro) / double(noView));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    sinceMain.start();
    Bench::chooseOffscreenUnlessDisplay();
    exitAtPaint = Bench::hasFlag(argc, argv, "--exit-at-paint");
    if (Bench::hasFlag(argc, argv, "--bare")) return runBare(argc, argv);
    if (Bench::hasFlag(argc, argv, "--kestro")) return runKestro(argc, argv, true);
    if (Bench::hasFlag(argc, argv, "--kestro-no-view")) return runKestro(argc, argv, false);
    return runParent(argc, argv);
}
