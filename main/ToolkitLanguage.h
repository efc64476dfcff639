#pragma once

#include <QString>
#include <memory>

class QTranslator;

// Qt's own texts (standard buttons, file dialogs, the line edits' context menus) in the
// program's language. Our own texts come from the language files; these come from the
// toolkit's translations, installed with Qt.
class ToolkitLanguage final {
public:
    ToolkitLanguage();
    ~ToolkitLanguage();
    Q_DISABLE_COPY_MOVE(ToolkitLanguage)

    // Switches the toolkit's texts to code ("cn" or "en"). False when the translation for
    // Chinese is not installed: the toolkit then speaks English.
    bool use(const QString &code);

private:
    std::unique_ptr<QTranslator> m_translator; // installed while Chinese is chosen
    bool m_installed = false;
};
