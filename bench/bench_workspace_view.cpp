// Times how long the workspace view takes to paint a path of 1,000 and 5,000 segments off
// screen, at the size of the arm picture it replaces and at twice that, still and with the
// ghost nozzle of a play moving along the path at each paint (as while the table plays in the
// view), and prints the figures beside the 16.7 ms of one frame at 60 Hz. It only reports.
//
// With --pictures DIR it also writes what the view looks like, for a person to judge: a small
// pick-and-place group with a move the arm cannot follow, a row the arm refused, a marked and a
// selected row, the nozzle and the ghost, from each preset, in both languages and at both
// sizes; a crowded recorded path; and the view with its playback bar at three moments of a
// play, in both languages.
#include "ActionGroup.h"
#include "BenchCommon.h"
#include "PathPlayback.h"
#include "PlaybackBar.h"
#include "ViewPlayback.h"
#include "WorkspaceView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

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

QVector<ActionInfo> actionsOf(const QVector<PathPoint> &path) {
    QVector<ActionInfo> actions;
    actions.reserve(path.size());
    for (const PathPoint &point : path) {
        ActionInfo a;
        a.duration = point.ms;
        a.xValue = int(point.at.x());
        a.yValue = int(point.at.y());
        a.zValue = int(point.at.z());
        a.nozzleValue = (actions.size() * 7) % 180 - 90;
        a.suck = (actions.size() / 50) % 2;
        actions.append(a);
    }
    return actions;
}

