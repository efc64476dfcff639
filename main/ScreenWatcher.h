#pragma once

#include "ScreenFit.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;

// Tells a top-level window when to fit a screen's free area again: when it is first shown,
// when it moves onto another screen, and when its screen's free area changes.
class ScreenWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ScreenWatcher(QWidget *window);

    // The free area of screen, or an invalid area where the platform has no real screen
    // (offscreen rendering): there the window keeps its natural size.
    static QRect availableArea(QScreen *screen);

signals:
    void areaChanged(const QRect &area, ScreenFit::Reason reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QScreen *screen);

    QWidget *m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_areaConnection;
    bool m_shown = false;
};
