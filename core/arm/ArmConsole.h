#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class ArmLink;
class ArmMode;
class ArmWorker;

// What became of a statement the user typed at the console.
struct ConsoleAnswer {
    enum class Kind {
        Answered,    // text: what the controller printed for it, up to its prompt
        Interrupted, // no prompt within its time: it was interrupted, a fresh prompt read
        NotSent,     // the controller answers nothing, not even an interrupt; or no port
    };
    QString statement;
    Kind kind = Kind::NotSent;
    QString text;
};
Q_DECLARE_METATYPE(ConsoleAnswer)

// The user's own statements, sent unchanged at the controller's prompt through the worker's
// exchange and under its rule for a silent controller. Refused while a transfer, an online run
// or a recording is under way (the mode table's UserStatement). Interface thread; its signal is
// emitted there.
class ArmConsole final : public QObject {
    Q_OBJECT
public:
    // How long a statement of the user's may run before it is interrupted.
    static constexpr int kAnswerMs = 5000;

    ArmConsole(ArmLink &link, ArmWorker &worker, const ArmMode &mode, QObject *parent = nullptr);

    // Queues the statement; false when the mode refuses it or it is empty.
    bool send(const QString &statement);
    // For a test that must not wait the full time for an interrupt.
    void setAnswerMs(int ms) { m_answerMs = ms; }
    int answerMs() const { return m_answerMs; }

signals:
    void answered(const ConsoleAnswer &answer);

private:
    ArmLink &m_link;
    ArmWorker &m_worker;
    const ArmMode &m_mode;
    int m_answerMs = kAnswerMs;
};
