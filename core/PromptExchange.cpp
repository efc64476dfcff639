#include "PromptExchange.h"

#include "Console.h"
#include "Replies.h"
#include "SerialLink.h"

#include <QDeadlineTimer>

void PromptExchange::discardWaiting() {
    const QByteArray waiting = m_link.readSome(0);
    if (!waiting.isEmpty()) Console::printLine(Replies::decodeLossy(waiting));
}

std::optional<QString> PromptExchange::ask(const QString &statement, int waitMs,
                                           const QStringList &completion) {
    m_link.write(statement);
    for (const QString &line : completion)
        m_link.write(line);
    return answerOf(statement, waitMs);
}

std::optional<QString> PromptExchange::answerOf(const QString &statement, int waitMs,
                                                QString *receivedText) {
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
            return answer;
        }
    }
}
