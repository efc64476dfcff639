#pragma once

#include <QObject>
#include <QString>

// The language the window speaks, "cn" or "en", and its texts by key. Every panel asks it for
// its texts and relabels itself when it signals a change, so one switch reaches every text
// that stands in the window. It starts in the system's language: Chinese in any script or
// country gives "cn", anything else "en".
class Language final : public QObject {
    Q_OBJECT
public:
    explicit Language(QObject *parent = nullptr);

    QString code() const { return m_code; }
    bool isChinese() const { return m_code == QLatin1String("cn"); }
    // "cn" chooses Chinese, any other code English; changed() follows only a real change.
    void setCode(const QString &code);

    // The text of key in the current language; empty when the table has none.
    QString text(const char *key) const;
    // The same, with its "{}" filled with value.
    QString text(const char *key, const QString &value) const;
    // The text of a key held as a string (an undo command's name).
    QString text(const QString &key) const;

signals:
    void changed();

private:
    QString m_code;
};
