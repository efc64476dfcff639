/*
 * Holds references to the window, arm, language, notice and settings controller, and owns the
 * Dialogs object. Panels take their mode checks, notices and settings access through it. Notices
 * go to the ToastTip with the kind strings "success", "error" or "info".
 */
#include "PanelContext.h"

#include "Arm.h"
#include "Dialogs.h"
#include "Language.h"
#include "SettingsController.h"
#include "ToastTip.h"

PanelContext::PanelContext(QWidget &window, Arm &arm, Language &language, ToastTip &notice,
                           SettingsController &settings, std::unique_ptr<Dialogs> dialogs)
    : m_window(window), m_arm(arm), m_language(language), m_notice(notice), m_settings(settings),
      m_dialogs(std::move(dialogs)) {}

PanelContext::~PanelContext() = default;

// Move-assigning the unique_ptr destroys the previous Dialogs, so any reference earlier taken from
// dialogs() must not be used afterwards.
void PanelContext::setDialogs(std::unique_ptr<Dialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

// An allowed command returns false with no notice. A refused command returns true, with an info
// notice only when refusalNotice gives a key for that command and mode.
bool PanelContext::refused(ArmModes::Command command) const {
    const ArmModes::Mode mode = m_arm.mode();
    if (ArmModes::allowed(command, mode)) return false;
    if (const char *key = ArmModes::refusalNotice(command, mode)) tellInfo(m_language.text(key));
    return true;
}

void PanelContext::tellSuccess(const QString &text) const {
    m_notice.showText(QStringLiteral("success"), text);
}

void PanelContext::tellError(const QString &text) const {
    m_notice.showText(QStringLiteral("error"), text);
}

void PanelContext::tellInfo(const QString &text) const {
    m_notice.showText(QStringLiteral("info"), text);
}

Settings &PanelContext::settings() const {
    return m_settings.settings();
}

void PanelContext::settingsWritten() const {
    // An empty problem string shows nothing; any other text is shown as an error inside the
    // language's settings_problem message.
    const QString problem = m_settings.settings().takeProblem();
    if (!problem.isEmpty()) tellError(m_language.text("settings_problem", problem));
}
