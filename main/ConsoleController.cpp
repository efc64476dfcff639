#include "ConsoleController.h"

#include "Arm.h"
#include "ConsolePanel.h"
#include "Language.h"
#include "PanelContext.h"
#include "Settings.h"

namespace {
// A statement crosses with the line end that makes the prompt take it; the log shows the
// statement.
QString withoutLineEnd(QByteArray bytes) {
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    return QString::fromUtf8(bytes);
}
} // namespace

ConsoleController::ConsoleController(PanelContext &context, ConsolePanel &panel, QObject *parent)
    : QObject(parent), m_context(context), m_panel(panel),
      m_shown(context.settings().consoleShown()) {
    Arm &arm = context.arm();
    Language &language = context.language();
    m_panel.setJogDurationMs(ArmMotion::kJogDurationMs);
    m_panel.setTextLookup([&language](const char *key) { return language.text(key); });
    connect(&language, &Language::changed, &m_panel, &ConsolePanel::retranslate);

    // On from the start, hidden or not: the console shown later tells what led up to it.
    arm.link().setTrafficTap(true);
    connect(&arm.link(), &ArmLink::traffic, this, &ConsoleController::crossed);
    connect(&m_panel, &ConsolePanel::statementEntered, this, &ConsoleController::send);
    connect(&arm.console(), &ArmConsole::answered, this, &ConsoleController::answered);
}

void ConsoleController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    m_context.settings().setConsoleShown(shown);
    m_context.settingsWritten();
    emit shownChanged(shown);
}

void ConsoleController::crossed(const LinkTraffic &crossing) {
    if (crossing.kind == LinkTraffic::Kind::Sent)
        m_panel.addSent(withoutLineEnd(crossing.bytes), crossing.atMs);
    else
        m_panel.addReceived(crossing.bytes, crossing.atMs);
}

void ConsoleController::send(const QString &statement) {
    using ArmModes::Command;
    if (m_context.refused(Command::UserStatement)) {
        // Said where the user looks, in the console, as well as over the window.
        if (const char *key =
                ArmModes::refusalNotice(Command::UserStatement, m_context.arm().mode()))
            m_panel.showNotice(m_context.language().text(key));
        return;
    }
    m_context.arm().console().send(statement); // a blank statement has nothing to send
}

void ConsoleController::answered(const ConsoleAnswer &answer) {
    // An answer shows as the arm printed it, through the traffic; only what did not come is
    // told here.
    if (answer.kind == ConsoleAnswer::Kind::Interrupted)
        m_panel.showNotice(m_context.language().text(
            "console_interrupted", QString::number(m_context.arm().console().answerMs() / 1000.0)));
    else if (answer.kind == ConsoleAnswer::Kind::NotSent)
        m_panel.showNotice(m_context.language().text("console_not_sent"));
}
