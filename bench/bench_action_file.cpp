// Times the action file's writer, reader and atomic save for growing groups and prints a
// table. It only reports; what counts as fast enough is judged by whoever reads the figures.
#include "ActionFile.h"
#include "BenchCommon.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRepeats = 3; // the fastest of a few runs, so one hiccup does not decide

// Runs work kRepeats times and returns the shortest wall time in milliseconds; the first run seeds
// best, so the starting zero never wins the min.
double fastestMs(const std::function<void()> &work) {
    double best = 0;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // nsecsElapsed divided by 1e6 keeps sub-millisecond resolution, e.g. 2,500,000 ns gives
        // 2.5 ms.
        const double ms = timer.nsecsElapsed() / 1e6;
        best = i == 0 ? ms : std::min(best, ms);
    }
    return best;
}

constexpr int kSummaryRows = 100000; // the largest size goes into the runner's table

void report(const char *operation, int rows, qint64 bytes, double ms) {
    // The last column is microseconds per row: 45 ms over 100000 rows prints 0.450.
    std::printf("%-8s %9d %10.2f %12.2f %14.3f\n", operation, rows, bytes / 1e6, ms,
                ms * 1000.0 / rows);
    // Only the largest size reaches the runner's table, so each operation adds one summary row per
    // run.
    if (rows == kSummaryRows)
        Bench::summaryRow("action_file",
                          QStringLiteral("%1 %2 rows (%3 MB)")
                              .arg(QLatin1String(operation))
                              .arg(rows)
                              .arg(double(bytes) / 1e6, 0, 'f', 1),
                          Bench::ms(ms, 1));
}

} // namespace

int main() {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    std::printf("%-8s %9s %10s %12s %14s\n", "action", "rows", "file MB", "total ms", "us per row");
    for (const int rows : {1000, 10000, kSummaryRows}) {
        QVector<ActionInfo> actions;
        actions.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            ActionInfo a;
            // Each field cycles with its own modulus, so values vary across rows without
            // randomness; x spans -230..230, y 0..-329 and nozzle -90..90.
            a.duration = 100 + i % 2000;
            a.xValue = i % 461 - 230;
            a.yValue = -(i % 330);
            a.zValue = i % 300;
            a.nozzleValue = i % 181 - 90;
            a.suck = i % 2;
            actions.append(a);
        }

        QByteArray text;
        // The text written here feeds both the reader and the save below, so writing must come
        // first.
        const double writeMs = fastestMs([&] { text = ActionFile::write(actions); });
        report("write", rows, text.size(), writeMs);

        ActionFile::ReadResult result;
        report("read", rows, text.size(), fastestMs([&] { result = ActionFile::read(text); }));
        // Checking the row count as well catches a reader that reports success yet drops rows.
        if (!result.ok() || result.rows.size() != rows) {
            std::fprintf(stderr, "the reader failed on the writer's own text: %s\n",
                         qPrintable(result.error));
            return 1;
        }

        const QString path = dir.filePath(QStringLiteral("bench.rob"));
        QString error;
        // Every repeat saves to the same path, so later repeats replace an existing file, and
        // error holds only the last repeat's message.
        report("save", rows, text.size(),
               fastestMs([&] { error = ActionFile::saveAtomically(path, text); }));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
