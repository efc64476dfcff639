// Downloading the table into a stored group on the virtual arm, through the window's download
// button, at the real line's pace (115200 baud). Each statement goes out once the controller's
// prompt after the last one's echo is there, so the line itself sets the pace: the floor each
// time is held against is the bytes the program sends plus the bytes the controller answers
// beyond the echo, 10 bits each, over the baud rate. The echo comes back while a statement is
// still being sent, so it costs no time of its own. For comparison, the fixed pauses the
// download used to wait (0.52 s to open the file, then 0.1 s per piece of 128 characters).
// Last, the time from the click on the online run to its first row's marker, for 100 rows.
//
// Usage: bench_upload [--baud N] [ROWS ...]   (default 10, 100 and 1000 rows at 115200 baud;
//                                              --baud 0: a line as fast as the pseudo-terminal)
#include "ArmWindow.h"
#include "BenchCommon.h"
#include "Controls.h"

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
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDefaultBaud = 115200;
constexpr double kBitsPerByte = 10; // start bit, 8 data bits, stop bit
constexpr double kOldOpenPausesS = 0.02 + 0.5;
constexpr double kOldPiecePauseS = 0.1;
constexpr double kOldStartPauseS = 0.1;
constexpr int kOnlineRows = 100;
constexpr int kMsPerPieceLimit = 1000; // a generous cap that only catches a hang

QElapsedTimer clock_;

// What went over the line, as the program prints it: every statement, then the whole text it
// read back for it (the echo, the answer and the prompt).
struct LineCount {
    QMutex mutex;
    qint64 sentBytes = 0;
    qint64 answerBytes = 0; // received beyond the echo
    qint64 pendingEcho = 0; // the echo of the statements not answered yet
    std::vector<qint64> pieceNs;
} counts;

void countLine(const QString &line) {
    QMutexLocker lock(&counts.mutex);
    if (line.startsWith(QLatin1String("command:"))) {
        const QString statement = line.mid(8);
        const qint64 bytes = statement.toUtf8().size() + 2; // with CR LF
        counts.sentBytes += bytes;
        counts.pendingEcho += bytes;
        if (statement.startsWith(QLatin1String("fp.write(")))
            counts.pieceNs.push_back(clock_.nsecsElapsed());
        return;
    }
    // A reply to the statements sent since the last one; other lines (the file name) are
    // printed while none waits for its answer.
    if (counts.pendingEcho == 0) return;
    counts.answerBytes += line.toUtf8().size() - counts.pendingEcho;
    counts.pendingEcho = 0;
}

void resetCounts() {
    QMutexLocker lock(&counts.mutex);
    counts.sentBytes = counts.answerBytes = counts.pendingEcho = 0;
    counts.pieceNs.clear();
}

// A table with varied, reachable values, so the file has the widths real groups have.
void fillTable(MainWindow &w, int rows) {
    QVector<ActionRow> table;
    for (int i = 0; i < rows; ++i)
        table.append(ActionGroup::make({200 + (i * 37) % 3000, 100 + i % 150, -(120 + i % 90),
                                        20 + i % 250, i % 181 - 90, 0}));
    w.group().reset(table, -1);
}

QByteArray withCarriageReturns(QByteArray text) {
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    return text;
}

struct Result {
    int rows = 0;
    int pieces = 0;
    double seconds = 0;
    double floorSeconds = 0;
    double oldSeconds = 0;  // the fixed pauses of the old way alone
    double medianGapMs = 0; // between two pieces
    double maxGapMs = 0;
    bool storedIntact = false; // the arm holds the file as the program wrote it
};

