/*
 * Installs Qt's base Chinese catalogue into the application while "cn" is chosen and removes it
 * otherwise. The translator is loaded from Qt's translations folder on first need and reused on
 * later switches. The destructor removes it if it is still installed.
 */
#include "ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

ToolkitLanguage::ToolkitLanguage() : m_translator(std::make_unique<QTranslator>()) {}

ToolkitLanguage::~ToolkitLanguage() {
    if (m_installed) QCoreApplication::removeTranslator(m_translator.get());
}

bool ToolkitLanguage::use(const QString &code) {
    if (m_installed) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_installed = false;
    }
    // Any code but "cn" leaves the toolkit in English and counts as success.
    if (code != QLatin1String("cn")) return true;
    // The catalogue of the base modules: widgets, dialogs and standard buttons.
    if (m_translator->isEmpty() &&
        !m_translator->load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    m_installed = QCoreApplication::installTranslator(m_translator.get());
    return m_installed;
}
