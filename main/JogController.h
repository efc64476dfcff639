#pragma once

#include <QObject>

class Arm;
class QTimer;

// Holding a jog button or key: after kPressConfirmMs still held, the arm steps at most every
// kRepeatMs, and only once the step before was answered, until it is let go. Owns the step
// size. Runs on the interface thread; a mode that does not allow jogs (the port gone, a run,
// a transfer, a recording begun) ends the hold.
class JogController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPressConfirmMs = 300;
    static constexpr int kRepeatMs = 50;
    static constexpr int kDefaultStep = 8;

    JogController(Arm &arm, QObject *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int mm) { m_step = mm; }
    // The jog index held, 0 when none.
    int held() const { return m_held; }

    // One step of index (1 to 6) at the current step size.
    void stepOnce(int index);
    // index pressed: the repeat starts once the press is confirmed.
    void press(int index);
    void release();
    // Ends the hold before its release (a mode change, the focus lost); the click that
    // release still brings is then no step.
    void cut();
    // True once for the click of a hold that was cut.
    bool takeCutClick();

private:
    void confirmPress();
    void repeat();

    Arm &m_arm;
    int m_step = kDefaultStep;
    int m_held = 0;
    bool m_cut = false;
    QTimer *m_confirm;
    QTimer *m_repeat;
};
