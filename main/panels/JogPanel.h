#pragma once

#include "ArmTypes.h"
#include "PanelFit.h"

#include <QList>
#include <QWidget>

class ControlView;
class JogController;
class KeyboardJog;
class PanelContext;
class QAbstractButton;
class QLabel;
class QPushButton;

// Jogging the nozzle tip: the direction pad and the Z buttons (held, they repeat; the keyboard
// does the same), the step size, the position the arm confirmed and how the last move went.
class JogPanel final : public QWidget {
    Q_OBJECT
public:
    explicit JogPanel(PanelContext &context, QWidget *parent = nullptr);

    // Holding a jog button or key, and the step size.
    JogController &controller() const { return *m_jog; }
    // Where the arm is, as far as the program knows (a row of a run playing, say).
    void showPosition(const ArmPosition &at);
    void fit(PanelFit fit);

private:
    void build();
    void jogClicked(int index);
    void jogPressed(int index);
    void jogReleased(int index);
    void chooseStep(int position);
    // A key held down is the button held down: it shows pressed and takes the same path.
    void keyPressed(int index);
    void keyReleased(int index);
    QAbstractButton *jogButton(int index) const; // the pad's and the Z buttons, by jog index
    void homeReached(const ArmPosition &position, bool read);
    void showStatus(bool good, const char *key);
    void showTeaching(bool on);
    // The arm went with a move unanswered: the hold has ended with the mode; the notice says
    // the move was not confirmed.
    void portLost(ArmWork ended);
    void relabel();

    PanelContext &m_context;
    JogController *m_jog;
    KeyboardJog *m_keys;
    ControlView *m_pad = nullptr;
    QPushButton *m_zUp = nullptr;
    QPushButton *m_zDown = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_stepLabel = nullptr;
    QList<QPushButton *> m_steps;
    QLabel *m_positionLabel = nullptr;
    QWidget *m_positionBox = nullptr;
    QLabel *m_x = nullptr;
    QLabel *m_y = nullptr;
    QLabel *m_z = nullptr;
    QLabel *m_status = nullptr;
    const char *m_statusKey = nullptr; // the text the status shows, to relabel it
    PanelFit m_fit;
};