void timePainting(int segments, QSize size, bool ghost) {
    WorkspaceView view;
    view.resize(size);
    const QVector<PathPoint> path = windingPath(segments);
    view.setPath(path);
    view.setMarkedRow(segments / 3);
    view.setSelectedRow(segments / 2);
    view.setNozzle({0, -160, 210});
    const PathPlayback playback(actionsOf(path), QVector3D(0, -160, 210));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // the first paint lays out fonts and buffers

    std::vector<double> times;
    times.reserve(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        if (ghost) {
            // Each paint a frame further on, as the play's timer moves it, marker and all.
            const PathPlayback::Frame frame =
                playback.frameAt(playback.duration() * round / kRounds);
            view.setGhost(frame);
            view.setMarkedRow(frame.row);
        }
        QElapsedTimer timer;
        timer.start();
        view.render(&image);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const Bench::Spread s = Bench::spread(times);
    std::printf("%9d %5dx%-5d %-6s %10.2f %10.2f %10.2f\n", segments, size.width(), size.height(),
                ghost ? "ghost" : "still", s.median, s.p90, s.max);
    Bench::summaryRow("workspace_view",
                      QStringLiteral("paint %1 segments at %2x%3%4, median")
                          .arg(segments)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(ghost ? QStringLiteral(", ghost moving") : QString()),
                      Bench::ms(s.median), QStringLiteral("16.7 ms frame"), s.median / kFrameMs);
}

QVector<PathPoint> pickAndPlace() {
    return {{{0, -160, 210}, 1000},  {{120, -180, 150}, 1200}, {{120, -180, 60}, 800},
            {{120, -180, 150}, 600}, {{-90, -220, 150}, 1500}, {{-90, -220, 40}, 700},
            {{-90, -220, 150}, 500}, {{60, -260, 120}, 0},     {{0, -160, 210}, 1800}};
}

bool save(const QPixmap &picture, const QString &path) {
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

WorkspaceView::TextLookup lookupIn(const char *lan) {
    return [lan](const char *key) {
        return LanguageTool::getTranslateStr(QString::fromLatin1(lan), QString::fromLatin1(key));
    };
}

// The view as the window shows it, with the playback bar under it, at three moments of a play
// of the pick-and-place group: playing at 1x, paused at 5x with the suction on, and following a
// run on the arm.
bool writePlayPictures(const QDir &folder, const char *lan) {
    ActionGroup group;
    QVector<ActionRow> rows;
    for (ActionInfo action : actionsOf(pickAndPlace())) {
        action.suck = rows.size() >= 3 && rows.size() <= 5 ? 1 : 0;
        action.nozzleValue = rows.size() >= 3 ? 45 : 0;
        rows.append(ActionGroup::make(action));
    }
    group.reset(rows, 0);
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("background:#e0e0e0;"));
    auto *view = new WorkspaceView(&panel);
    view->setTextLookup(lookupIn(lan));
    view->setPath(pickAndPlace());
    view->setNozzle({-40, -200, 170});
    view->setRefusedRows({6});
    auto *bar = new PlaybackBar(&panel);
    bar->setTextLookup(lookupIn(lan));
    auto *column = new QVBoxLayout(&panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(view, 1);
    column->addWidget(bar);
    panel.resize(420, 340);
    QObject::connect(&group, &ActionGroup::markerMoved, view, &WorkspaceView::setMarkedRow);
    ViewPlayback playback(*view, group);
    playback.connectBar(*bar);
    qint64 now = 0;
    playback.setClock([&now] { return now; });
    view->showPreset(WorkspaceView::Preset::ThreeD);

    const auto shot = [&](const char *moment) {
        return save(
            panel.grab(),
            folder.filePath(
                QStringLiteral("play-%1-%2.png").arg(QLatin1String(moment), QLatin1String(lan))));
    };
    playback.play();
    now += 1600;
    playback.step();
    bool ok = shot("playing");
    playback.setSpeed(5);
    now += 1000;
    playback.step();
    playback.pause();
    ok = shot("paused") && ok;
    playback.followRow(4);
    now += 700;
    playback.step();
    ok = shot("following") && ok;
    return ok;
}

bool writePictures(const QString &folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return false;
    }
    const QDir dir(folder);
    const struct {
        WorkspaceView::Preset preset;
        const char *name;
    } presets[] = {{WorkspaceView::Preset::ThreeD, "3d"},
                   {WorkspaceView::Preset::Top, "top"},
                   {WorkspaceView::Preset::Front, "front"},
                   {WorkspaceView::Preset::Side, "side"}};
    PathPlayback::Frame ghost;
    ghost.row = 3;
    ghost.at = {120, -180, 110};
    ghost.angle = 30;
    ghost.suction = true;
    bool ok = true;
    for (const char *lan : {"cn", "en"}) {
        for (const QSize size : {QSize(330, 260), QSize(660, 520)}) {
            for (const auto &preset : presets) {
                WorkspaceView view;
                view.resize(size);
                view.setTextLookup(lookupIn(lan));
                view.setPath(pickAndPlace());
                view.setMarkedRow(4);
                view.setSelectedRow(2);
                view.setNozzle({-40, -200, 170});
                view.setRefusedRows({6});
                view.setGhost(ghost);
                view.showPreset(preset.preset);
                ok = save(view.grab(),
                          dir.filePath(QStringLiteral("view-%1-%2-%3x%4.png")
                                           .arg(QLatin1String(preset.name), QLatin1String(lan))
                                           .arg(size.width())
                                           .arg(size.height()))) &&
                     ok;
            }
        }
        // A long recorded motion: the numbers thin out where the path crowds.
        WorkspaceView crowded;
        crowded.resize(330, 260);
        crowded.setTextLookup(lookupIn(lan));
        crowded.setPath(windingPath(600));
        crowded.setSelectedRow(300);
        crowded.setMarkedRow(301);
        crowded.setNozzle(windingPath(600)[302].at);
        ok = save(crowded.grab(),
                  dir.filePath(QStringLiteral("view-crowded-%1.png").arg(QLatin1String(lan)))) &&
             ok;
        ok = writePlayPictures(dir, lan) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();

    std::printf("%9s %11s %-6s %10s %10s %10s\n", "segments", "size", "paint", "median ms",
                "p90 ms", "max ms");
    for (const int segments : {1000, 5000})
        for (const QSize size : {QSize(330, 260), QSize(660, 520)})
            for (const bool ghost : {false, true})
                timePainting(segments, size, ghost);

    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--pictures") == 0 &&
            !writePictures(QString::fromLocal8Bit(argv[i + 1])))
            return 1;
    return 0;
}
