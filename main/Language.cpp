/*
 * Holds the interface language as "cn" or "en" and looks texts up in it through LanguageTool;
 * changed() tells the interface to refill its texts.
 */
#include "Language.h"

#include "LanguageTool.h"

#include <QLocale>

// The system locale picks the start: Chinese gives "cn", any other language "en".
Language::Language(QObject *parent)
    : QObject(parent), m_code(QLocale().language() == QLocale::Chinese ? QStringLiteral("cn")
                                                                       : QStringLiteral("en")) {}

void Language::setCode(const QString &code) {
    // Any code but "cn", the empty one included, becomes "en".
    const QString chosen =
        code == QLatin1String("cn") ? QStringLiteral("cn") : QStringLiteral("en");
    // No signal when the language stays as it was.
    if (chosen == m_code) return;
    m_code = chosen;
    emit changed();
}

QString Language::text(const char *key) const {
    return LanguageTool::getTranslateStr(m_code, QString::fromLatin1(key));
}

QString Language::text(const char *key, const QString &value) const {
    // The looked-up text and value both go to LanguageTool::fill.
    return LanguageTool::fill(text(key), value);
}

QString Language::text(const QString &key) const {
    return LanguageTool::getTranslateStr(m_code, key);
}
