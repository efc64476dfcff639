#include "FileTransfer.h"

#include "BytesLiteral.h"
#include "Console.h"
#include "Crc32.h"
#include "PromptExchange.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
// The controller computes a stored file's checksum at about this many bytes a millisecond at
// the least; the statement may take that long beyond the usual answer time.
constexpr int kCrcBytesPerMs = 100;
constexpr int kPieceChars = 128;
// Where there is no checksum the stored copy is read back in chunks of this many bytes.
constexpr int kReadBackBytes = 256;

const QString kNoAnswer = QStringLiteral("the controller did not answer");
const QString kPortClosed = QStringLiteral("the port is not open");
const QString kCancelled = QStringLiteral("cancelled by the user");

// Text files read the way a text-mode reader sees them: every CR LF and every lone CR
// becomes one LF.
QString universalNewlines(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Every failure but a reported one is told as "error 2" with its message.
QString error2(const QString &message) {
    return QStringLiteral("下载遇到错误2:%1").arg(message);
}

// Why an upload cannot go on after this answer; empty when it can.
QString failureOf(const std::optional<QString> &answer) {
    if (!answer) return error2(kNoAnswer);
    if (Replies::reportsFailure(*answer)) return QStringLiteral("下载遇到错误1");
    return {};
}
} // namespace

FileTransfer::FileTransfer(SerialLink &link, StopSignal &stop) : m_link(link), m_stop(stop) {}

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

TransferResult FileTransfer::caught(const QString &reason, TransferResult::Failure failure) const {
    // Reads and drains give up with an exception once closing began; that is no failure.
    return m_stop.stopping() ? TransferResult::stopped() : TransferResult::failed(reason, failure);
}

QString FileTransfer::temporaryName(const QString &targetName) {
    return targetName + QStringLiteral(".part");
}

TransferResult FileTransfer::upload(const QString &localPath, const QString &targetName) {
    PromptExchange prompt(m_link);
    // The group is typed into a name of its own and takes the group's name only once it is
    // verified: whatever goes wrong before, the group stored before stays as it was.
    const QString partName = temporaryName(targetName);
    bool opened = false;
    try {
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return TransferResult::failed(error2(file.errorString()));
        const QStringList parts = pieces(Replies::decodeUtf8(file.readAll()));
        QByteArray sent;
        for (const QString &piece : parts)
            sent += piece.toUtf8();

        // Output nobody read (the Traceback of a group that was not stored) is not ours.
        prompt.discardWaiting();
        QString why = failureOf(prompt.ask(Statements::importOs()));
        if (!why.isEmpty()) return TransferResult::failed(why);
        Console::printLine(targetName);
        const std::optional<QString> openAnswer = prompt.ask(Statements::openForWrite(partName));
        why = failureOf(openAnswer);
        // A silent open may still have created the file; a refused one did not.
        opened = !openAnswer || why.isEmpty();
        if (!why.isEmpty())
            return opened ? abandon(prompt, partName, why, TransferResult::Failure::NotStored)
                          : TransferResult::failed(why);
        const int total = parts.size();
        if (m_progress) m_progress(0, total);
        for (int sentPieces = 0; sentPieces < total; ++sentPieces) {
            // A cancel is seen before the next statement: the one on the line is answered first.
            if (cancelled())
                return abandon(prompt, partName, kCancelled, TransferResult::Failure::Cancelled);
            why = failureOf(prompt.ask(Statements::writeBytes(parts.at(sentPieces).toUtf8())));
            if (!why.isEmpty())
                return abandon(prompt, partName, why, TransferResult::Failure::NotStored);
            if (m_progress) m_progress(sentPieces + 1, total);
        }
        if (cancelled())
            return abandon(prompt, partName, kCancelled, TransferResult::Failure::Cancelled);
        why = failureOf(prompt.ask(Statements::closeFile()));
        if (!why.isEmpty())
            return abandon(prompt, partName, why, TransferResult::Failure::NotStored);
        bool mismatch = false;
        why = verify(prompt, partName, sent, mismatch);
        if (!why.isEmpty())
            return abandon(prompt, partName, why,
                           mismatch ? TransferResult::Failure::Mismatch
                                    : TransferResult::Failure::NotStored);
        // The last moment a cancel keeps the group stored before: the rename replaces it.
        if (cancelled())
            return abandon(prompt, partName, kCancelled, TransferResult::Failure::Cancelled);
        why = giveName(prompt, partName, targetName);
        if (!why.isEmpty())
            return abandon(prompt, partName, why, TransferResult::Failure::NotStored);
        return TransferResult::done();
    } catch (const std::exception &error) { // the port went away, or the file is not text
        return caught(error2(QString::fromUtf8(error.what())),
                      opened ? TransferResult::Failure::PartLeft : TransferResult::Failure::Other);
    }
}

