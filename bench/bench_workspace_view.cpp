// Times how long the workspace view takes to paint a path of 1,000 and 5,000 segments off
// screen, at the size of the arm picture it replaces and at twice that, and prints the figures
// beside the 16.7 ms of one frame at 60 Hz. It only reports.
//
// With --pictures DIR it also writes what the view looks like, for a person to judge: a small
// pick-and-place group with a move the arm cannot follow, a marked and a selected row and the
// nozzle, from each preset, in both languages and at both sizes.
#include "BenchCommon.h"
#include "WorkspaceView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 40;
constexpr double kFrameMs = 1000.0 / 60;

// A path that winds through the arm's reach like a long recorded motion: rings at changing
// height, mostly at an easy pace, every 97th move in no time.
QVector<PathPoint> windingPath(int segments) {
    QVector<PathPoint> path;
    path.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double turn = i * 0.05;
        const double radius = 140 + 60 * std::sin(i * 0.013);
        const QVector3D at(float(radius * std::sin(turn)), float(-radius * std::cos(turn)),
                           float(150 + 80 * std::sin(i * 0.021)));
        path.append({at, i % 97 == 0 ? 0 : 60 + (i * 37) % 200});
    }
    return path;
}

void timePainting(int segments, QSize size) {
    WorkspaceView view;
    view.resize(size);
    view.setPath(windingPath(segments));
    view.setMarkedRow(segments / 3);
    view.setSelectedRow(segments / 2);
    view.setNozzle({0, -160, 210});
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // the first paint lays out fonts and buffers

    std::vector<double> times;
    times.reserve(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        view.render(&image);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const Bench::Spread s = Bench::spread(times);
    std::printf("%9d %5dx%-5d %10.2f %10.2f %10.2f\n", segments, size.width(), size.height(),
                s.median, s.p90, s.max);
    Bench::summaryRow("workspace_view",
                      QStringLiteral("paint %1 segments at %2x%3, median")
                          .arg(segments)
                          .arg(size.width())
                          .arg(size.height()),
                      Bench::ms(s.median), QStringLiteral("16.7 ms frame"), s.median / kFrameMs);
}

QVector<PathPoint> pickAndPlace() {
    return {{{0, -160, 210}, 1000},  {{120, -180, 150}, 1200}, {{120, -180, 60}, 800},
            {{120, -180, 150}, 600}, {{-90, -220, 150}, 1500}, {{-90, -220, 40}, 700},
            {{-90, -220, 150}, 500}, {{60, -260, 120}, 0},     {{0, -160, 210}, 1800}};
}

bool writePictures(const QString &folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return false;
    }
    const struct {
        WorkspaceView::Preset preset;
        const char *name;
    } presets[] = {{WorkspaceView::Preset::ThreeD, "3d"},
                   {WorkspaceView::Preset::Top, "top"},
                   {WorkspaceView::Preset::Front, "front"},
                   {WorkspaceView::Preset::Side, "side"}};
    bool ok = true;
    for (const char *lan : {"cn", "en"}) {
        for (const QSize size : {QSize(330, 260), QSize(660, 520)}) {
            for (const auto &preset : presets) {
                WorkspaceView view;
                view.resize(size);
                view.setTextLookup([lan](const char *key) {
                    return LanguageTool::getTranslateStr(QString::fromLatin1(lan),
                                                         QString::fromLatin1(key));
                });
                view.setPath(pickAndPlace());
                view.setMarkedRow(4);
                view.setSelectedRow(2);
                view.setNozzle({-40, -200, 170});
                view.showPreset(preset.preset);
                const QString path =
                    QDir(folder).filePath(QStringLiteral("view-%1-%2-%3x%4.png")
                                              .arg(QLatin1String(preset.name), QLatin1String(lan))
                                              .arg(size.width())
                                              .arg(size.height()));
                const bool saved = view.grab().save(path);
                std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
                ok = ok && saved;
            }
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();

    std::printf("%9s %11s %10s %10s %10s\n", "segments", "size", "median ms", "p90 ms", "max ms");
    for (const int segments : {1000, 5000})
        for (const QSize size : {QSize(330, 260), QSize(660, 520)})
            timePainting(segments, size);

    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--pictures") == 0 &&
            !writePictures(QString::fromLocal8Bit(argv[i + 1])))
            return 1;
    return 0;
}
