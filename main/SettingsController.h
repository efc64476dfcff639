#pragma once

#include "Settings.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QScreen;

// What the window remembers between runs, on top of Settings: read once at start, written as
// each value changes. The window asks it where file dialogs start and which files were used
// last; the one Settings object lives here.
class SettingsController final {
public:
    // The platform's place (XDG_CONFIG_HOME on Linux), or a file of its own (tests, tools).
    explicit SettingsController(const QString &file = QString());
    ~SettingsController();
    Q_DISABLE_COPY_MOVE(SettingsController)

    Settings &settings() { return *m_settings; }

    // A file was opened or saved: its folder is where the next dialog starts, and it heads
    // the recent files.
    void fileUsed(const QString &path);
    // The folder file dialogs start in: the last one used, else the user's home.
    QString startFolder() const;
    // Where Save As starts: the last folder, with the name of the current file (if any).
    QString savePathFor(const QString &currentFile) const;

    // Where the window was: its place when not maximised, and whether it was maximised.
    struct WindowPlace {
        QRect normal; // invalid when none was kept or it does not fit whole into the area
        bool maximized = false;
    };
    WindowPlace placeWithin(const QRect &area) const;
    void setPlace(const QRect &normal, bool maximized);

private:
    std::unique_ptr<Settings> m_settings;
};
