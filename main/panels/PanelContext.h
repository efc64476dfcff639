#pragma once

#include "ArmModes.h"

#include <QString>
#include <memory>

class Arm;
class Dialogs;
class Language;
class SettingsController;
class Settings;
class ToastTip;
class QWidget;

// What every panel reaches besides its own controls: the arm, the language, the notice, the
// dialogs, the settings, and the one mode rule. The window makes it once and outlives every
// panel that holds it.
class PanelContext final {
public:
    PanelContext(QWidget &window, Arm &arm, Language &language, ToastTip &notice,
                 SettingsController &settings, std::unique_ptr<Dialogs> dialogs);
    ~PanelContext();
    Q_DISABLE_COPY_MOVE(PanelContext)

    Arm &arm() const { return m_arm; }
    Language &language() const { return m_language; }
    // The window: the parent of message boxes and dialogs, and where shortcuts live.
    QWidget &window() const { return m_window; }

    // Tests and tools answer message boxes and file dialogs through this seam.
    Dialogs &dialogs() const { return *m_dialogs; }
    void setDialogs(std::unique_ptr<Dialogs> dialogs);

    // The mode rule: true, with the refusal's notice if it has one, when the arm's mode does
    // not allow command now.
    bool refused(ArmModes::Command command) const;

    // A notice over the window: "success", "error" or "info".
    void tellSuccess(const QString &text) const;
    void tellError(const QString &text) const;
    void tellInfo(const QString &text) const;

    SettingsController &settingsController() const { return m_settings; }
    Settings &settings() const;
    // After a value was kept: a settings file that cannot be written is told once.
    void settingsWritten() const;

private:
    QWidget &m_window;
    Arm &m_arm;
    Language &m_language;
    ToastTip &m_notice;
    SettingsController &m_settings;
    std::unique_ptr<Dialogs> m_dialogs;
};
