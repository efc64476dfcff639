#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The statements typed at the console, walked as a shell does: older() steps back from the
// line being typed, newer() forward again, and past the newest the line being typed comes
// back as it was left.
class ConsoleHistory final {
public:
    static constexpr int kLimit = 200;

    // A statement entered: it becomes the newest (once, when it repeats the newest), and the
    // walk starts again from a fresh line.
    void add(const QString &statement);
    // The statement before the one shown, or nullopt at the oldest; typing is what the line
    // holds now, kept when the walk leaves the line being typed.
    std::optional<QString> older(const QString &typing);
    // The statement after the one shown, the line being typed after the newest; nullopt when
    // that line is shown already.
    std::optional<QString> newer();

private:
    QStringList m_entries;
    int m_at = 0; // the entry shown; m_entries.size() is the line being typed
    QString m_typing;
};
