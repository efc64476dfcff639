// Closing the port the ways a person meets it (the disconnect entry, a pulled cable, closing the
// window) while the device has stopped reading: the close never waits for the line to empty.
// And a notice of a lost port closes that port only, never one picked after it.
#include "ControlButton.h"
#include "ControlView.h"
#include "Controls.h"
#include "PtyPair.h"
#include "SerialLink.h"
#include "WindowHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Generous: only a close that waits for the line takes this long.
constexpr int kLossNoticedMs = 3000;

// A ports folder of the test's own, which the program lists: pseudo-terminals are offered in
// it under names, and taking a name away is how the cable is pulled.
class PortsFolder final {
public:
    PortsFolder()
        : m_had(qEnvironmentVariableIsSet("KESTRO_VIRTUAL_PORTS")),
          m_previous(qgetenv("KESTRO_VIRTUAL_PORTS")) {
        qputenv("KESTRO_VIRTUAL_PORTS", QFile::encodeName(m_dir.path()));
    }
    ~PortsFolder() {
        m_had ? qputenv("KESTRO_VIRTUAL_PORTS", m_previous) : qunsetenv("KESTRO_VIRTUAL_PORTS");
    }
    Q_DISABLE_COPY_MOVE(PortsFolder)

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    bool offer(const QString &name, const PtyPair &device) {
        return device.isValid() && QFile::link(device.slavePath(), path(name));
    }
    bool pull(const QString &name) { return QFile::remove(path(name)); }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_previous;
};

enum class Way { DisconnectEntry, CablePulled, WindowClosed };

} // namespace

Q_DECLARE_METATYPE(Way)

class TestPortClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void close_whileDrainWaitsOnDeafDevice_endsAtOnce_data();
    void close_whileDrainWaitsOnDeafDevice_endsAtOnce();
    void lossNotice_closesOnlyThePortItNames_data();
    void lossNotice_closesOnlyThePortItNames();
};

void TestPortClose::close_whileDrainWaitsOnDeafDevice_endsAtOnce_data() {
    QTest::addColumn<Way>("way");
    QTest::newRow("disconnect entry") << Way::DisconnectEntry;
    QTest::newRow("cable pulled") << Way::CablePulled;
    QTest::newRow("window closed") << Way::WindowClosed;
}

void TestPortClose::close_whileDrainWaitsOnDeafDevice_endsAtOnce() {
    QFETCH(Way, way);
    PortsFolder ports;
    PtyPair device; // plays a device that has stopped reading: nothing is ever read from it
    QVERIFY(ports.isValid());
    QVERIFY2(ports.offer(QStringLiteral("deaf-arm"), device), qPrintable(device.errorString()));
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(pickInSelector(w, QStringLiteral("deaf-arm")));
    QVERIFY(w.arm().isOpen());

    // Far more than the line holds waits to be sent, so the next jog waits for an answer that
    // cannot come.
    w.arm().link().write(QString(1 << 20, QLatin1Char('x')));
    click(control<ControlView>(w, "controlView")->upBtn);
    QTRY_VERIFY(w.arm().link().serial().readWaiting()); // the worker waits on the line

    QElapsedTimer clock;
    clock.start();
    switch (way) {
    case Way::DisconnectEntry:
        QVERIFY(pickInSelector(w, h.text("disconnect")));
        QVERIFY2(clock.elapsed() < WindowHarness::kEndsAtOnceMs,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!w.arm().isOpen());
        QCOMPARE(w.arm().link().currentPort(), QString());
        break;
    case Way::CablePulled:
        QVERIFY(ports.pull(QStringLiteral("deaf-arm")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.arm().isOpen(), 20000);
        // The port check notices within some 250 ms; a close that waits for the drain takes
        // seconds.
        QVERIFY2(clock.elapsed() < kLossNoticedMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w.arm().link().currentPort(), QStringLiteral("deaf-arm"));
        break;
    case Way::WindowClosed:
        w.close();
        VERIFY_WINDOW_ENDS_AT_ONCE(h);
        return;
    }
    QVERIFY(connectionShows(w, "disconnect.png"));
    QCOMPARE(control<ComboBox>(w, "comCombox")->currentIndex(), -1);
}

void TestPortClose::lossNotice_closesOnlyThePortItNames_data() {
    QTest::addColumn<bool>(
        "fromCheck"); // the port check looks for a device, the link names a location
    QTest::addColumn<bool>("aboutEarlierPort");
    QTest::newRow("port check, earlier port") << true << true;
    QTest::newRow("link, earlier port") << false << true;
    QTest::newRow("port check, this port") << true << false;
    QTest::newRow("link, this port") << false << false;
}

void TestPortClose::lossNotice_closesOnlyThePortItNames() {
    QFETCH(bool, fromCheck);
    QFETCH(bool, aboutEarlierPort);
    PortsFolder ports;
    PtyPair first;
    PtyPair second;
    QVERIFY(ports.isValid());
    QVERIFY(ports.offer(QStringLiteral("arm-a"), first));
    QVERIFY(ports.offer(QStringLiteral("arm-b"), second));
    WindowHarness h;
    MainWindow &w = *h.window;

    // The user leaves arm-a for arm-b; a notice about arm-a sent before that is handled after.
    QVERIFY(pickInSelector(w, QStringLiteral("arm-a")));
    QVERIFY(pickInSelector(w, h.text("disconnect")));
    QVERIFY(pickInSelector(w, QStringLiteral("arm-b")));
    QVERIFY(w.arm().isOpen());
    const QString about = aboutEarlierPort ? QStringLiteral("arm-a") : QStringLiteral("arm-b");
    if (fromCheck) {
        // The port check looks for the port open now, whatever went away.
        QVERIFY(ports.pull(about));
        w.arm().link().checkPresence();
    } else {
        emit w.arm().link().serial().portLost(ports.path(about));
        QCoreApplication::sendPostedEvents(); // the link's notice is queued
    }

    QCOMPARE(w.arm().isOpen(), aboutEarlierPort);
    QCOMPARE(w.arm().link().currentPort(), QStringLiteral("arm-b"));
    QVERIFY(connectionShows(w, aboutEarlierPort ? "connect.png" : "disconnect.png"));
}

QTEST_MAIN(TestPortClose)
#include "tst_port_close.moc"
