// Downloading the table into a stored group on the virtual arm, through the window's download
// button, for growing tables. The upload has no flow control but fixed pauses: 0.52 s to open
// the file, then 0.1 s per piece of 128 characters; that sum is the floor each time is held
// against. The read after each piece waits for a quiet line, and that quiet time is part of
// the 0.1 s. The spacing of the piece statements shows where time above the floor comes from.
//
// Usage: bench_upload [--full] [ROWS ...]   (default 10 and 100 rows; --full adds 1000,
//                                            which types about 1,700 pieces: some 3 minutes)
#include "ArmWindow.h"
#include "BenchCommon.h"

#include "FileTransfer.h"
#include "ImagButton.h"
#include "NumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kOpenFloorS = 0.02 + 0.5; // after "import os", after opening the file
constexpr double kPieceFloorS = 0.1;
constexpr int kMsPerPieceLimit = 1000; // a generous cap that only catches a hang

QElapsedTimer clock_;

// When the upload's statements were printed (just before they are handed to the I/O thread).
struct Moments {
    QMutex mutex;
    qint64 importNs = -1;
    std::vector<qint64> pieceNs;
    qint64 closeNs = -1;
} moments;

void recordStatement(const QString &line) {
    if (!line.startsWith(QLatin1String("command:"))) return;
    const qint64 now = clock_.nsecsElapsed();
    QMutexLocker lock(&moments.mutex);
    if (line == QLatin1String("command:import os") && moments.importNs < 0)
        moments.importNs = now;
    else if (line.startsWith(QLatin1String("command:fp.write(")))
        moments.pieceNs.push_back(now);
    else if (line == QLatin1String("command:fp.close()"))
        moments.closeNs = now;
}

// A table with varied, reachable values, so the file has the widths real groups have.
void fillTable(MainWindow &w, int rows) {
    w.clearAction();
    for (int i = 0; i < rows; ++i) {
        {
            QMutexLocker lock(&w.posMutex);
            w.xValue = 100 + i % 150;
            w.yValue = -(120 + i % 90);
            w.zValue = 20 + i % 250;
        }
        w.nozzleValue = i % 181 - 90;
        w.actionTimeEdit->setText(QString::number(200 + (i * 37) % 3000));
        w.addAction();
    }
}

QByteArray withCarriageReturns(QByteArray text) {
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    return text;
}

struct Result {
    int rows = 0;
    int chars = 0;
    int pieces = 0;
    double seconds = 0;
    double openSeconds = 0; // click to the first piece
    double medianGapMs = 0; // between two pieces
    double maxGapMs = 0;
    bool storedIntact = false; // the arm holds the file as the program wrote it
};

bool upload(ArmWindow &a, int rows, int group, Result &out) {
    MainWindow &w = a.w();
    fillTable(w, rows);
    w.actionCombox->setCurrentText(QString::number(group));
    {
        QMutexLocker lock(&moments.mutex);
        moments.importNs = moments.closeNs = -1;
        moments.pieceNs.clear();
    }

    QEventLoop loop;
    bool succeeded = false;
    qint64 doneNs = -1;
    const QMetaObject::Connection done = QObject::connect(
        &w, &MainWindow::downloadStatusSignal, &loop,
        [&](bool status) {
            doneNs = clock_.nsecsElapsed();
            succeeded = status;
            loop.quit();
        },
        Qt::QueuedConnection);
    qint64 clickNs = -1;
    // Clicked from inside the event loop, as a person's click is.
    QTimer::singleShot(0, &w, [&] {
        clickNs = clock_.nsecsElapsed();
        QTest::mouseClick(w.downloadBtn, Qt::LeftButton, {}, w.downloadBtn->rect().center());
    });
    // Far beyond any sane duration: only a hang ends the wait.
    QTimer::singleShot(10000 + rows * 2 * kMsPerPieceLimit, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(done);
    if (doneNs < 0 || !succeeded) {
        std::fprintf(stderr, "%d rows: the download %s\n", rows,
                     doneNs < 0 ? "did not finish" : "failed");
        return false;
    }

    const QString name = QString::number(group) + QStringLiteral(".rob");
    QFile local(QStringLiteral("temp/") + name);
    if (!local.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no local copy %s\n", qPrintable(local.fileName()));
        return false;
    }
    const QByteArray text = local.readAll();
    a.arm.waitForLog([](const QJsonObject &e) {
        return e.value(QStringLiteral("call")).toString() == QLatin1String("file.close");
    });

    out.rows = rows;
    out.chars = QString::fromUtf8(text).size();
    out.pieces = FileTransfer::pieces(QString::fromUtf8(text)).size();
    out.seconds = double(doneNs - clickNs) / 1e9;
    out.storedIntact = a.arm.storedFile(name) == withCarriageReturns(text);
    QMutexLocker lock(&moments.mutex);
    if (!moments.pieceNs.empty()) out.openSeconds = double(moments.pieceNs[0] - clickNs) / 1e9;
    std::vector<double> gaps;
    for (size_t i = 1; i < moments.pieceNs.size(); ++i)
        gaps.push_back(double(moments.pieceNs[i] - moments.pieceNs[i - 1]) / 1e6);
    const Bench::Spread s = Bench::spread(gaps);
    out.medianGapMs = s.median;
    out.maxGapMs = s.max;
    if (int(moments.pieceNs.size()) != out.pieces)
        std::fprintf(stderr, "%d rows: %zu piece statements for %d pieces\n", rows,
                     moments.pieceNs.size(), out.pieces);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();
    clock_.start();

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int rows = std::atoi(argv[i]); rows > 0) sizes.push_back(rows);
    if (sizes.empty()) sizes = {10, 100};
    if (Bench::hasFlag(argc, argv, "--full")) sizes.push_back(1000);

    ArmWindow a;
    if (!a.start()) {
        std::fprintf(stderr, "could not connect to a virtual arm\n");
        return 1;
    }
    Console::setSink(recordStatement);

    std::printf("downloads to the virtual arm; floor = %.2f s + %.1f s per 128-character piece\n",
                kOpenFloorS, kPieceFloorS);
    std::printf("%7s %8s %7s %10s %9s %7s %8s %11s %9s %7s\n", "rows", "chars", "pieces",
                "measured s", "floor s", "ratio", "open s", "piece gap", "max gap", "stored");
    int group = 1;
    bool allIntact = true;
    for (const int rows : sizes) {
        Result r;
        if (!upload(a, rows, group++, r)) return 1;
        const double floor = kOpenFloorS + kPieceFloorS * r.pieces;
        std::printf("%7d %8d %7d %10.2f %9.2f %7.3f %8.3f %8.1f ms %6.1f ms %7s\n", r.rows, r.chars,
                    r.pieces, r.seconds, floor, r.seconds / floor, r.openSeconds, r.medianGapMs,
                    r.maxGapMs, r.storedIntact ? "intact" : "DIFFERS");
        std::fflush(stdout);
        allIntact = allIntact && r.storedIntact;
        Bench::summaryRow("upload", QStringLiteral("%1 rows, %2 pieces").arg(r.rows).arg(r.pieces),
                          QString::number(r.seconds, 'f', 2) + QStringLiteral(" s"),
                          QString::number(floor, 'f', 2) + QStringLiteral(" s"), r.seconds / floor);
        Bench::summaryRow("upload", QStringLiteral("%1 rows, piece spacing (median)").arg(r.rows),
                          Bench::ms(r.medianGapMs, 1), Bench::ms(kPieceFloorS * 1000, 0),
                          r.medianGapMs / (kPieceFloorS * 1000));
    }
    return allIntact ? 0 : 1;
}
