#include "ScreenWatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

ScreenWatcher::ScreenWatcher(QWidget *window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

QRect ScreenWatcher::availableArea(QScreen *screen) {
    // The offscreen platform's screen is a fixed placeholder that nobody looks at; windows
    // rendered there (tests, tools) keep the size they would have on a large screen.
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen")) return {};
    return screen->availableGeometry();
}

bool ScreenWatcher::eventFilter(QObject *watched, QEvent *event) {
    // The platform window exists from the first show on; only then can its screen be asked.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        QWindow *handle = m_window->windowHandle();
        if (handle) {
            connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
                follow(screen);
                emit areaChanged(availableArea(screen), ScreenFit::Reason::ScreenChanged);
            });
        }
        QScreen *screen = handle ? handle->screen() : m_window->screen();
        follow(screen);
        emit areaChanged(availableArea(screen), ScreenFit::Reason::Shown);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenWatcher::follow(QScreen *screen) {
    if (screen == m_screen) return;
    disconnect(m_areaConnection);
    m_screen = screen;
    if (!screen) return;
    m_areaConnection =
        connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect &area) {
            emit areaChanged(area, ScreenFit::Reason::AreaChanged);
        });
}