// Clicks button inside the event loop, as a person's click is, and waits until signal of w
// arrives; the click's time, and the signal's, or -1 for none.
template <typename Sender, typename Signal>
std::pair<qint64, qint64> clickAndWait(MainWindow &w, QAbstractButton *button, Sender *sender,
                                       Signal signal, int timeoutMs) {
    QEventLoop loop;
    qint64 clickNs = -1;
    qint64 doneNs = -1;
    const QMetaObject::Connection done = QObject::connect(
        sender, signal, &loop,
        [&] {
            if (doneNs < 0) doneNs = clock_.nsecsElapsed();
            loop.quit();
        },
        Qt::QueuedConnection); // seen when the interface thread handles it, as a person sees it
    QTimer::singleShot(0, &w, [&] {
        clickNs = clock_.nsecsElapsed();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(done);
    return {clickNs, doneNs};
}

bool download(ArmWindow &a, int rows, int group, int baud, Result &out) {
    MainWindow &w = a.w();
    fillTable(w, rows);
    control<QComboBox>(w, "actionCombox")->setCurrentText(QString::number(group));
    resetCounts();
    bool succeeded = false;
    // Queued before the wait's own connection, so it has run when the wait ends.
    const QMetaObject::Connection status = QObject::connect(
        &w.arm().groups(), &GroupStore::downloadFinished, &w,
        [&](const TransferResult &result) { succeeded = bool(result); }, Qt::QueuedConnection);
    // Far beyond any sane duration: only a hang ends the wait.
    const auto [clickNs, doneNs] =
        clickAndWait(w, control<ImagButton>(w, "downloadBtn"), &w.arm().groups(),
                     &GroupStore::downloadFinished, 10000 + rows * 2 * kMsPerPieceLimit);
    QObject::disconnect(status);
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
    out.rows = rows;
    out.pieces = FileTransfer::pieces(QString::fromUtf8(text)).size();
    out.seconds = double(doneNs - clickNs) / 1e9;
    out.oldSeconds = kOldOpenPausesS + kOldPiecePauseS * out.pieces;
    out.storedIntact = a.arm.storedFile(name) == withCarriageReturns(text);
    QMutexLocker lock(&counts.mutex);
    const double lineBytes = double(counts.sentBytes + counts.answerBytes);
    out.floorSeconds = baud > 0 ? lineBytes * kBitsPerByte / baud : 0;
    std::vector<double> gaps;
    for (size_t i = 1; i < counts.pieceNs.size(); ++i)
        gaps.push_back(double(counts.pieceNs[i] - counts.pieceNs[i - 1]) / 1e6);
    const Bench::Spread s = Bench::spread(gaps);
    out.medianGapMs = s.median;
    out.maxGapMs = s.max;
    if (int(counts.pieceNs.size()) != out.pieces)
        std::fprintf(stderr, "%d rows: %zu piece statements for %d pieces\n", rows,
                     counts.pieceNs.size(), out.pieces);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Bench::chooseOffscreenUnlessDisplay();
    Bench::surviveClosedOutput();
    QApplication app(argc, argv);
    Bench::prepareProgram();
    clock_.start();

    const int baud = Bench::intOption(argc, argv, "--baud", kDefaultBaud);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baud") == 0) {
            ++i;
            continue;
        }
        if (const int rows = std::atoi(argv[i]); rows > 0) sizes.push_back(rows);
    }
    if (sizes.empty()) sizes = {10, 100, 1000};

    ArmWindow a;
    VirtualArmOptions options;
    options.baud = baud;
    if (!a.start(options)) {
        std::fprintf(stderr, "could not connect to a virtual arm\n");
        return 1;
    }
    Console::setSink(countLine);

    std::printf("downloads to the virtual arm at %d baud; floor = (bytes sent + bytes answered "
                "beyond the echo) x 10 bits / baud\n",
                baud);
    std::printf("%6s %7s %10s %8s %7s %10s %8s %10s %9s %7s\n", "rows", "pieces", "measured s",
                "floor s", "ratio", "old wait s", "faster", "piece gap", "max gap", "stored");
    int group = 1;
    bool allIntact = true;
    for (const int rows : sizes) {
        Result r;
        if (!download(a, rows, group++, baud, r)) return 1;
        const double ratio = r.floorSeconds > 0 ? r.seconds / r.floorSeconds : 0;
        std::printf("%6d %7d %10.3f %8.3f %7.3f %10.2f %7.1fx %7.2f ms %6.2f ms %7s\n", r.rows,
                    r.pieces, r.seconds, r.floorSeconds, ratio, r.oldSeconds,
                    r.oldSeconds / r.seconds, r.medianGapMs, r.maxGapMs,
                    r.storedIntact ? "intact" : "DIFFERS");
        std::fflush(stdout);
        allIntact = allIntact && r.storedIntact;
        Bench::summaryRow("upload", QStringLiteral("%1 rows, %2 pieces").arg(r.rows).arg(r.pieces),
                          QString::number(r.seconds, 'f', 3) + QStringLiteral(" s"),
                          QString::number(r.floorSeconds, 'f', 3) + QStringLiteral(" s line"),
                          ratio);
        Bench::summaryRow("upload", QStringLiteral("%1 rows, old fixed pauses").arg(r.rows),
                          QString::number(r.seconds, 'f', 3) + QStringLiteral(" s"),
                          QString::number(r.oldSeconds, 'f', 2) + QStringLiteral(" s old"),
                          r.seconds / r.oldSeconds);
    }

    // The online run uploads the whole table before the arm moves.
    MainWindow &w = a.w();
    fillTable(w, kOnlineRows);
    resetCounts();
    const auto [clickNs, markNs] =
        clickAndWait(w, control<QPushButton>(w, "runOnlineBtn"), &w.arm().onlineRun(),
                     &OnlineRun::rowStarted, 10000 + kOnlineRows * 2 * kMsPerPieceLimit);
    if (markNs < 0) {
        std::fprintf(stderr, "the online run's first marker did not come\n");
        return 1;
    }
    click(control<QPushButton>(w, "runOnlineBtn")); // stops the run
    QFile local(QStringLiteral("temp/runonline.rob"));
    local.open(QIODevice::ReadOnly);
    const int pieces = FileTransfer::pieces(QString::fromUtf8(local.readAll())).size();
    const double markS = double(markNs - clickNs) / 1e9;
    const double oldS = kOldOpenPausesS + kOldPiecePauseS * pieces + kOldStartPauseS;
    double floorS = 0;
    {
        QMutexLocker lock(&counts.mutex);
        floorS = baud > 0 ? double(counts.sentBytes + counts.answerBytes) * kBitsPerByte / baud : 0;
    }
    std::printf("online run of %d rows: click to the first row's marker %.3f s (line floor of "
                "the upload and start %.3f s, old fixed pauses alone %.2f s)\n",
                kOnlineRows, markS, floorS, oldS);
    Bench::summaryRow("upload",
                      QStringLiteral("online run %1 rows: click to first marker").arg(kOnlineRows),
                      QString::number(markS, 'f', 3) + QStringLiteral(" s"),
                      QString::number(oldS, 'f', 2) + QStringLiteral(" s old"), markS / oldS);
    return allIntact ? 0 : 1;
}
