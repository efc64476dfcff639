// The device worker: one task at a time, in the order queued. Every wait is cut short when
// the window closes, and a failing task ends alone.
#include "MainWindow.h"

#include "ActionFile.h"
#include "Console.h"
#include "FileTransfer.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TaskCodes.h"

#include <QDir>

namespace {
constexpr int kAnswerPauseMs = 30;
constexpr int kOriginPauseMs = 500;
constexpr int kOriginAttemptPauseMs = 200;
constexpr int kReadPositionPauseMs = 200;
constexpr int kReadAttempts = 5;
// Where the arm is assumed to be when its origin could not be read.
constexpr Replies::Position kFallbackOrigin{0, -163, 213};
} // namespace

void MainWindow::handleTaskThread() {
    while (running.load()) {
        const QString task = taskQueue.take();
        if (!running.load()) break;
        try {
            dispatchTask(task);
        } catch (const std::exception &error) {
            Console::printLine(QStringLiteral("task %1 failed: %2")
                                   .arg(task.left(40), QString::fromUtf8(error.what())));
        }
    }
}

void MainWindow::dispatchTask(const QString &task) {
    const TaskRoute route = ::route(task);
    switch (route.kind) {
    case TaskKind::EraseSingle:
        deleteActionFile(route.argument);
        break;
    case TaskKind::SetXyzValue:
        handlePosControl(route.argument);
        break;
    case TaskKind::DownloadAction:
        downloadAction();
        break;
    case TaskKind::EraseAll:
        deleteAllActionFile();
        break;
    case TaskKind::ReadAngle:
        handleReadAngle();
        break;
    case TaskKind::RunOnline:
        downloadRunonline();
        break;
    case TaskKind::ResetAngleRead:
        handleReadRestAngle();
        writeComData(Statements::goHome());
        break;
    case TaskKind::RunOnlineStart:
        runOnlineProgressLoop();
        break;
    case TaskKind::RecordMotion:
        recordMotion();
        break;
    case TaskKind::None:
        break; // unknown texts are dropped silently
    }
}

void MainWindow::handlePosControl(const QString &statement) {
    if (!comPort->isOpen()) return;
    try {
        comPort->drain();
        writeComData(statement);
        if (!waitUnlessStopping(kAnswerPauseMs)) return;
        // Bytes that are not UTF-8 hold neither "True" nor "False": they count as a reply
        // without an answer rather than vanishing without a trace.
        const QString reply = Replies::decodeLossy(comPort->readAll());
        Console::printLine(reply);
        emit readSetPosSignal(reply);
    } catch (const std::exception &error) {
        Console::printLine(
            QStringLiteral("position statement failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

namespace {
// One read of the line, decoded; undecodable bytes make the attempt fail, not the task.
std::optional<QString> readReplyOnce(SerialLink &link) {
    const QByteArray bytes = link.readAll();
    try {
        const QString reply = Replies::decodeUtf8(bytes);
        Console::printLine(reply);
        return reply;
    } catch (const Replies::DecodeError &error) {
        Console::printLine(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Up to kReadAttempts reads of the line, each parsed on its own, with pauseBeforeRead() ahead
// of every read (false when the window closes): the first position found, or nullopt.
template <typename Pause>
std::optional<Replies::Position>
readPositionAttempts(SerialLink &link, Replies::PositionParse (*parse)(const QString &),
                     Pause pauseBeforeRead) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (!pauseBeforeRead()) return std::nullopt;
        const std::optional<QString> reply = readReplyOnce(link);
        if (!reply) continue;
        const Replies::PositionParse parsed = parse(*reply);
        if (parsed.position) return parsed.position;
        if (!parsed.error.isEmpty()) Console::printLine(parsed.error);
    }
    return std::nullopt;
}
} // namespace

void MainWindow::handleReadRestAngle() {
    if (!waitUnlessStopping(kOriginPauseMs)) return;
    comPort->drain();
    writeComData(Statements::origin());
    if (!waitUnlessStopping(kOriginPauseMs)) return;
    const std::optional<Replies::Position> origin =
        readPositionAttempts(*comPort, Replies::parseOrigin,
                             [this] { return waitUnlessStopping(kOriginAttemptPauseMs); });
    if (!running.load()) return;
    if (origin) {
        emit showXYZValueSetStatusSignal(true, _translate("set_success"));
        emit readResetAngleOverSignal(origin->x, origin->y, origin->z);
        return;
    }
    emit tooltipShowSignal(QStringLiteral("error"), _translate("read_angle_fail"));
    emit readResetAngleOverSignal(kFallbackOrigin.x, kFallbackOrigin.y, kFallbackOrigin.z);
}

void MainWindow::handleReadAngle() {
    comPort->drain();
    writeComData(Statements::readPosition());
    if (!waitUnlessStopping(kReadPositionPauseMs)) return;
    // The attempts follow one another at once, separated only by each read's quiet time.
    const std::optional<Replies::Position> position = readPositionAttempts(
        *comPort, Replies::parseReadPosition, [this] { return waitUnlessStopping(0); });
    if (!running.load()) return;
    if (position)
        emit readAngleOverSignal(position->x, position->y, position->z);
    else
        emit tooltipShowSignal(QStringLiteral("error"), _translate("read_angle_fail"));
}

bool MainWindow::reportsTransfer(const TransferResult &result) {
    if (result.outcome == TransferResult::Outcome::Stopped || !running.load()) return false;
    if (!result) Console::printLine(result.reason);
    return true;
}

void MainWindow::deleteActionFile(const QString &filename) {
    const TransferResult result = FileTransfer(*comPort, m_stop).deleteOne(filename);
    if (!reportsTransfer(result)) return;
    if (result)
        emit tooltipShowSignal(QStringLiteral("success"), _translate("delete_file_success"));
    else
        emit tooltipShowSignal(QStringLiteral("error"), _translate("delete_file_fail"));
}

void MainWindow::deleteAllActionFile() {
    const TransferResult result = FileTransfer(*comPort, m_stop).deleteAll();
    if (!reportsTransfer(result)) return;
    if (result)
        emit tooltipShowSignal(QStringLiteral("success"), _translate("delete_all_file_success"));
    else
        emit tooltipShowSignal(QStringLiteral("error"), _translate("delete_file_fail"));
}

TransferResult MainWindow::uploadActions(const QVector<ActionInfo> &actions,
                                         const QString &fileName) {
    QDir().mkpath(tempPath);
    const QString path = tempPath + QLatin1Char('/') + fileName;
    const QString error = ActionFile::saveAtomically(path, ActionFile::write(actions));
    if (!error.isEmpty())
        return TransferResult::failed(QStringLiteral("cannot write %1: %2").arg(path, error));
    return FileTransfer(*comPort, m_stop).upload(path, fileName);
}
