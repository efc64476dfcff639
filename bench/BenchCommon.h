#pragma once

// What the benchmarks share: the platform and working folder the window needs, order
// statistics, and the summary rows that bench/run.sh gathers into one table. Benchmarks only
// report; nothing here judges a figure.
#include "Console.h"
#include "LanguageTool.h"
#include "MainWindow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Bench {

// Without a display the window is drawn off screen, as in the tests; a display that is there
// (a desktop or Xvfb) is used as it is.
inline void chooseOffscreenUnlessDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A benchmark whose reader went away (its output piped into head) must still run to its end
// and stop its virtual arm; dying of a broken pipe would leave the arm running.
inline void surviveClosedOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

// The program finds "resources/" and "language/" in its working folder; they sit beside the
// executables, so a benchmark works from wherever it is started. Call after the application.
inline void workInProgramFolder() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

// The program prints every statement, reply and loaded language table; a benchmark's own
// figures stay readable without them.
inline void dropDiagnostics() {
    Console::setSink([](const QString &) {});
}

// Everything the program itself does at start, minus its printed lines. Call after the
// application object exists.
inline void prepareProgram() {
    workInProgramFolder();
    dropDiagnostics();
    LanguageTool::loadAll();
    MainWindow::registerFontSubstitutions();
}

inline bool hasFlag(int argc, char **argv, const char *flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// The number after a flag ("--rounds 20"), or fallback when the flag is missing.
inline int intOption(int argc, char **argv, const char *flag, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

struct Spread {
    int count = 0;
    double min = 0, median = 0, p90 = 0, p99 = 0, max = 0;
};

// Nearest rank: the smallest value with at least q of all values at or below it.
inline double quantile(const std::vector<double> &sorted, double q) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<size_t>(std::ceil(q * double(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

inline Spread spread(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.count = int(values.size());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.p90 = quantile(values, 0.90);
    s.p99 = quantile(values, 0.99);
    return s;
}

// One row of the runner's table. value and reference are printed as given (with their unit);
// a reference of "-" means the figure has none, and then the ratio is left out.
inline void summaryRow(const char *benchmark, const QString &figure, const QString &value,
                       const QString &reference = QStringLiteral("-"), double ratio = -1) {
    const QByteArray ratioText = ratio < 0 ? QByteArray("-") : QByteArray::number(ratio, 'f', 3);
    std::printf("@row\t%s\t%s\t%s\t%s\t%s\n", benchmark, figure.toUtf8().constData(),
                value.toUtf8().constData(), reference.toUtf8().constData(), ratioText.constData());
    std::fflush(stdout);
}

inline QString ms(double value, int decimals = 2) {
    return QString::number(value, 'f', decimals) + QStringLiteral(" ms");
}

} // namespace Bench