QString FileTransfer::verify(PromptExchange &prompt, const QString &name, const QByteArray &sent,
                             bool &mismatch) {
    const std::optional<QString> sizeAnswer = prompt.ask(Statements::fileSize(name));
    QString why = failureOf(sizeAnswer);
    if (!why.isEmpty()) return why;
    const std::optional<qint64> size = Replies::printedNumber(*sizeAnswer);
    if (!size) return QStringLiteral("the controller gave no size for %1").arg(name);
    if (*size != sent.size()) {
        mismatch = true;
        return QStringLiteral("%1 holds %2 bytes on the controller, %3 were sent")
            .arg(name)
            .arg(*size)
            .arg(sent.size());
    }

    const std::optional<QString> imported = prompt.ask(Statements::importBinascii());
    if (!imported) return error2(kNoAnswer);
    if (Replies::reportsFailure(*imported)) {
        Console::printLine(
            QStringLiteral("no binascii on the controller: the stored copy is read back"));
        return readBack(prompt, name, sent, mismatch);
    }
    why = failureOf(prompt.ask(Statements::crcOpen(name)));
    if (!why.isEmpty()) return why;
    const int crcWaitMs = PromptExchange::kAnswerMs + int(*size / kCrcBytesPerMs);
    why = failureOf(prompt.ask(Statements::crcLoop(), crcWaitMs, {Statements::endBlock()}));
    if (!why.isEmpty()) return why;
    const std::optional<QString> crcAnswer = prompt.ask(Statements::crcPrint());
    why = failureOf(crcAnswer);
    if (!why.isEmpty()) return why;
    const std::optional<qint64> crc = Replies::printedNumber(*crcAnswer);
    if (!crc) return QStringLiteral("the controller gave no checksum for %1").arg(name);
    const quint32 expected = Crc32::of(sent);
    if (*crc != qint64(expected)) {
        mismatch = true;
        return QStringLiteral("%1 has the checksum %2 on the controller, %3 was sent")
            .arg(name)
            .arg(*crc)
            .arg(expected);
    }
    return {};
}

QString FileTransfer::readBack(PromptExchange &prompt, const QString &name, const QByteArray &sent,
                               bool &mismatch) {
    QString why = failureOf(prompt.ask(Statements::openForRead(name)));
    if (!why.isEmpty()) return why;
    // Each chunk comes back as the controller prints bytes, which is how we write them: the
    // printed literal must be exactly the literal of the bytes sent at that place. The last
    // read, past the end, must come back empty.
    for (qint64 at = 0; at <= sent.size(); at += kReadBackBytes) {
        const std::optional<QString> answer = prompt.ask(Statements::printChunk(kReadBackBytes));
        why = failureOf(answer);
        if (!why.isEmpty()) return why;
        const QString printed =
            answer->endsWith(QLatin1String("\r\n")) ? answer->chopped(2) : *answer;
        const QString expected =
            QString::fromLatin1(BytesLiteral::encode(sent.mid(int(at), kReadBackBytes)));
        if (printed != expected) {
            prompt.ask(Statements::closeFile());
            mismatch = true;
            return QStringLiteral(
                       "%1 differs on the controller from what was sent, from byte %2 on")
                .arg(name)
                .arg(at);
        }
    }
    return failureOf(prompt.ask(Statements::closeFile()));
}

