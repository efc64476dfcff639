// Choosing, dropping and losing the serial port.
#include "MainWindow.h"

#include "RecordingController.h"

#include "ComboBox.h"
#include "DemoArm.h"
#include "Dialogs.h"
#include "LanguageTool.h"
#include "PictureLoader.h"
#include "SerialLink.h"
#include "SettingsController.h"

#include "ToastTip.h"

#include <QLabel>

void MainWindow::showSerialPort() {
    isComUpdating = true;
    comCombox->clear();
    serialComList.clear();
    if (m_arm->isOpen()) {
        comCombox->addItem(translated("disconnect"));
    } else {
        for (const PortRecord &port : PortEnumerator::ports()) {
            serialComList.append(port);
            comCombox->addItem(port.deviceName);
        }
        // Last, after the real ports: the entry with no port behind it yet.
        if (m_demo && m_demo->isAvailable()) comCombox->addItem(translated("demo_arm"));
    }
    comCombox->setCurrentIndex(-1);
    isComUpdating = false;
}

void MainWindow::comPortChange(int index) {
    if (index == -1 || isComUpdating) return;
    if (m_arm->isOpen()) {
        if (m_arm->mode() == ArmModes::Mode::Recording) m_recording->stop();
        m_arm->close();
        comCombox->setCurrentIndex(-1);
        connectStatusImgShow(false);
        return;
    }
    if (index == serialComList.size() && m_demo && m_demo->isAvailable() &&
        comCombox->itemText(index) == translated("demo_arm")) {
        startDemoArm();
        return;
    }
    // The wheel can pick an entry left over from an earlier refill (the disconnect entry after
    // a loss) that has no port behind it.
    if (index >= serialComList.size()) return;
    const PortRecord port = serialComList.at(index);
    const QString error = m_arm->open(port.location, port.deviceName);
    if (!error.isEmpty()) {
        showOpenError(error, m_arm->link().serial().openDenied());
        return;
    }
    m_settings->settings().setLastPort(port.deviceName);
    tellSettingsProblem();
    connectStatusImgShow(true);
    // The arm starts again from its last confirmed position.
    const ArmPosition at = m_arm->motion().working();
    showPositionLabels(at.x, at.y, at.z);
}

void MainWindow::handleNoArmAnswers() {
    const QString port = comCombox->currentText();
    connectStatusImgShow(false);
    comCombox->setCurrentIndex(-1);
    toolTip->showText(QStringLiteral("error"),
                      LanguageTool::fill(translated("no_arm_answers"), port));
}

// The list offers only "disconnect" while a port is open; closed without a choice, the box
// shows the open port again.
void MainWindow::showOpenPort() {
    if (!m_arm->isOpen() || comCombox->currentIndex() != -1) return;
    isComUpdating = true;
    comCombox->clear();
    comCombox->addItem(m_arm->link().currentPort());
    comCombox->setCurrentIndex(0);
    isComUpdating = false;
}

void MainWindow::connectStatusImgShow(bool connect) {
    connectImg->setPixmap(PictureLoader::pixmap(connect ? QStringLiteral("connect.png")
                                                        : QStringLiteral("disconnect.png")));
}

// The arm has closed the port by then and ended the work under way; a recording's rows stay.
void MainWindow::handlePortLost(ArmWork ended) {
    connectStatusImgShow(false);
    comCombox->setCurrentIndex(-1);
    if (ended == ArmWork::Recording)
        dialogs().information(this, translated("record"), translated("record_port_lost"));
}
