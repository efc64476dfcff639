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
const QString kCancelled = QStringLiteral("cancelled by the user");
const QString kNotAnswering = QStringLiteral("the controller does not answer");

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

} // namespace

FileTransfer::FileTransfer(PromptExchange &prompt, StopSignal &stop)
    : m_prompt(prompt), m_stop(stop), m_fileMs(PromptExchange::kFileMs) {}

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

QByteArray FileTransfer::storedBytes(const QString &text) {
    QByteArray stored;
    for (const QString &piece : pieces(text))
        stored += piece.toUtf8();
    return stored;
}

QString FileTransfer::temporaryName(const QString &targetName) {
    return targetName + QStringLiteral(".part");
}

QString FileTransfer::failureOf(const Answer &answer) {
    switch (answer.kind) {
    case Answer::Kind::Answered:
        return answer.failed() ? QStringLiteral("下载遇到错误1") : QString();
    case Answer::Kind::Unanswered:
        m_unanswered = true;
        return error2(kNoAnswer);
    case Answer::Kind::NotSent:
        m_unanswered = true;
        return error2(kNotAnswering);
    }
    return error2(kNoAnswer);
}

TransferResult FileTransfer::upload(const QString &localPath, const QString &targetName) {
    m_unanswered = false;
    // The group is typed into a name of its own and takes the group's name only once it is
    // verified: whatever goes wrong before, the group stored before stays as it was.
    const QString partName = temporaryName(targetName);
    bool opened = false;
    // A failure before the file could exist: nothing was changed on the controller.
    const auto untouched = [this](const QString &why) {
        return TransferResult::failed(why).withSilence(
            m_unanswered ? TransferResult::Silence::LookedUp : TransferResult::Silence::None);
    };
    try {
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return TransferResult::failed(error2(file.errorString()));
        const QString text = Replies::decodeUtf8(file.readAll());
        const QStringList parts = pieces(text);
        const QByteArray sent = storedBytes(text);

        // Output nobody read (the Traceback of a group that was not stored) is not ours.
        m_prompt.discardWaiting();
        QString why = failureOf(m_prompt.ask(Statements::importOs()));
        if (!why.isEmpty()) return untouched(why);
        Console::printLine(targetName);
        const Answer openAnswer = m_prompt.ask(Statements::openForWrite(partName));
        why = failureOf(openAnswer);
        // An open left unanswered may still have created the file; a refused or unsent one
        // did not.
        opened = openAnswer.kind != Answer::Kind::NotSent && !openAnswer.failed();
        if (!why.isEmpty())
            return opened ? abandon(partName, why, TransferResult::Failure::NotStored)
                          : untouched(why);
        const int total = parts.size();
        if (m_progress) m_progress(0, total);
        for (int sentPieces = 0; sentPieces < total; ++sentPieces) {
            // A cancel is seen before the next statement: the one on the line is answered first.
            if (cancelled())
                return abandon(partName, kCancelled, TransferResult::Failure::Cancelled);
            why = failureOf(m_prompt.ask(Statements::writeBytes(parts.at(sentPieces).toUtf8())));
            if (!why.isEmpty()) return abandon(partName, why, TransferResult::Failure::NotStored);
            if (m_progress) m_progress(sentPieces + 1, total);
        }
        if (cancelled()) return abandon(partName, kCancelled, TransferResult::Failure::Cancelled);
        why = failureOf(m_prompt.ask(Statements::closeFile()));
        if (!why.isEmpty()) return abandon(partName, why, TransferResult::Failure::NotStored);
        bool mismatch = false;
        why = verify(partName, sent, mismatch);
        if (!why.isEmpty())
            return abandon(partName, why,
                           mismatch ? TransferResult::Failure::Mismatch
                                    : TransferResult::Failure::NotStored);
        // The last moment a cancel keeps the group stored before: the rename replaces it.
        if (cancelled()) return abandon(partName, kCancelled, TransferResult::Failure::Cancelled);
        return giveName(partName, targetName);
    } catch (const std::exception &error) { // the port went away, or the file is not text
        return caught(error2(QString::fromUtf8(error.what())),
                      opened ? TransferResult::Failure::PartLeft : TransferResult::Failure::Other);
    }
}

