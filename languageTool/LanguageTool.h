#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The two language tables, loaded once at start and only read afterwards, so any thread may
// look texts up without a lock.
class LanguageTool final {
public:
    using Table = QHash<QString, QString>;

    LanguageTool() = default;

    // The installed data folder when running from the installed program, otherwise the
    // working folder at start, made absolute; joined with relativePath.
    static QString resource_path(const QString &relativePath);
    // Overrides the folder resource_path() starts from (tests, packaging); made absolute. An
    // empty folder brings back the default rule, worked out again at the next use.
    static void setResourceDirectory(const QString &dir);

    // language/<lan>.json below the resource directory. Never fails: a missing file gives an
    // empty table silently; an unreadable or invalid one (not UTF-8, a byte-order mark, not
    // JSON, a top level other than an object) prints why and gives an empty table. Members
    // whose value is not a string are left out with a printed line. The loaded table is
    // printed as one line: language <lan>: {...}
    static Table initLanguage(const QString &lan);

    // What the bytes of a language file yield, without touching any file: the table (empty
    // unless accepted) and the lines initLanguage prints, each naming path: why the bytes were
    // refused, or the members left out and, last, the loaded table as compact JSON.
    struct Parsed {
        Table table;
        QStringList report;
        bool accepted = false;
    };
    static Parsed parse(const QByteArray &bytes, const QString &path);

    // Fills cnList and enList; called once before the application object exists.
    static void loadAll();

    // The text of key name in language lan ("cn" or "en"), else the empty text.
    static QString getTranslateStr(const QString &lan, const QString &name);
    // Replaces the first "{}" of text by value; text without it is returned unchanged.
    static QString fill(const QString &text, const QString &value);

    static Table cnList;
    static Table enList;
};
