#pragma once

#include "ArmModes.h"

#include <QObject>

class ActionDocument;
class ImagButton;
class NumberEdit;
class PanelContext;
struct ArmPosition;

// Recording a motion taught by hand: Record Motion starts it (teach mode, the position read
// about five times a second), every move of at least 2 mm becomes a row with the time it took,
// and a second click, a lost port or a silent arm ends it. The rows of one recording are one
// undo step; the button shows the recording while it lasts.
class RecordingController final : public QObject {
    Q_OBJECT
public:
    RecordingController(PanelContext &context, ActionDocument &document, ImagButton *button,
                        NumberEdit *firstDuration, QObject *parent = nullptr);

    // The button: starts a recording, or stops the one under way.
    void toggle();
    // Ends a recording under way; its rows stay.
    void stop();
    // The button's text in the current language.
    void relabel();

private:
    // The button's look follows the arm's mode.
    void modeChanged(ArmModes::Mode mode);
    void showLook(bool on);
    void rowRecorded(const ArmPosition &position, int durationMs, int session);
    void ended(int session, bool silent);

    PanelContext &m_context;
    ActionDocument &m_document;
    ImagButton *m_button;
    NumberEdit *m_firstDuration;
    bool m_shown = false; // the recording's look
};
