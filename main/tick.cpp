// The tick: port check and press-and-hold repeat. It runs on a thread of its own and reaches
// the window only through queued notices and the task queue.
#include "MainWindow.h"

#include "Console.h"
#include "PortEnumerator.h"
#include "SerialLink.h"

#include <QLabel>
#include <algorithm>

namespace {
constexpr int kPortCheckEveryTicks = 5;
constexpr int kPressConfirmMs = 300;
} // namespace

void MainWindow::handleControlPressed(int index) {
    if (runningOnline) return;
    if (refusedWhileRecording()) return;
    // Refused like a click: a hold without a port would pile up steps that nothing confirms.
    if (!portOpenOrNotice()) return;
    Console::printLine(QStringLiteral("index:%1  pressed").arg(index));
    controlIndex = index;
}

void MainWindow::handleControlReleased(int index) {
    if (runningOnline) return;
    Console::printLine(QStringLiteral("index:%1  released").arg(index));
    controlIndex = 0;
}

void MainWindow::handleTimer() {
    // A failing step is skipped; the chain itself never stops before close.
    try {
        if (++checkComCnt >= kPortCheckEveryTicks) {
            checkComCnt = 0;
            const QString port = currentPort();
            if (!port.isEmpty()) {
                const QVector<PortRecord> present = PortEnumerator::ports();
                const bool found =
                    std::any_of(present.begin(), present.end(),
                                [&](const PortRecord &p) { return p.deviceName == port; });
                if (!found) emit disconnectSignal(port);
            }
        }
    } catch (const std::exception &error) {
        Console::printLine(QString::fromUtf8(error.what()));
    }

    const int index = controlIndex.load();
    if (!startLongPress && index != 0) {
        controlIndexBack = index;
        if (!waitUnlessStopping(kPressConfirmMs)) return;
        if (controlIndex.load() == controlIndexBack) startLongPress = true;
    } else if (startLongPress && index == 0) {
        startLongPress = false;
    } else if (startLongPress) {
        // No step without a port, also when it is lost mid-hold: steps that cannot be sent
        // would move the working position away from the arm, and the next jog after a connect
        // would carry them all at once. None either once a recording has begun.
        if (comPort->isOpen() && !recording.load()) handleXYZChange(index);
    }
    emit tickRan();
}

void MainWindow::saveTipStatus(bool show) {
    if (show) saveTipLabel->adjustSize();
    saveTipLabel->setVisible(show);
}
