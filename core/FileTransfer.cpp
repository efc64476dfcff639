#include "FileTransfer.h"

#include "Console.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
constexpr int kImportPauseMs = 20;
constexpr int kOpenPauseMs = 500;
// At least 100 ms pass between two pieces; the read after each piece waits for a quiet line
// anyway, so its quiet time counts toward that pause instead of adding to it.
constexpr int kPieceSpacingMs = 100;
constexpr int kPiecePauseMs = kPieceSpacingMs - SerialLink::kQuietMs;
constexpr int kPieceChars = 128;
constexpr int kSilenceLimitMs = 1000;
constexpr int kDeletePauseMs = 100;
constexpr int kDeleteAllPauseMs = 50;
constexpr int kRemoveEachPauseMs = 80;

const QString kNoAnswer = QStringLiteral("the controller did not answer");
const QString kPortClosed = QStringLiteral("the port is not open");

// Text files read the way a text-mode reader sees them: every CR LF and every lone CR
// becomes one LF.
QString universalNewlines(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

FileTransfer::FileTransfer(SerialLink &link, StopSignal &stop) : m_link(link), m_stop(stop) {}

bool FileTransfer::pause(int ms) {
    return m_stop.waitFor(ms);
}

QByteArray FileTransfer::readAnswer() {
    // A controller busy writing its flash may answer after the pause; give it a while before
    // taking silence for an answer that will not come.
    QByteArray reply = m_link.readAll();
    const QDeadlineTimer patience(kSilenceLimitMs);
    while (reply.isEmpty() && !patience.hasExpired())
        reply += m_link.readAll();
    return reply;
}

QStringList FileTransfer::pieces(const QString &text) {
    // Pieces count characters, not UTF-16 units, so a character outside the basic plane is
    // never cut in two.
    const QVector<uint> codePoints = universalNewlines(text).toUcs4();
    QStringList result;
    for (int start = 0; start < codePoints.size(); start += kPieceChars) {
        const int length = std::min(kPieceChars, int(codePoints.size()) - start);
        QString piece = QString::fromUcs4(codePoints.constData() + start, length);
        piece.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        piece.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        result.append(piece);
    }
    return result;
}

TransferResult FileTransfer::caught(const QString &reason) const {
    // Reads and drains give up with an exception once closing began; that is no failure.
    return m_stop.stopping() ? TransferResult::stopped() : TransferResult::failed(reason);
}

TransferResult FileTransfer::upload(const QString &localPath, const QString &targetName) {
    // Every failure but a reported one is told as "error 2" with its message.
    const auto error2 = [](const QString &message) {
        return QStringLiteral("下载遇到错误2:%1").arg(message);
    };
    try {
        // Output nobody read (the Traceback of a group that was not stored) would otherwise
        // be taken for the answer to the first piece.
        m_link.readAll();
        m_link.write(Statements::importOs());
        if (!pause(kImportPauseMs)) return TransferResult::stopped();
        Console::printLine(targetName);
        m_link.write(Statements::openForWrite(targetName));
        if (!pause(kOpenPauseMs)) return TransferResult::stopped();
        m_link.drain();

        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return TransferResult::failed(error2(file.errorString()));
        const QString text = Replies::decodeUtf8(file.readAll());
        for (const QString &piece : pieces(text)) {
            m_link.write(Statements::writeBytes(piece.toUtf8()));
            if (!pause(kPiecePauseMs)) return TransferResult::stopped();
            const QString reply = Replies::decodeUtf8(readAnswer());
            Console::printLine(reply);
            if (Replies::reportsFailure(reply))
                return TransferResult::failed(QStringLiteral("下载遇到错误1"));
            // The prompt echoes every line it gets: silence means nothing took the piece (a
            // controller that hangs, an adapter without the arm), not that it was stored.
            if (reply.isEmpty()) return TransferResult::failed(error2(kNoAnswer));
        }
    } catch (const std::exception &error) { // the port went away, or the reply is not text
        return caught(error2(QString::fromUtf8(error.what())));
    }
    m_link.write(Statements::closeFile());
    return TransferResult::done();
}

TransferResult FileTransfer::deleteOne(const QString &fileName) {
    // Without an open port every write would be skipped silently; saying "erased" then
    // would report a failure as success.
    if (!m_link.isOpen()) return TransferResult::failed(kPortClosed);
    try {
        m_link.readAll(); // whatever the prompt printed earlier must not count as the answer
        m_link.write(Statements::interrupt());
        if (!pause(kDeletePauseMs)) return TransferResult::stopped();
        m_link.write(Statements::importOs());
        if (!pause(kDeletePauseMs)) return TransferResult::stopped();
        m_link.write(Statements::removeFile(fileName));
        // The controller reports a failed removal (a missing file, a busy file system); read
        // its answer rather than claim success blindly.
        if (!pause(kDeletePauseMs)) return TransferResult::stopped();
        const QString reply = Replies::decodeUtf8(m_link.readAll());
        Console::printLine(reply);
        // Silence or noise instead of the prompt's echo is no sign that the file went away.
        if (reply.isEmpty()) return TransferResult::failed(kNoAnswer);
        if (Replies::reportsFailure(reply))
            return TransferResult::failed(
                QStringLiteral("the controller did not remove %1").arg(fileName));
        return TransferResult::done();
    } catch (const std::exception &error) { // the port went away, or the reply is not text
        return caught(QString::fromUtf8(error.what()));
    }
}

TransferResult FileTransfer::deleteAll() {
    try {
        m_link.write(Statements::interrupt());
        if (!pause(kDeleteAllPauseMs)) return TransferResult::stopped();
        m_link.write(Statements::importOs());
        if (!pause(kDeleteAllPauseMs)) return TransferResult::stopped();
        m_link.drain();
        m_link.write(Statements::listDir());
        if (!pause(kDeleteAllPauseMs)) return TransferResult::stopped();
        const QString reply = Replies::decodeUtf8(m_link.readAll());
        Console::printLine(reply);
        const std::optional<QStringList> names = Replies::parseListing(reply);
        if (!names) return TransferResult::failed(QStringLiteral("the controller listed no files"));
        for (const QString &name : *names) {
            if (!name.contains(QLatin1String(".rob"))) continue;
            m_link.write(Statements::removeFile(name));
            if (!pause(kRemoveEachPauseMs)) return TransferResult::stopped();
        }
        return TransferResult::done();
    } catch (const std::exception &error) { // the port is closed or went away, or no text came
        return caught(QString::fromUtf8(error.what()));
    }
}
