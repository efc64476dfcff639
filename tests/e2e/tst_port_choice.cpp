// Choosing a port: the demo arm from the list starts, connects and goes with the window; a
// port the user may not use explains how to get access.
#include "ArmWindow.h"
#include "Controls.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

class TestPortChoice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void demoEntry_connects_andStopsWithTheWindow();
    void portNotAllowed_explainsAccess_data();
    void portNotAllowed_explainsAccess();
    void lastPort_isTheOneAnArmAnsweredOn();
};

void TestPortChoice::demoEntry_connects_andStopsWithTheWindow() {
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(pickInSelector(w, h.text("demo_arm")));
    QTRY_VERIFY_WITH_TIMEOUT(w.arm().isOpen(), 20000);
    QVERIFY(connectionShows(w, "connect.png"));
    const QString location = w.arm().link().serial().location();
    QVERIFY(QFileInfo::exists(location));

    control<ControlView>(w, "controlView")->upBtn->click(); // a jog, answered by the demo arm
    QTRY_VERIFY_WITH_TIMEOUT(
        control<QLabel>(w, "xyzSetStatusLabel")->text() == h.text("set_success"), 10000);

    VERIFY_WINDOW_ENDS_AT_ONCE(h);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(location), 5000);
}

void TestPortChoice::portNotAllowed_explainsAccess_data() {
    QTest::addColumn<int>("languageIndex");
    QTest::newRow("Chinese") << 0;
    QTest::newRow("English") << 1;
}

void TestPortChoice::portNotAllowed_explainsAccess() {
    QFETCH(int, languageIndex);
    VirtualArm arm;
    QVERIFY2(arm.start(), qPrintable(arm.errorString()));
    // Another program holds the port's lock: the system refuses it as it refuses a device of
    // a group the user is not in.
    QSerialPort holder(arm.portPath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    WindowHarness h;
    MainWindow &w = *h.window;
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(1 - languageIndex);
    control<QComboBox>(w, "lanCombox")->setCurrentIndex(languageIndex);
    QVERIFY(pickInSelector(w, arm.portName()));
    QVERIFY(!w.arm().isOpen());
    QCOMPARE(h.dialogs.informations.size(), 1);
    const QString text = h.dialogs.informations.at(0).text;
    QVERIFY2(text.contains(h.text("serial_permission")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("sudo usermod -aG dialout $USER")));
}

// The port offered at the next start is the last one an arm answered on, not the last one
// picked: a port where nothing answered is no better a guess next time.
void TestPortChoice::lastPort_isTheOneAnArmAnsweredOn() {
    QTemporaryDir ports;
    QTemporaryDir settings;
    VirtualArm answering;
    VirtualArmOptions options;
    options.portsDir = ports.path();
    QVERIFY2(answering.start(options), qPrintable(answering.errorString()));
    VirtualArm silent;
    options.name = QStringLiteral("silent-arm");
    options.fault = QStringLiteral("silent");
    QVERIFY2(silent.start(options), qPrintable(silent.errorString()));
    {
        WindowHarness h(QString(), settings.path());
        MainWindow &w = *h.window;
        QVERIFY(pickInSelector(w, answering.portName()));
        QTRY_VERIFY_WITH_TIMEOUT(w.arm().isOpen() && !w.arm().motion().jogBusy(), 10000);
        QVERIFY(pickInSelector(w, h.text("disconnect")));
        QVERIFY(!w.arm().isOpen());
        QVERIFY(pickInSelector(w, silent.portName()));
        QTRY_VERIFY_WITH_TIMEOUT(
            h.noticeShows(LanguageTool::fill(h.text("no_arm_answers"), silent.portName())), 10000);
        QVERIFY(!w.arm().isOpen());
    }
    WindowHarness h(QString(), settings.path());
    MainWindow &w = *h.window;
    QVERIFY(!w.arm().isOpen());
    QCOMPARE(control<ComboBox>(w, "comCombox")->currentText(), answering.portName());
}

QTEST_MAIN(TestPortChoice)
#include "tst_port_choice.moc"
