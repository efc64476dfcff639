#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

class SerialLink;

// What became of one statement typed at the controller's prompt.
struct Answer {
    enum class Kind {
        Answered,   // its prompt came: text holds what it printed
        Unanswered, // no prompt within its time: it was interrupted, and what it did is unknown
        NotSent,    // the controller had stopped answering even interrupts: it was never typed
    };
    Kind kind = Kind::NotSent;
    QString text;

    bool answered() const { return kind == Kind::Answered; }
    // Answered with a Traceback: the statement failed.
    bool failed() const;
    // Answered without a Traceback.
    bool ok() const { return answered() && !failed(); }
};

// Statements typed at the controller's prompt one at a time, each read back until the prompt
// that follows its own echo: the next goes out the moment the controller is ready for it, with
// no fixed pause, and output that is not ours (an earlier answer, a running group's markers)
// is never taken for the answer.
//
// Every statement has a time limit. A statement still running when it passes is interrupted
// (byte 3) and the exchange reads on to the fresh prompt after the interrupt, so nothing typed
// earlier can run later, behind statements typed after it; the answer is then Unanswered, and
// the caller looks at what the controller holds before it says anything. A controller that
// leaves the interrupt unanswered too is sent nothing more: every later statement first tries
// an interrupt again, and is not typed (NotSent) while that gets no answer.
//
// One exchange serves one port for as long as it is open; only the thread that reads the line
// uses it.
class PromptExchange final {
public:
    // How long the controller may take to answer one statement.
    static constexpr int kAnswerMs = 1000;
    // How long a removal, a rename or a listing may take: a flash file system busy erasing
    // answers late, yet answers.
    static constexpr int kFileMs = 5000;
    // How long the fresh prompt after an interrupt may take.
    static constexpr int kInterruptMs = 1000;

    explicit PromptExchange(SerialLink &link) : m_link(link) {}

    // Drops what is waiting on the line from before, printing it.
    void discardWaiting();

    // Sends the statement, then the lines that complete it (the empty line after a loop), and
    // reads what the controller printed for it. Throws LinkError as the link's reads do: the
    // port closed or gone, or stopping.
    Answer ask(const QString &statement, int waitMs = kAnswerMs,
               const QStringList &completion = {});
    // The answer to a statement already sent, read as ask reads it. received, when given, gets
    // everything read, also what came after the prompt.
    Answer answerOf(const QString &statement, int waitMs = kAnswerMs, QString *received = nullptr);

    // Sends the interrupt and reads to the fresh prompt after it; false when none came.
    bool interrupt();
    // False while the controller leaves interrupts unanswered. Any thread.
    bool answering() const { return m_answering.load(); }
    // A port was opened again: its controller is taken to be at its prompt.
    void reset() { m_answering = true; }

private:
    SerialLink &m_link;
    std::atomic<bool> m_answering{true};
};
