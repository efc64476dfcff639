// The device worker: one task at a time, in the order queued. Every wait is cut short when
// the window closes, and a failing task ends alone.
#include "MainWindow.h"

#include "Console.h"
#include "FileTransfer.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TaskCodes.h"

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
} // namespace

void MainWindow::handleReadRestAngle() {
    if (!waitUnlessStopping(kOriginPauseMs)) return;
    comPort->drain();
    writeComData(Statements::origin());
    if (!waitUnlessStopping(kOriginPauseMs)) return;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (!waitUnlessStopping(kOriginAttemptPauseMs)) return;
        const std::optional<QString> reply = readReplyOnce(*comPort);
        if (!reply) continue;
        const Replies::PositionParse parsed = Replies::parseOrigin(*reply);
        if (parsed.position) {
            const Replies::Position p = *parsed.position;
            emit showXYZValueSetStatusSignal(true, _translate("set_success"));
            emit readResetAngleOverSignal(p.x, p.y, p.z);
            return;
        }
        if (!parsed.error.isEmpty()) Console::printLine(parsed.error);
    }
    emit tooltipShowSignal(QStringLiteral("error"), _translate("read_angle_fail"));
    emit readResetAngleOverSignal(kFallbackOrigin.x, kFallbackOrigin.y, kFallbackOrigin.z);
}

void MainWindow::handleReadAngle() {
    comPort->drain();
    writeComData(Statements::readPosition());
    if (!waitUnlessStopping(kReadPositionPauseMs)) return;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (!running.load()) return;
        const std::optional<QString> reply = readReplyOnce(*comPort);
        if (!reply) continue;
        const Replies::PositionParse parsed = Replies::parseReadPosition(*reply);
        if (parsed.position) {
            const Replies::Position p = *parsed.position;
            emit readAngleOverSignal(p.x, p.y, p.z);
            return;
        }
        if (!parsed.error.isEmpty()) Console::printLine(parsed.error);
    }
    emit tooltipShowSignal(QStringLiteral("error"), _translate("read_angle_fail"));
}

void MainWindow::deleteActionFile(const QString &filename) {
    FileTransfer transfer(*comPort, m_stop);
    if (transfer.deleteOne(filename))
        emit tooltipShowSignal(QStringLiteral("success"), _translate("delete_file_success"));
    else if (running.load())
        emit tooltipShowSignal(QStringLiteral("error"), _translate("delete_file_fail"));
}

void MainWindow::deleteAllActionFile() {
    FileTransfer transfer(*comPort, m_stop);
    const bool removed = transfer.deleteAll(); // a closed or lost port ends the task here
    if (!running.load()) return;
    if (removed)
        emit tooltipShowSignal(QStringLiteral("success"), _translate("delete_all_file_success"));
    else
        emit tooltipShowSignal(QStringLiteral("error"), _translate("delete_file_fail"));
}

bool MainWindow::uploadFile(const QString &localPath, const QString &targetName) {
    FileTransfer transfer(*comPort, m_stop);
    return transfer.upload(localPath, targetName);
}
