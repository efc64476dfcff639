#include "ArmLink.h"

#include "Console.h"
#include "PortEnumerator.h"
#include "SerialLink.h"

#include <QFileInfo>
#include <QTimer>

ArmLink::ArmLink(StopSignal &stop, QObject *parent)
    : QObject(parent), m_serial(new SerialLink(this)), m_check(new QTimer(this)) {
    qRegisterMetaType<LinkTraffic>();
    m_serial->setStopSignal(&stop);
    // The device can also vanish under a read before the check sees it.
    connect(m_serial, &SerialLink::portLost, this, &ArmLink::serialLost, Qt::QueuedConnection);
    m_check->setInterval(kPortCheckMs);
    connect(m_check, &QTimer::timeout, this, &ArmLink::checkPresence);
    m_check->start();
}

ArmLink::~ArmLink() {
    m_serial->setTrafficTap(nullptr); // no crossing is posted to a link that is going
}

void ArmLink::setTrafficTap(bool on) {
    if (!on) {
        m_serial->setTrafficTap(nullptr);
        return;
    }
    // Posted from the thread that sent or received, in the order of the crossings.
    m_serial->setTrafficTap([this](const LinkTraffic &crossing) {
        QMetaObject::invokeMethod(
            this, [this, crossing] { emit traffic(crossing); }, Qt::QueuedConnection);
    });
}

QString ArmLink::open(const QString &location, const QString &deviceName) {
    const QString error = m_serial->open(location);
    if (!error.isEmpty()) return error;
    m_currentPort = deviceName;
    m_currentLocation = QFileInfo::exists(location) ? location : QString();
    ++m_openings;
    m_watching = true;
    emit opened();
    return QString();
}

void ArmLink::close() {
    m_watching = false;
    m_serial->close();
    m_currentPort.clear();
    m_currentLocation.clear();
}

bool ArmLink::isOpen() const {
    return m_serial->isOpen();
}

void ArmLink::write(const QString &statement) {
    m_serial->write(statement);
}

void ArmLink::checkPresence() {
    // A failing check is skipped; the timer keeps running until the end.
    try {
        if (m_currentPort.isEmpty() || !m_watching) return;
        if (!PortEnumerator::isPresent({m_currentPort, m_currentLocation})) dropLost();
    } catch (const std::exception &error) {
        Console::printLine(QString::fromUtf8(error.what()));
    }
}

void ArmLink::stopWatching() {
    m_check->stop();
}

// A loss reported by the serial link can arrive after the user has picked another port; it
// must not close that one.
void ArmLink::serialLost(const QString &location) {
    if (isOpen() && location != m_serial->location()) return;
    dropLost();
}

// The port closes; its name stays, so the check keeps watching for it.
void ArmLink::dropLost() {
    const bool reported = !m_watching; // told once per opening
    m_watching = false;
    m_serial->close();
    if (!reported) emit lost();
}
