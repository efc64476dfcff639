// Choosing, dropping and losing the serial port.
#include "MainWindow.h"

#include "ComboBox.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "PictureLoader.h"
#include "SerialLink.h"
#include "ToastTip.h"

#include <QLabel>
#include <QMutexLocker>

void MainWindow::showSerialPort() {
    isComUpdating = true;
    comCombox->clear();
    serialComList.clear();
    if (comPort->isOpen()) {
        comCombox->addItem(_translate("disconnect"));
    } else {
        for (const PortRecord &port : PortEnumerator::ports()) {
            serialComList.append(port);
            comCombox->addItem(port.deviceName);
        }
    }
    comCombox->setCurrentIndex(-1);
    isComUpdating = false;
}

void MainWindow::comPortChange(int index) {
    if (index == -1 || isComUpdating) return;
    if (comPort->isOpen()) {
        if (recording) stopRecording();
        comPort->close();
        comCombox->setCurrentIndex(-1);
        connectStatusImgShow(false);
        setCurrentPort(QString());
        return;
    }
    // The wheel can pick an entry left over from an earlier refill (the disconnect entry after
    // a loss) that has no port behind it.
    if (index >= serialComList.size()) return;
    const PortRecord port = serialComList.at(index);
    const QString error = comPort->open(port.location);
    if (!error.isEmpty()) {
        dialogs().information(this, _translate("serial_erro"),
                              LanguageTool::fill(_translate("serial_erro_tip"), error));
        return;
    }
    connectStatusImgShow(true);
    setCurrentPort(port.deviceName);
    // Steps still unconfirmed when the last link ended were never taken by the arm: the next
    // jog starts from the last confirmed position, one step away, not from where they led.
    int x, y, z;
    {
        QMutexLocker lock(&posMutex);
        xValue = x = xValueTemp;
        yValue = y = yValueTemp;
        zValue = z = zValueTemp;
    }
    showPositionLabels(x, y, z);
}

void MainWindow::connectStatusImgShow(bool connect) {
    connectImg->setPixmap(PictureLoader::pixmap(connect ? QStringLiteral("connect.png")
                                                        : QStringLiteral("disconnect.png")));
}

// A loss notice can be handled after the user has picked another port; it must not close
// that one.
void MainWindow::handleDisconnect(const QString &port) {
    if (comPort->isOpen() && port != currentPort()) return;
    dropLostPort();
}

void MainWindow::handlePortLost(const QString &location) {
    if (comPort->isOpen() && location != comPort->location()) return;
    dropLostPort();
}

void MainWindow::dropLostPort() {
    if (recording) stopRecording(); // the rows so far stay
    comPort->close();
    connectStatusImgShow(false);
    comCombox->setCurrentIndex(-1);
}

void MainWindow::writeComData(const QString &text) {
    comPort->write(text);
}

bool MainWindow::portOpenOrNotice() {
    if (comPort->isOpen()) return true;
    toolTip->showText(QStringLiteral("info"), _translate("connect_first"));
    return false;
}

QString MainWindow::currentPort() const {
    QMutexLocker lock(&m_handoverMutex);
    return m_curPort;
}

void MainWindow::setCurrentPort(const QString &deviceName) {
    QMutexLocker lock(&m_handoverMutex);
    m_curPort = deviceName;
}
