#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SerialLink;

// Statements typed at the controller's prompt one at a time, each read back until the prompt
// that follows its own echo: the next goes out the moment the controller is ready for it, with
// no fixed pause, and output that is not ours (an earlier answer, a running group's markers)
// is never taken for the answer.
class PromptExchange final {
public:
    // How long the controller may take to answer one statement.
    static constexpr int kAnswerMs = 1000;

    explicit PromptExchange(SerialLink &link) : m_link(link) {}

    // Drops what is waiting on the line from before, printing it.
    void discardWaiting();

    // Sends the statement, then the lines that complete it (the empty line after a loop), and
    // returns what the controller printed for it; nullopt when its prompt did not come within
    // waitMs. Throws LinkError as the link's reads do: the port closed or gone, or stopping.
    std::optional<QString> ask(const QString &statement, int waitMs = kAnswerMs,
                               const QStringList &completion = {});
    // The answer to a statement already sent, read as ask reads it. received, when given, gets
    // everything read, also what came after the prompt.
    std::optional<QString> answerOf(const QString &statement, int waitMs = kAnswerMs,
                                    QString *received = nullptr);

private:
    SerialLink &m_link;
};
