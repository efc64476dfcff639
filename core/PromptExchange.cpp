#include "PromptExchange.h"

#include "Console.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"

#include <QDeadlineTimer>

bool Answer::failed() const {
    return answered() && Replies::reportsFailure(text);
}

void PromptExchange::discardWaiting() {
    const QByteArray waiting = m_link.readSome(0);
    if (!waiting.isEmpty()) Console::printLine(Replies::decodeLossy(waiting));
}

Answer PromptExchange::ask(const QString &statement, int waitMs, const QStringList &completion) {
    // A controller that did not answer the last interrupt must answer one now, or a statement
    // typed at it could run whenever it wakes, behind everything typed later.
    if (!m_answering && !interrupt()) return {Answer::Kind::NotSent, {}};
    m_link.write(statement);
    for (const QString &line : completion)
        m_link.write(line);
    return answerOf(statement, waitMs);
}

Answer PromptExchange::answerOf(const QString &statement, int waitMs, QString *receivedText) {
    const QDeadlineTimer deadline(waitMs, Qt::PreciseTimer);
    QByteArray received;
    for (;;) {
        // Returns as soon as anything arrives: the prompt is seen the moment it is there.
        received += m_link.readSome(int(deadline.remainingTime()));
        // Noise that is not UTF-8 must not hide a prompt that follows it.
        const QString text = Replies::decodeLossy(received);
        const std::optional<QString> answer = Replies::answerTo(text, statement);
        if (answer || deadline.hasExpired()) {
            Console::printLine(text);
            if (receivedText) *receivedText = text;
            if (answer) return {Answer::Kind::Answered, *answer};
            break;
        }
    }
    // Still running, or never run: either way it must not run later.
    interrupt();
    return {Answer::Kind::Unanswered, {}};
}

bool PromptExchange::interrupt() {
    m_link.write(Statements::interrupt());
    const QDeadlineTimer deadline(kInterruptMs, Qt::PreciseTimer);
    QByteArray received;
    for (;;) {
        received += m_link.readSome(int(deadline.remainingTime()));
        const QString text = Replies::decodeLossy(received);
        m_answering = Replies::interruptAnswered(text);
        if (m_answering || deadline.hasExpired()) {
            Console::printLine(text);
            if (!m_answering) Console::printLine(QStringLiteral("the controller does not answer"));
            return m_answering;
        }
    }
}
