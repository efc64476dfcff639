#pragma once

#include <QObject>

class Arm;
class QTimer;

// Holding a jog button or key: after kPressConfirmMs still held, the arm steps every
// kRepeatMs until it is let go. Owns the step size. Runs on the interface thread; a step the
// arm's mode does not allow (the port gone, a recording begun) is skipped without a word.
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

private:
    void confirmPress();
    void repeat();

    Arm &m_arm;
    int m_step = kDefaultStep;
    int m_held = 0;
    QTimer *m_confirm;
    QTimer *m_repeat;
};
