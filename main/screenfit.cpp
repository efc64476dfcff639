// The window on screens smaller than it was drawn for: its size and place in the screen's free
// area, and the maximise toggle, which fills exactly that area.
#include "MainWindow.h"

#include "ContentFit.h"
#include "LayoutKit.h"

#include <QLayout>
#include <QScreen>

QSize MainWindow::naturalWindowSize() {
    const QMargins margins = centralwidget->layout()->contentsMargins();
    const QSize chrome(margins.left() + margins.right(),
                       titleWidget->minimumHeight() + margins.top() + margins.bottom());
    return QSize(LayoutKit::kWindowWidth, LayoutKit::kWindowHeight)
        .expandedTo(chrome + contentFit->naturalSize());
}

QRect MainWindow::screenArea() const {
    if (m_screenArea.isValid()) return m_screenArea;
    return screen() ? screen()->availableGeometry() : QRect();
}

void MainWindow::fitToArea(const QRect &area, ScreenFit::Reason reason) {
    m_screenArea = area;
    const bool dragged = reason == ScreenFit::Reason::ScreenChanged;
    if (m_maximized) {
        // A frameless window is maximised by hand: it covers the free area and no more.
        if (!area.isValid()) return;
        if (dragged)
            resize(area.size());
        else
            setGeometry(area);
        return;
    }
    resize(ScreenFit::windowSize(naturalWindowSize(), area));
    // A window being dragged onto another screen stays under the pointer; one that nobody
    // placed yet is placed by the window manager, inside the free area.
    const bool placed = reason == ScreenFit::Reason::AreaChanged || testAttribute(Qt::WA_Moved);
    if (!dragged && placed) move(ScreenFit::placedInside(geometry(), area).topLeft());
}

void MainWindow::maxsizeChange() {
    const QRect area = screenArea();
    if (!m_maximized) {
        m_normalGeometry = geometry();
        setGeometry(area);
        m_maximized = true;
    } else {
        // Back to the size and place it had, as far as the free area (which may have changed
        // meanwhile) allows.
        const QRect normal(m_normalGeometry.topLeft(),
                           ScreenFit::windowSize(m_normalGeometry.size(), area));
        setGeometry(ScreenFit::placedInside(normal, area));
        m_maximized = false;
    }
}