QString FileTransfer::giveName(PromptExchange &prompt, const QString &from, const QString &to) {
    const std::optional<QString> renamed = prompt.ask(Statements::renameFile(from, to));
    if (!renamed) return error2(kNoAnswer);
    if (!Replies::reportsFailure(*renamed)) return {};
    // Some file systems will not rename over an existing file: the old group goes only now,
    // when its successor is verified and waiting.
    const QString why = failureOf(prompt.ask(Statements::removeFile(to)));
    if (!why.isEmpty()) return why;
    return failureOf(prompt.ask(Statements::renameFile(from, to)));
}

TransferResult FileTransfer::abandon(PromptExchange &prompt, const QString &name,
                                     const QString &why, TransferResult::Failure failure) {
    try {
        // Closed first: the controller may not remove a file that is still open.
        prompt.ask(Statements::closeFile());
        const std::optional<QString> removed = prompt.ask(Statements::removeFile(name));
        if (removed && !Replies::reportsFailure(*removed))
            return TransferResult::failed(QStringLiteral("%1; %2 was removed").arg(why, name),
                                          failure);
    } catch (const std::exception &error) { // the port went away meanwhile
        return caught(QStringLiteral("%1; %2").arg(why, QString::fromUtf8(error.what())),
                      TransferResult::Failure::PartLeft);
    }
    return TransferResult::failed(
        QStringLiteral("%1; %2 may be left on the controller").arg(why, name),
        TransferResult::Failure::PartLeft);
}

QString FileTransfer::readyToErase(PromptExchange &prompt) {
    // Whatever the prompt printed earlier must not count as an answer.
    prompt.discardWaiting();
    m_link.write(Statements::interrupt());
    // The interrupt's own answer has no echo to know it by; the echo of the statement after it
    // marks where the answers that count begin, so nothing waits between the two.
    const std::optional<QString> imported = prompt.ask(Statements::importOs());
    if (!imported) return kNoAnswer;
    if (Replies::reportsFailure(*imported)) return QStringLiteral("the controller offers no os");
    return {};
}

TransferResult FileTransfer::deleteOne(const QString &fileName) {
    // Without an open port every write would be skipped silently; saying "erased" then
    // would report a failure as success.
    if (!m_link.isOpen()) return TransferResult::failed(kPortClosed);
    try {
        PromptExchange prompt(m_link);
        const QString why = readyToErase(prompt);
        if (!why.isEmpty()) return TransferResult::failed(why);
        // A slow file system answers late, but answers: its prompt is waited for, and a
        // removal it refused (a missing file, a busy file system) is never told as done.
        const std::optional<QString> removed = prompt.ask(Statements::removeFile(fileName));
        if (!removed) return TransferResult::failed(kNoAnswer);
        if (Replies::reportsFailure(*removed))
            return TransferResult::failed(
                QStringLiteral("the controller did not remove %1").arg(fileName));
        return TransferResult::done();
    } catch (const std::exception &error) { // the port went away, or stopping
        return caught(QString::fromUtf8(error.what()));
    }
}

TransferResult FileTransfer::deleteAll() {
    if (!m_link.isOpen()) return TransferResult::failed(kPortClosed);
    try {
        PromptExchange prompt(m_link);
        const QString why = readyToErase(prompt);
        if (!why.isEmpty()) return TransferResult::failed(why);
        const std::optional<QString> listing = prompt.ask(Statements::listDir());
        if (!listing) return TransferResult::failed(kNoAnswer);
        const std::optional<QStringList> names =
            Replies::reportsFailure(*listing) ? std::nullopt : Replies::parseListing(*listing);
        if (!names) return TransferResult::failed(QStringLiteral("the controller listed no files"));
        QStringList kept;
        for (const QString &name : *names) {
            if (!name.contains(QLatin1String(".rob"))) continue;
            const std::optional<QString> removed = prompt.ask(Statements::removeFile(name));
            // A controller that stopped answering is not sent more to pile up.
            if (!removed) return TransferResult::failed(kNoAnswer);
            // A refused removal fails the erase, but the other groups still go.
            if (Replies::reportsFailure(*removed)) kept.append(name);
        }
        if (!kept.isEmpty())
            return TransferResult::failed(QStringLiteral("the controller did not remove %1")
                                              .arg(kept.join(QLatin1String(", "))));
        return TransferResult::done();
    } catch (const std::exception &error) { // the port is closed or went away, or stopping
        return caught(QString::fromUtf8(error.what()));
    }
}
