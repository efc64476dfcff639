#pragma once

#include <QObject>

class QKeyEvent;
class QTimer;
class QWidget;

// Turns the jog keys (JogKeys) pressed in one window into the pad's press, release and click,
// so a held key jogs exactly like a held button. It watches the whole application, because a
// key goes to whichever control has the focus: a button or the table still jogs, while a text
// field, a cell being edited or an open popup keeps its keys, and the table keeps the digits
// (typed into a cell) while its arrows still jog. The keyboard's own auto-repeat is
// ignored: the jog controller repeats a held key as it repeats a held button. One key is held at a
// time.
//
// On X11 a held key also sends a release and a press at one moment for each repeat, which Qt
// does not always mark as repeats; so a release counts only once no such press has followed
// it within kReleaseWaitMs.
class KeyboardJog final : public QObject {
    Q_OBJECT
public:
    static constexpr int kReleaseWaitMs = 50;

    explicit KeyboardJog(QWidget *window);

    // True while the keys are for typing: they go to a text field or cell editor, one has the
    // focus, or a popup (a combo box's list, a menu) is open.
    static bool keysAreForTyping(const QObject *receiver);
    // True for a table and what lies on it: a digit there is typed into a cell, not a step.
    static bool onTable(const QWidget *widget);

signals:
    void jogPressed(int index);
    void jogReleased(int index);
    void jogClicked(int index);
    void stepChosen(int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(const QWidget &receiver, const QKeyEvent &event);
    bool keyReleased(const QKeyEvent &event);
    // Ends the hold; a click only when the key itself came up, as a button clicks only when
    // released over it.
    void letGo(bool click);

    QWidget *m_window;
    int m_heldKey = 0;
    int m_heldIndex = -1;
    QTimer *m_release;      // runs while a release waits to be confirmed
    ulong m_releasedAt = 0; // that release's time
};
