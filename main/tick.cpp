// The tick: the save reminder's timing. It runs on a thread of its own and reaches the window
// only through queued notices.
#include "MainWindow.h"

#include <QLabel>

void MainWindow::handleTimer() {
    if (needSave.load()) {
        if (++needSaveCnt >= saveReminderTicks.load()) {
            emit saveTipStatusSignal(true);
            needSaveCnt = 0;
        }
    } else {
        needSaveCnt = 0;
    }
}

void MainWindow::saveTipStatus(bool show) {
    if (show) saveTipLabel->adjustSize();
    saveTipLabel->setVisible(show);
}
