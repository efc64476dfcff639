#pragma once

#include "ArmModes.h"

#include <QObject>
#include <QString>
#include <functional>

class ActionDocument;
class Arm;
class ImagButton;
class NumberEdit;
struct ArmPosition;

// Recording a motion taught by hand: Record Motion starts it (teach mode, the position read
// about five times a second), every move of at least 2 mm becomes a row with the time it took,
// and a second click, a lost port or a silent arm ends it. The rows of one recording are one
// undo step; the button shows the recording while it lasts.
class RecordingController final : public QObject {
    Q_OBJECT
public:
    // What the recording tells the user, in the window's language and place.
    struct Voice {
        std::function<QString(const char *key)> text;
        std::function<void(const QString &kind, const QString &text)> notice;
        std::function<void(const QString &title, const QString &text)> information;
        std::function<bool(ArmModes::Command)> refused; // the mode rule, with its notice
    };

    RecordingController(Arm &arm, ActionDocument &document, ImagButton *button,
                        NumberEdit *firstDuration, Voice voice, QObject *parent = nullptr);

    // The button: starts a recording, or stops the one under way.
    void toggle();
    // Ends a recording under way; its rows stay.
    void stop();
    // The button's look for the arm's mode, and its text in the current language.
    void modeChanged(ArmModes::Mode mode);
    void relabel();

private:
    void showLook(bool on);
    void rowRecorded(const ArmPosition &position, int durationMs, int session);
    void ended(int session, bool silent);

    Arm &m_arm;
    ActionDocument &m_document;
    ImagButton *m_button;
    NumberEdit *m_firstDuration;
    Voice m_voice;
    bool m_shown = false;
};
