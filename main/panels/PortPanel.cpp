#include "PortPanel.h"

#include "Arm.h"
#include "ArmLink.h"
#include "ComboBox.h"
#include "DemoArm.h"
#include "Dialogs.h"
#include "Language.h"
#include "LanguageTool.h"
#include "LayoutKit.h"
#include "MainWindow.h"
#include "PanelContext.h"
#include "PictureLoader.h"
#include "SerialLink.h"
#include "Settings.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace LayoutKit;

PortPanel::PortPanel(PanelContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_box(named(new ComboBox(this), "comCombox")),
      m_picture(pictureLabel(this, QStringLiteral("disconnect.png"), QSize(30, 30), "connectImg")),
      m_demo(new DemoArm(DemoArm::scriptIn(LanguageTool::resource_path(QStringLiteral("."))),
                         QDir(tempPath).absoluteFilePath(QStringLiteral("demo-arm")), this)) {
    setObjectName(QStringLiteral("portPanel"));
    m_box->setStyleSheet(kBoxText);
    // Port names and the disconnect entry arrive after the first show: the box grows with them.
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_box->setMinimumContentsLength(8);
#if defined(Q_OS_WIN)
    m_box->setFixedSize(90, 30);
#elif defined(Q_OS_MACOS)
    m_box->setFixedSize(180, 50);
#endif
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    layout->addWidget(m_picture);

    connect(m_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PortPanel::portChosen);
    connect(m_box, &ComboBox::clicked, this, &PortPanel::refill);
    // After the choice, if one was made, has been taken.
    connect(m_box, &ComboBox::listClosed, this,
            [this] { QTimer::singleShot(0, this, &PortPanel::showOpenPort); });

    Arm &arm = context.arm();
    // The picture shows the port itself: it follows every change of the mode and every opening
    // and loss of the port, whichever is told first.
    const auto showPort = [this] { showConnected(m_context.arm().isOpen()); };
    connect(&arm, &Arm::modeChanged, this, showPort);
    connect(&arm.link(), &ArmLink::opened, this, showPort);
    connect(&arm.link(), &ArmLink::lost, this, showPort);
    connect(&arm, &Arm::portLost, this, &PortPanel::portLost);
    connect(&arm, &Arm::noArmAnswers, this, &PortPanel::noArmAnswers);
    connect(&arm.motion(), &ArmMotion::positionKnown, this, &PortPanel::armAnswered);
    connect(m_demo, &DemoArm::ready, this, &PortPanel::demoArmReady);
    connect(m_demo, &DemoArm::failed, this, [this](const QString &reason) {
        m_box->setCurrentIndex(-1);
        m_context.tellError(m_context.language().text("demo_arm_failed", reason));
    });
    connect(&context.language(), &Language::changed, this, &PortPanel::relabel);
    relabel();
}

void PortPanel::refill() {
    m_refilling = true;
    m_box->clear();
    m_ports.clear();
    if (m_context.arm().isOpen()) {
        m_box->addItem(m_context.language().text("disconnect"));
    } else {
        for (const PortRecord &port : PortEnumerator::ports()) {
            m_ports.append(port);
            m_box->addItem(port.deviceName);
        }
        // Last, after the real ports: the entry with no port behind it yet.
        if (m_demo->isAvailable()) m_box->addItem(m_context.language().text("demo_arm"));
    }
    m_box->setCurrentIndex(-1);
    m_refilling = false;
}

void PortPanel::setQuietly(int index) {
    m_refilling = true;
    m_box->setCurrentIndex(index);
    m_refilling = false;
}

void PortPanel::portChosen(int index) {
    if (index == -1 || m_refilling) return;
    Arm &arm = m_context.arm();
    if (arm.isOpen()) {
        arm.close(); // a recording under way ends with it, its rows kept
        m_unanswered.clear();
        m_box->setCurrentIndex(-1);
        return;
    }
    if (index == m_ports.size() && m_demo->isAvailable() &&
        m_box->itemText(index) == m_context.language().text("demo_arm")) {
        startDemoArm();
        return;
    }
    // The wheel can pick an entry left over from an earlier refill (the disconnect entry after
    // a loss) that has no port behind it.
    if (index >= m_ports.size()) return;
    const PortRecord port = m_ports.at(index);
    const QString error = arm.open(port.location, port.deviceName);
    if (!error.isEmpty()) {
        showOpenError(error, arm.link().serial().openDenied());
        return;
    }
    m_unanswered = port.deviceName;
}

void PortPanel::armAnswered() {
    if (m_unanswered.isEmpty() || m_unanswered != m_context.arm().link().currentPort()) return;
    m_context.settings().setLastPort(std::exchange(m_unanswered, QString()));
    m_context.settingsWritten();
}

void PortPanel::noArmAnswers() {
    m_unanswered.clear();
    const QString port = m_box->currentText();
    m_box->setCurrentIndex(-1);
    m_context.tellError(m_context.language().text("no_arm_answers", port));
}

void PortPanel::showOpenPort() {
    Arm &arm = m_context.arm();
    if (!arm.isOpen() || m_box->currentIndex() != -1) return;
    m_refilling = true;
    m_box->clear();
    m_box->addItem(arm.link().currentPort());
    m_box->setCurrentIndex(0);
    m_refilling = false;
}

void PortPanel::showConnected(bool connected) {
    if (connected == m_connected) return;
    m_connected = connected;
    m_picture->setPixmap(PictureLoader::pixmap(connected ? QStringLiteral("connect.png")
                                                         : QStringLiteral("disconnect.png")));
    m_picture->setAccessibleName(
        m_context.language().text(connected ? "connection_on" : "connection_off"));
}

// The arm has closed the port by then and ended the work under way; a recording's rows stay.
void PortPanel::portLost(ArmWork ended) {
    m_unanswered.clear();
    m_box->setCurrentIndex(-1);
    if (ended == ArmWork::Recording)
        m_context.dialogs().information(&m_context.window(), m_context.language().text("record"),
                                        m_context.language().text("record_port_lost"));
}

void PortPanel::offerLastPort() {
    const QString last = m_context.settings().lastPort();
    if (last.isEmpty() || m_context.arm().isOpen()) return;
    refill();
    const int index = m_box->findText(last);
    if (index < 0 || index >= m_ports.size()) return;
    // Shown, not opened: the user connects by choosing it.
    setQuietly(index);
    m_context.tellInfo(m_context.language().text("last_port", last));
}

void PortPanel::startDemoArm() {
    if (m_demo->isRunning() && m_context.arm().isOpen()) return;
    m_context.tellInfo(m_context.language().text("demo_arm_starting"));
    m_demo->start();
}

void PortPanel::demoArmReady(const QString &location) {
    Arm &arm = m_context.arm();
    if (arm.isOpen()) return;
    // No device name: its port lives in a folder of its own, away from the port check, and
    // goes only with the arm itself.
    const QString error = arm.open(location, QString());
    if (!error.isEmpty()) {
        m_box->setCurrentIndex(-1);
        showOpenError(error, false);
    }
}

void PortPanel::showOpenError(const QString &error, bool permissionDenied) {
    const Language &language = m_context.language();
    QString text = language.text("serial_erro_tip", error);
    if (permissionDenied) text += QStringLiteral("\n\n") + language.text("serial_permission");
    m_context.dialogs().information(&m_context.window(), language.text("serial_erro"), text);
}

void PortPanel::relabel() {
    const Language &language = m_context.language();
    m_box->setAccessibleName(language.text("port_box"));
    m_picture->setAccessibleName(language.text(m_connected ? "connection_on" : "connection_off"));
    // The demo entry, if listed, speaks the new language: it is chosen by its text.
    const int demo = m_ports.size();
    if (!m_context.arm().isOpen() && demo < m_box->count() && m_demo->isAvailable()) {
        m_refilling = true;
        m_box->setItemText(demo, language.text("demo_arm"));
        m_refilling = false;
    }
}