QString FileTransfer::verify(const QString &name, const QByteArray &sent, bool &mismatch) {
    const Answer sizeAnswer = m_prompt.ask(Statements::fileSize(name));
    QString why = failureOf(sizeAnswer);
    if (!why.isEmpty()) return why;
    const std::optional<qint64> size = Replies::printedNumber(sizeAnswer.text);
    if (!size) return QStringLiteral("the controller gave no size for %1").arg(name);
    if (*size != sent.size()) {
        mismatch = true;
        return QStringLiteral("%1 holds %2 bytes on the controller, %3 were sent")
            .arg(name)
            .arg(*size)
            .arg(sent.size());
    }

    const Answer imported = m_prompt.ask(Statements::importBinascii());
    if (!imported.answered()) return failureOf(imported);
    if (imported.failed()) {
        Console::printLine(
            QStringLiteral("no binascii on the controller: the stored copy is read back"));
        return readBack(name, sent, mismatch);
    }
    why = failureOf(m_prompt.ask(Statements::crcOpen(name)));
    if (!why.isEmpty()) return why;
    const int crcWaitMs = PromptExchange::kAnswerMs + int(*size / kCrcBytesPerMs);
    why = failureOf(m_prompt.ask(Statements::crcLoop(), crcWaitMs, {Statements::endBlock()}));
    if (!why.isEmpty()) return why;
    const Answer crcAnswer = m_prompt.ask(Statements::crcPrint());
    why = failureOf(crcAnswer);
    if (!why.isEmpty()) return why;
    const std::optional<qint64> crc = Replies::printedNumber(crcAnswer.text);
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

QString FileTransfer::readBack(const QString &name, const QByteArray &sent, bool &mismatch) {
    QString why = failureOf(m_prompt.ask(Statements::openForRead(name)));
    if (!why.isEmpty()) return why;
    // Each chunk comes back as the controller prints bytes, which is how we write them: the
    // printed literal must be exactly the literal of the bytes sent at that place. The last
    // read, past the end, must come back empty.
    for (qint64 at = 0; at <= sent.size(); at += kReadBackBytes) {
        const Answer answer = m_prompt.ask(Statements::printChunk(kReadBackBytes));
        why = failureOf(answer);
        if (!why.isEmpty()) return why;
        const QString printed =
            answer.text.endsWith(QLatin1String("\r\n")) ? answer.text.chopped(2) : answer.text;
        const QString expected =
            QString::fromLatin1(BytesLiteral::encode(sent.mid(int(at), kReadBackBytes)));
        if (printed != expected) {
            m_prompt.ask(Statements::closeFile());
            mismatch = true;
            return QStringLiteral(
                       "%1 differs on the controller from what was sent, from byte %2 on")
                .arg(name)
                .arg(at);
        }
    }
    return failureOf(m_prompt.ask(Statements::closeFile()));
}

std::optional<QStringList> FileTransfer::listing() {
    const Answer answer = m_prompt.ask(Statements::listDir(), m_fileMs);
    if (!answer.ok()) return std::nullopt;
    return Replies::parseListing(answer.text);
}

std::optional<bool> FileTransfer::listed(const QString &name) {
    const std::optional<QStringList> names = listing();
    if (!names) return std::nullopt;
    return names->contains(name);
}

FileTransfer::Removal FileTransfer::remove(const QString &name) {
    const Answer answer = m_prompt.ask(Statements::removeFile(name), m_fileMs);
    if (answer.answered()) return answer.failed() ? Removal::Refused : Removal::Done;
    // Still running when it was interrupted, or never typed: the listing tells what became of
    // the file.
    m_unanswered = true;
    const std::optional<bool> there = listed(name);
    if (!there) return Removal::NotKnown;
    return *there ? Removal::LeftLate : Removal::GoneLate;
}

TransferResult FileTransfer::giveName(const QString &from, const QString &to) {
    using Silence = TransferResult::Silence;
    const QString noAnswer = QStringLiteral("the controller did not answer the rename of %1");
    const Answer renamed = m_prompt.ask(Statements::renameFile(from, to), m_fileMs);
    if (renamed.ok()) return TransferResult::done();
    if (!renamed.answered()) {
        // It may have renamed the copy just before the interrupt: the listing says.
        m_unanswered = true;
        const std::optional<QStringList> names = listing();
        if (!names)
            return TransferResult::failed(noAnswer.arg(from), TransferResult::Failure::PartLeft)
                .withSilence(Silence::NotKnown);
        if (!names->contains(from) && names->contains(to))
            return TransferResult::done().withSilence(Silence::LookedUp);
        return abandon(from, noAnswer.arg(from), TransferResult::Failure::NotStored);
    }
    // Some file systems will not rename over an existing file: the old group goes only now,
    // when its successor is verified and waiting.
    const Removal oldGroup = remove(to);
    if (oldGroup == Removal::NotKnown)
        return TransferResult::failed(noAnswer.arg(to), TransferResult::Failure::PartLeft)
            .withSilence(Silence::NotKnown);
    if (oldGroup == Removal::Refused || oldGroup == Removal::LeftLate)
        return abandon(from, QStringLiteral("the controller did not remove %1").arg(to),
                       TransferResult::Failure::NotStored);
    const Answer again = m_prompt.ask(Statements::renameFile(from, to), m_fileMs);
    const Silence silence = m_unanswered ? Silence::LookedUp : Silence::None;
    if (again.ok()) return TransferResult::done().withSilence(silence);
    const QString gone = QStringLiteral("%1 was removed, and %2 was not renamed").arg(to, from);
    if (again.answered())
        return TransferResult::failed(gone, TransferResult::Failure::PartLeft).withSilence(silence);
    m_unanswered = true;
    const std::optional<QStringList> names = listing();
    if (!names)
        return TransferResult::failed(noAnswer.arg(from), TransferResult::Failure::PartLeft)
            .withSilence(Silence::NotKnown);
    if (!names->contains(from) && names->contains(to))
        return TransferResult::done().withSilence(Silence::LookedUp);
    return TransferResult::failed(gone, TransferResult::Failure::PartLeft)
        .withSilence(Silence::LookedUp);
}

TransferResult FileTransfer::abandon(const QString &name, const QString &why,
                                     TransferResult::Failure failure) {
    using Silence = TransferResult::Silence;
    // Cancelled meanwhile: whatever else went wrong, the user asked for this end.
    if (cancelled()) failure = TransferResult::Failure::Cancelled;
    try {
        // Closed first: the controller may not remove a file that is still open.
        m_prompt.ask(Statements::closeFile());
        const Removal removal = remove(name);
        const Silence silence = m_unanswered ? Silence::LookedUp : Silence::None;
        switch (removal) {
        case Removal::Done:
        case Removal::GoneLate:
            return TransferResult::failed(QStringLiteral("%1; %2 was removed").arg(why, name),
                                          failure)
                .withSilence(silence);
        case Removal::Refused: {
            // Refused, or never there (an open that created nothing): the listing says which.
            const std::optional<bool> there = listed(name);
            if (there && !*there)
                return TransferResult::failed(
                           QStringLiteral("%1; %2 is not on the controller").arg(why, name),
                           failure)
                    .withSilence(silence);
            break;
        }
        case Removal::LeftLate:
            break;
        case Removal::NotKnown:
            return TransferResult::failed(
                       QStringLiteral("%1; %2 may be left on the controller").arg(why, name),
                       TransferResult::Failure::PartLeft)
                .withSilence(Silence::NotKnown);
        }
        return TransferResult::failed(
                   QStringLiteral("%1; %2 may be left on the controller").arg(why, name),
                   TransferResult::Failure::PartLeft)
            .withSilence(m_unanswered ? Silence::LookedUp : Silence::None);
    } catch (const std::exception &error) { // the port went away meanwhile
        return caught(QStringLiteral("%1; %2").arg(why, QString::fromUtf8(error.what())),
                      TransferResult::Failure::PartLeft);
    }
}

QString FileTransfer::readyToErase() {
    // Whatever the prompt printed earlier must not count as an answer.
    m_prompt.discardWaiting();
    // Stops whatever the prompt was doing (a group playing in the foreground, a statement
    // left half typed), and reads to its fresh prompt.
    if (!m_prompt.interrupt()) return kNotAnswering;
    const Answer imported = m_prompt.ask(Statements::importOs());
    if (!imported.answered()) {
        m_unanswered = true;
        return kNoAnswer;
    }
    if (imported.failed()) return QStringLiteral("the controller offers no os");
    return {};
}

TransferResult FileTransfer::deleteOne(const QString &fileName) {
    using Silence = TransferResult::Silence;
    m_unanswered = false;
    try {
        const QString why = readyToErase();
        // Nothing was removed yet: that much is known.
        if (!why.isEmpty())
            return TransferResult::failed(why).withSilence(m_unanswered ? Silence::LookedUp
                                                                        : Silence::None);
        if (cancelled())
            return TransferResult::failed(kCancelled, TransferResult::Failure::Cancelled);
        // A slow file system answers late, but answers: its prompt is waited for, and a
        // removal it refused (a missing file, a busy file system) is never told as done.
        switch (remove(fileName)) {
        case Removal::Done:
            return TransferResult::done();
        case Removal::GoneLate:
            return TransferResult::done().withSilence(Silence::LookedUp);
        case Removal::Refused:
            return TransferResult::failed(
                QStringLiteral("the controller did not remove %1").arg(fileName));
        case Removal::LeftLate:
            return TransferResult::failed(
                       QStringLiteral("the controller did not remove %1").arg(fileName))
                .withSilence(Silence::LookedUp);
        case Removal::NotKnown:
            break;
        }
        return TransferResult::failed(kNoAnswer).withSilence(Silence::NotKnown);
    } catch (const std::exception &error) { // the port is closed or went away, or stopping
        return caught(QString::fromUtf8(error.what()));
    }
}

TransferResult FileTransfer::deleteAll() {
    using Silence = TransferResult::Silence;
    m_unanswered = false;
    try {
        const QString why = readyToErase();
        if (!why.isEmpty())
            return TransferResult::failed(why).withSilence(m_unanswered ? Silence::LookedUp
                                                                        : Silence::None);
        const Answer listingAnswer = m_prompt.ask(Statements::listDir(), m_fileMs);
        if (!listingAnswer.answered())
            return TransferResult::failed(kNoAnswer).withSilence(Silence::LookedUp);
        const std::optional<QStringList> names =
            listingAnswer.failed() ? std::nullopt : Replies::parseListing(listingAnswer.text);
        if (!names) return TransferResult::failed(QStringLiteral("the controller listed no files"));
        QStringList kept;
        for (const QString &name : *names) {
            if (!name.contains(QLatin1String(".rob"))) continue;
            if (cancelled())
                return TransferResult::failed(kCancelled, TransferResult::Failure::Cancelled)
                    .withSilence(m_unanswered ? Silence::LookedUp : Silence::None);
            switch (remove(name)) {
            case Removal::Done:
            case Removal::GoneLate:
                break;
            case Removal::Refused: // a refused removal fails the erase, but the others still go
                kept.append(name);
                break;
            case Removal::LeftLate: // a controller that stopped answering is not sent more
                return TransferResult::failed(
                           QStringLiteral("the controller did not remove %1").arg(name))
                    .withSilence(Silence::LookedUp);
            case Removal::NotKnown:
                return TransferResult::failed(kNoAnswer).withSilence(Silence::NotKnown);
            }
        }
        const Silence silence = m_unanswered ? Silence::LookedUp : Silence::None;
        if (!kept.isEmpty())
            return TransferResult::failed(QStringLiteral("the controller did not remove %1")
                                              .arg(kept.join(QLatin1String(", "))))
                .withSilence(silence);
        return TransferResult::done().withSilence(silence);
    } catch (const std::exception &error) { // the port is closed or went away, or stopping
        return caught(QString::fromUtf8(error.what()));
    }
}
