/*
 * Runs the user's typed statements on the worker thread and reports each result back as a
 * ConsoleAnswer on the interface thread. send checks the mode and queues a task. The task asks the
 * statement at the controller's prompt within the console's time limit, then posts the result
 * back.
 */
#include "ArmConsole.h"

#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmWorker.h"
#include "Console.h"
#include "PromptExchange.h"
#include "SerialLink.h"

ArmConsole::ArmConsole(ArmLink &link, ArmWorker &worker, const ArmMode &mode, QObject *parent)
    : QObject(parent), m_link(link), m_worker(worker), m_mode(mode) {
    qRegisterMetaType<ConsoleAnswer>();
}

bool ArmConsole::send(const QString &statement) {
    if (statement.trimmed().isEmpty() || !m_mode.allows(ArmModes::Command::UserStatement))
        return false;
    // Copied now, so a later setAnswerMs leaves statements already queued with the limit they had
    // when sent.
    const int answerMs = m_answerMs;
    m_worker.put({ArmTask::Kind::UserStatement, [this, statement, answerMs] {
                      // Stays NotSent, with no text, when the port is closed or the exchange
                      // throws.
                      ConsoleAnswer result{statement, ConsoleAnswer::Kind::NotSent, {}};
                      try {
                          if (m_worker.serial().isOpen()) {
                              const Answer answer = m_worker.prompt().ask(statement, answerMs);
                              result.text = answer.text;
                              // A prompt reached gives Answered, an Unanswered exchange gives
                              // Interrupted, and any other kind gives NotSent.
                              result.kind = answer.answered() ? ConsoleAnswer::Kind::Answered
                                            : answer.kind == Answer::Kind::Unanswered
                                                ? ConsoleAnswer::Kind::Interrupted
                                                : ConsoleAnswer::Kind::NotSent;
                          }
                      } catch (const std::exception &error) { // the port went, or stopping
                          Console::printLine(QString::fromUtf8(error.what()));
                      }
                      // A worker that is stopping posts nothing back.
                      if (!m_worker.running()) return;
                      QMetaObject::invokeMethod(
                          this, [this, result] { emit answered(result); }, Qt::QueuedConnection);
                  }});
    return true;
}
