#pragma once

// Looking at the window as it is laid out: fitting it to a screen, the controls a person uses,
// and where they lie. Header-only: only tests that link the window include it.
#include "ControlButton.h"
#include "ControlView.h"
#include "MainWindow.h"
#include "SwitchButton.h"
#include "WorkspaceView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QWindow>

namespace WindowLayout {

// Lets the layouts and the platform window catch up with a change of size: no sleeping, only
// the events already posted.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window fitted to a screen's free area, as the screen's signal does it.
inline void fitTo(MainWindow &w, const QRect &area) {
    emit w.windowHandle()->screen()->availableGeometryChanged(area);
    settle();
}

// Everything a person clicks, types into or drags, shown now; the pad counts as one control
// (its buttons overlap on purpose, their masks decide), and so does the workspace view.
inline QList<QWidget *> controls(const MainWindow &w) {
    QList<QWidget *> found;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != &w) continue;
        if (qobject_cast<QScrollBar *>(widget) || qobject_cast<ControlButton *>(widget)) continue;
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QSlider *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QTableView *>(widget) || qobject_cast<SwitchButton *>(widget) ||
            qobject_cast<ControlView *>(widget) || qobject_cast<QTabBar *>(widget) ||
            qobject_cast<WorkspaceView *>(widget))
            found.append(widget);
    }
    return found;
}

inline QRect inWindow(const QWidget *widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

inline QString describe(const QWidget *widget) {
    const QRect r = inWindow(widget);
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(widget->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace WindowLayout
