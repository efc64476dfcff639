// Connecting, jogging, the nozzle, teach mode and a pulled cable, against the virtual arm.
#include "ArmWindow.h"
#include "Controls.h"

#include "ComboBox.h"
#include "ControlButton.h"
#include "ControlView.h"
#include "ImagButton.h"
#include "NumberEdit.h"
#include "Statements.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QSlider>
#include <atomic>

namespace {
// Shows the window and gives it the keyboard, as a person's click on it does.
bool activate(MainWindow &w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// The time of a key event as the platform gives it, in ms.
ulong keyMoment() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return ulong(clock.elapsed()) + 1;
}

// One key event to the control that has the focus, as the keyboard sends it.
void sendKey(MainWindow &w, QEvent::Type type, int key, ulong moment = keyMoment()) {
    const QString text = key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(key)) : QString();
    QKeyEvent event(type, key, Qt::NoModifier, text);
    event.setTimestamp(moment);
    QWidget *focus = QApplication::focusWidget();
    QApplication::sendEvent(focus ? focus : &w, &event);
}

void tapKey(MainWindow &w, int key) {
    sendKey(w, QEvent::KeyPress, key);
    sendKey(w, QEvent::KeyRelease, key);
}
// The Y- steps a hold from the start position sent, once the worker is done: a stream of 8 mm
// steps, one every 50 ms after the 0.3 s confirmation, plus one at the release. Empty when they
// are not.
// A hold lasts until the arm has taken this many steps of it: a count, not a time, so a slow
// machine holds longer rather than seeing fewer steps.
constexpr int kStepsHeld = 6;

bool waitForStepsHeld(ArmWindow &a) {
    return QTest::qWaitFor(
        [&] {
            return a.sentStartingWith(QStringLiteral("arm.set_position(")).size() >= kStepsHeld;
        },
        20000);
}

// The steps of a hold on Y- released once the arm had `stepsAtRelease` of them: one Y- step
// each, in order, and after the release at most the one then on its way, and for a key one
// more that may start while its release is being confirmed.
QStringList heldStreamDown(ArmWindow &a, int stepsAtRelease, int moreAfterRelease = 1) {
    if (!QTest::qWaitFor([&] { return !a.w().arm().motion().jogBusy(); }, 5000)) return {};
    // Statements reach the arm in order: once this one is there, every step is there too.
    const QString sentinel = QStringLiteral("print('after the hold')");
    a.w().arm().link().write(sentinel);
    if (!a.waitForStatement(sentinel)) return {};
    const QStringList steps = a.sentStartingWith(QStringLiteral("arm.set_position("));
    if (steps.size() < kStepsHeld || steps.size() > stepsAtRelease + moreAfterRelease) {
        qWarning("%lld steps, %d at the release", static_cast<long long>(steps.size()),
                 stepsAtRelease);
        return {};
    }
    for (int i = 0; i < steps.size(); ++i)
        if (steps.at(i) != QStringLiteral("arm.set_position((0,%1,210),50)").arg(-168 - 8 * i)) {
            qWarning("step %d: %s", i, qPrintable(steps.at(i)));
            return {};
        }
    return steps;
}
} // namespace

class TestLinkAndJog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LanguageTool::loadAll(); }

    void selector_connectsAndDisconnects();
    void selector_openFailure_showsSystemMessage();
    void jog_accepted_showsConfirmedPosition_data();
    void jog_accepted_showsConfirmedPosition();
    void jog_outOfReach_restoresConfirmedPosition();
    void jog_silentArm_toldAtOnceAndNothingTypedBehind();
    void centre_readsOriginAndGoesHome();
    void jog_clickIsOneStep_holdRepeats();
    void jog_holdRepeatsNoSoonerThanConfirmation();
    void jog_withoutLink_firstJogAfterConnectIsOneStep_data();
    void jog_withoutLink_firstJogAfterConnectIsOneStep();
    void jog_portLostMidHold_stopsRepeatAtOnce();
    void jog_refusedWithNoticeDuringOnlineRun();
    void jog_afterArmMovedAlone_startsWhereItIs_data();
    void jog_afterArmMovedAlone_startsWhereItIs();
    void connect_readsWhereTheArmIs();
    void connect_silentPort_noArmAnswersAndCloses();
    void selector_escapeKeepsShowingOpenPort();
    void hold_intoOnlineRun_endsAndNeverResumes();
    void hold_slowLine_stopsWithinOneStepOfRelease();
    void jog_duringDownload_refusedNotQueued();
    void keys_firstStepSendsStatement_data();
    void keys_firstStepSendsStatement();
    void keys_heldStreamsTapStepsOnce();
    void keys_ignoredWhileTextHasFocus_data();
    void keys_ignoredWhileTextHasFocus();
    void nozzle_sliderAndSuction_sendStatements();
    void teach_readBackAddsRow();
    void pulledCable_closesLinkAndStaysClosed();
};

void TestLinkAndJog::selector_connectsAndDisconnects() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(a.showsPicture("connect.png"));
    QCOMPARE(w.arm().link().currentPort(), a.arm.portName());

    // While connected the list holds one entry only: disconnect.
    QTest::mousePress(control<ComboBox>(w, "comCombox"), Qt::LeftButton);
    QCOMPARE(control<ComboBox>(w, "comCombox")->count(), 1);
    QCOMPARE(control<ComboBox>(w, "comCombox")->itemText(0), a.h->text("disconnect"));
    QCOMPARE(control<ComboBox>(w, "comCombox")->currentIndex(), -1);
    QTest::mouseRelease(control<ComboBox>(w, "comCombox"), Qt::LeftButton);
    control<ComboBox>(w, "comCombox")->hidePopup();
    control<ComboBox>(w, "comCombox")->setCurrentIndex(0);
    QVERIFY(!w.arm().isOpen());
    QVERIFY(a.showsPicture("disconnect.png"));
    QCOMPARE(w.arm().link().currentPort(), QString());
    QCOMPARE(control<ComboBox>(w, "comCombox")->currentIndex(), -1);
}

void TestLinkAndJog::selector_openFailure_showsSystemMessage() {
    ArmWindow a;
    QVERIFY(a.start());
    QVERIFY(pickInSelector(a.w(), a.h->text("disconnect")));
    // Something that is listed but is no serial device: opening it fails with the system's
    // own message.
    QTemporaryDir dir;
    const QString notADevice = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notADevice);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(notADevice, QDir(a.arm.portsDir()).filePath(QStringLiteral("broken"))));

    QVERIFY(!a.pick(QStringLiteral("broken")));
    QCOMPARE(a.h->dialogs.informations.size(), 1);
    const FakeDialogs::Box box = a.h->dialogs.informations.first();
    QCOMPARE(box.title, a.h->text("serial_erro"));
    const QString prefix = LanguageTool::fill(a.h->text("serial_erro_tip"), QString());
    QVERIFY2(box.text.size() > prefix.size(), qPrintable(box.text));
    QVERIFY(a.showsPicture("disconnect.png"));
    QCOMPARE(control<ComboBox>(a.w(), "comCombox")->currentText(), QStringLiteral("broken"));
    QCOMPARE(a.w().arm().link().currentPort(), QString());
}

void TestLinkAndJog::jog_accepted_showsConfirmedPosition_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("shown"); // the three position labels once confirmed
    // From the start position (0, -160, 210) with the 8 mm step.
    QTest::newRow("Y+") << "upBtn"
                        << "arm.set_position((0,-152,210),50)"
                        << "X:0mm Y:-152mm Z:210mm";
    QTest::newRow("Y-") << "downBtn"
                        << "arm.set_position((0,-168,210),50)"
                        << "X:0mm Y:-168mm Z:210mm";
    QTest::newRow("X+") << "leftBtn"
                        << "arm.set_position((8,-160,210),50)"
                        << "X:8mm Y:-160mm Z:210mm";
    QTest::newRow("X-") << "rightBtn"
                        << "arm.set_position((-8,-160,210),50)"
                        << "X:-8mm Y:-160mm Z:210mm";
    QTest::newRow("Z+") << "zAddBtn"
                        << "arm.set_position((0,-160,218),50)"
                        << "X:0mm Y:-160mm Z:218mm";
    QTest::newRow("Z-") << "zMinusBtn"
                        << "arm.set_position((0,-160,202),50)"
                        << "X:0mm Y:-160mm Z:202mm";
}

void TestLinkAndJog::jog_accepted_showsConfirmedPosition() {
    QFETCH(QString, button);
    QFETCH(QString, statement);
    QFETCH(QString, shown);
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    auto *target = w.findChild<QAbstractButton *>(button);
    QVERIFY(target);
    click(target);
    QVERIFY(a.waitForStatement(statement));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")), QStringList{statement});
    const auto labels = [&w] {
        return QStringList{control<QLabel>(w, "xValueLabel")->text(),
                           control<QLabel>(w, "yValueLabel")->text(),
                           control<QLabel>(w, "zValueLabel")->text()}
            .join(QLatin1Char(' '));
    };
    QTRY_COMPARE(labels(), shown);
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("set_success"));
    QVERIFY(control<QLabel>(w, "xyzSetStatusLabel")->styleSheet().contains(QLatin1String("green")));
    QCOMPARE(QStringLiteral("X:%1mm Y:%2mm Z:%3mm")
                 .arg(w.arm().motion().confirmed().x)
                 .arg(w.arm().motion().confirmed().y)
                 .arg(w.arm().motion().confirmed().z),
             shown);
}

void TestLinkAndJog::jog_outOfReach_restoresConfirmedPosition() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    click(control<QPushButton>(w, "stepBtns4")); // 10 mm
    QVERIFY(!control<QPushButton>(w, "stepBtns4")->isEnabled());
    QVERIFY(control<QPushButton>(w, "stepBtns3")->isEnabled());
    w.arm().motion().moveTo({0, -160, 295}, 50);
    QTRY_COMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:295mm"));
    click(control<QPushButton>(w, "zAddBtn")); // 305 mm is above the arm's reach
    QTRY_COMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("pos_exceeded"));
    QVERIFY(control<QLabel>(w, "xyzSetStatusLabel")->styleSheet().contains(QLatin1String("red")));
    QCOMPARE(w.arm().motion().working().z, 295);
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(),
             QStringLiteral("Z:295mm")); // never confirmed, never shown
    QVERIFY(!a.sentStartingWith(QStringLiteral("arm.set_position((0,-160,305),50)")).isEmpty());
}

// A step that gets no answer is interrupted at its time limit and told at once. It may have
// moved the arm, so the next step reads where the arm is first; and a controller that leaves
// even the interrupt unanswered is typed no step more, since it could run it any time later.
void TestLinkAndJog::jog_silentArm_toldAtOnceAndNothingTypedBehind() {
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent 4"); // the connect's read and listing are answered
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    auto *status = control<QLabel>(w, "xyzSetStatusLabel");
    click(control<ControlView>(w, "controlView")->leftBtn);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), a.h->text("pos_set_fail"), 10000);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:0mm"));
    QCOMPARE(w.arm().motion().working(), w.arm().motion().confirmed());
    // The next click says it again, and types nothing but interrupts asking for a prompt.
    status->clear();
    click(control<ControlView>(w, "controlView")->leftBtn);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), a.h->text("pos_set_fail"), 20000);
    QTRY_VERIFY(!w.arm().motion().jogBusy());
    // The arm logs every line even while it answers none, in order: once this one is there,
    // everything typed before it is too.
    const QString sentinel = QStringLiteral("print('after the silence')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QStringList sent = a.statementsAfterConnect();
    QCOMPARE(sent.takeFirst(), Statements::setPosition(8, -160, 210, 50));
    QCOMPARE(sent.takeLast(), sentinel);
    for (const QString &statement : qAsConst(sent))
        QCOMPARE(statement, QStringLiteral("\u0003"));
}

void TestLinkAndJog::centre_readsOriginAndGoesHome() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    control<QSlider>(w, "nozzleSlider")->setValue(40);
    click(control<ControlView>(w, "controlView")->centerBtn);
    QCOMPARE(control<QSlider>(w, "nozzleSlider")->value(), 0);
    QVERIFY(a.waitForStatement(QStringLiteral("arm.go_home(1500)")));
    // (0.0, -163.5, 212.5) rounds half to even.
    QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-164mm"));
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:212mm"));
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("set_success"));
    QCOMPARE(w.arm().motion().working().y, -164);
    QCOMPARE(w.arm().motion().confirmed().z, 212);
    QVERIFY(a.arm.statements().indexOf(QStringLiteral("arm.ORIGIN")) <
            a.arm.statements().indexOf(QStringLiteral("arm.go_home(1500)")));
}

void TestLinkAndJog::jog_clickIsOneStep_holdRepeats() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    const QString prefix = QStringLiteral("arm.set_position(");
    // Y- keeps every step within the arm's reach, so no answer restores an earlier position.
    ControlButton *down = control<ControlView>(w, "controlView")->downBtn;
    click(down);
    QCOMPARE(w.jog().held(), 0); // the release ended the press check: no stream can follow
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((0,-168,210),50)")));
    QCOMPARE(a.sentStartingWith(prefix).size(), 1);

    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    QVERIFY(waitForStepsHeld(a));
    const int stepsAtRelease = a.sentStartingWith(prefix).size();
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    const QStringList steps = heldStreamDown(a, stepsAtRelease);
    QVERIFY(!steps.isEmpty());
    QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(),
                 QStringLiteral("Y:%1mm").arg(-168 - 8 * (steps.size() - 1)));
}

// A slow click must stay one step: the stream starts only once the press has lasted 300 ms.
void TestLinkAndJog::jog_holdRepeatsNoSoonerThanConfirmation() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> pressedAt{-1};
    std::atomic<qint64> firstStepAt{-1};
    Console::setSink([&](const QString &line) {
        qint64 unset = -1;
        if (line.startsWith(QLatin1String("index:2  pressed")))
            pressedAt.compare_exchange_strong(unset, clock.elapsed());
        else if (line.startsWith(QLatin1String("command:arm.set_position(")))
            firstStepAt.compare_exchange_strong(unset, clock.elapsed());
    });
    ControlButton *down = control<ControlView>(w, "controlView")->downBtn;
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    QTRY_VERIFY(firstStepAt.load() >= 0);
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    QVERIFY(pressedAt.load() >= 0);
    const qint64 after = firstStepAt.load() - pressedAt.load();
    QVERIFY2(after >= 300,
             qPrintable(QStringLiteral("first repeated step %1 ms after the press").arg(after)));
}

void TestLinkAndJog::jog_withoutLink_firstJogAfterConnectIsOneStep_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("stepsBeforeDisconnect");
    QTest::newRow("held with no port") << QString() << 0;
}

void TestLinkAndJog::jog_withoutLink_firstJogAfterConnectIsOneStep() {
    QFETCH(QString, fault);
    QFETCH(int, stepsBeforeDisconnect);
    ArmWindow a;
    VirtualArmOptions options;
    options.fault = fault;
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    const QString prefix = QStringLiteral("arm.set_position(");
    ControlButton *up = control<ControlView>(w, "controlView")->upBtn;
    for (int i = 0; i < stepsBeforeDisconnect; ++i)
        click(up);
    QTRY_COMPARE(a.sentStartingWith(prefix).size(), stepsBeforeDisconnect);
    QVERIFY(pickInSelector(w, a.h->text("disconnect")));
    QVERIFY(!w.arm().isOpen());

    // Held well past the 300 ms confirmation, as a person holds it.
    const int yBefore = w.arm().motion().working().y;
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    QVERIFY(a.h->noticeShows(a.h->text("connect_first")));
    QTest::qWait(1500); // a person's hold past the press check; nothing may come of it
    QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
    QCOMPARE(w.arm().motion().working().y, yBefore);
    QCOMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-160mm"));

    QVERIFY(a.pick(a.arm.portName()));
    click(up);
    QTRY_COMPARE(a.sentStartingWith(prefix).size(), stepsBeforeDisconnect + 1);
    QCOMPARE(a.sentStartingWith(prefix).last(),
             QStringLiteral("arm.set_position((0,-152,210),50)"));
}

void TestLinkAndJog::jog_portLostMidHold_stopsRepeatAtOnce() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    const auto y = [&w] { // the held button steps it too
        return w.arm().motion().working().y;
    };
    ControlButton *down = control<ControlView>(w, "controlView")->downBtn;
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((0,-184,210),50)"))); // streaming
    a.arm.pullCable();
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().isOpen(), 3000);
    const int yAtLoss = y();
    // The loss ended the hold: its repeat is gone, not merely refused.
    QCOMPARE(w.jog().held(), 0);
    QCOMPARE(y(), yAtLoss);
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    QVERIFY(a.h->noticeShows(a.h->text("connect_first")));
    QCOMPARE(y(), yAtLoss);
}

void TestLinkAndJog::jog_refusedWithNoticeDuringOnlineRun() {
    ArmWindow a;
    VirtualArmOptions options;
    options.speed = 1; // the run's one row plays for seconds
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    QVERIFY(w.arm().onlineRun().start({{5000, 0, -160, 210, 0, 0}}) != 0); // where it stands
    QTRY_COMPARE_WITH_TIMEOUT(w.arm().mode(), ArmModes::Mode::OnlineRun, 20000);
    ControlButton *up = control<ControlView>(w, "controlView")->upBtn;
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    QCOMPARE(w.jog().held(), 0);
    QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
    click(control<QPushButton>(w, "zMinusBtn"));
    QCOMPARE(w.arm().motion().working().y, -160);
    QVERIFY(a.h->noticeShows(a.h->text("arm_busy")));
    w.arm().onlineRun().stop();
    // Nothing was queued: the first step to reach the arm is the one after the run.
    click(up);
    QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-152mm"));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")),
             QStringList{QStringLiteral("arm.set_position((0,-152,210),50)")});
}

void TestLinkAndJog::keys_firstStepSendsStatement_data() {
    QTest::addColumn<QList<int>>("keys"); // tapped in this order
    QTest::addColumn<QString>("statement");
    QTest::newRow("Up is Y+") << QList<int>{Qt::Key_Up} << "arm.set_position((0,-152,210),50)";
    QTest::newRow("Down is Y-") << QList<int>{Qt::Key_Down} << "arm.set_position((0,-168,210),50)";
    QTest::newRow("Left is X+") << QList<int>{Qt::Key_Left} << "arm.set_position((8,-160,210),50)";
    QTest::newRow("Right is X-") << QList<int>{Qt::Key_Right}
                                 << "arm.set_position((-8,-160,210),50)";
    QTest::newRow("Page Up is Z+")
        << QList<int>{Qt::Key_PageUp} << "arm.set_position((0,-160,218),50)";
    QTest::newRow("Page Down is Z-")
        << QList<int>{Qt::Key_PageDown} << "arm.set_position((0,-160,202),50)";
    QTest::newRow("1 chooses 2 mm")
        << QList<int>{Qt::Key_1, Qt::Key_Up} << "arm.set_position((0,-158,210),50)";
    QTest::newRow("5 chooses 10 mm")
        << QList<int>{Qt::Key_5, Qt::Key_Down} << "arm.set_position((0,-170,210),50)";
    QTest::newRow("Home asks for the origin") << QList<int>{Qt::Key_Home} << "arm.ORIGIN";
}

void TestLinkAndJog::keys_firstStepSendsStatement() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, statement);
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(activate(w));
    for (int key : keys)
        tapKey(w, key);
    QVERIFY(a.waitForStatement(statement));
    QCOMPARE(a.statementsAfterConnect().first(), statement);
}

void TestLinkAndJog::keys_heldStreamsTapStepsOnce() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(activate(w));
    const QString prefix = QStringLiteral("arm.set_position(");
    tapKey(w, Qt::Key_Down);
    // The key's release is taken once it is sure to be no repeat of the keyboard; it ends the
    // press check, so no stream can follow.
    QTRY_COMPARE(w.jog().held(), 0);
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((0,-168,210),50)")));
    const QString sentinel = QStringLiteral("print('after the tap')");
    w.arm().link().write(sentinel); // statements reach the arm in order
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.sentStartingWith(prefix).size(), 1);

    // Held for a second while the keyboard repeats the key on its own, as X11 does it: a
    // release and a press at one moment, not marked as a repeat.
    sendKey(w, QEvent::KeyPress, Qt::Key_Down);
    QVERIFY(control<ControlView>(w, "controlView")->downBtn->isDown());
    QElapsedTimer held;
    held.start();
    while (a.sentStartingWith(prefix).size() < kStepsHeld && held.elapsed() < 20000) {
        QTest::qWait(30); // the keyboard's own repeat rate, not a wait for the program
        const ulong moment = keyMoment();
        sendKey(w, QEvent::KeyRelease, Qt::Key_Down, moment);
        sendKey(w, QEvent::KeyPress, Qt::Key_Down, moment);
    }
    const int stepsAtRelease = a.sentStartingWith(prefix).size();
    sendKey(w, QEvent::KeyRelease, Qt::Key_Down);
    QTRY_VERIFY(!control<ControlView>(w, "controlView")->downBtn->isDown());
    // As a held button, each repeat of the keyboard ignored.
    QVERIFY(!heldStreamDown(a, stepsAtRelease, 2).isEmpty());
}

void TestLinkAndJog::keys_ignoredWhileTextHasFocus_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("jogs");
    QTest::newRow("time field") << "actionTimeEdit" << false;
    QTest::newRow("cell being edited") << "cell editor" << false;
    QTest::newRow("table not being edited") << "actionList" << true;
    QTest::newRow("a button") << "suckUpBtn" << true;
}

void TestLinkAndJog::keys_ignoredWhileTextHasFocus() {
    QFETCH(QString, focus);
    QFETCH(bool, jogs);
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(activate(w));
    control<ImagButton>(w, "addActionBtn")->click(); // a row to edit
    if (focus == QLatin1String("cell editor"))
        control<QTableView>(w, "actionList")->edit(w.group().index(0, ActionGroup::X));
    else
        w.findChild<QWidget *>(focus)->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());

    tapKey(w, Qt::Key_Up);
    if (jogs) {
        QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((0,-152,210),50)")));
        return;
    }
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the key')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")), QStringList());
    QCOMPARE(w.arm().motion().working().y, -160);
    if (focus == QLatin1String("actionTimeEdit"))
        QCOMPARE(control<NumberEdit>(w, "actionTimeEdit")->text(),
                 QStringLiteral("1001")); // the field took the key
}

void TestLinkAndJog::nozzle_sliderAndSuction_sendStatements() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    for (int value = 1; value <= 10; ++value)
        control<QSlider>(w, "nozzleSlider")->setValue(value);
    click(control<QPushButton>(w, "suckUpBtn"));
    QCOMPARE(control<QPushButton>(w, "suckUpBtn")->text(), a.h->text("click_release"));
    click(control<QPushButton>(w, "suckUpBtn"));
    QCOMPARE(control<QPushButton>(w, "suckUpBtn")->text(), a.h->text("click_suck"));
    QVERIFY(a.waitForStatement(QStringLiteral("nozzle.off()")));
    QStringList expected;
    for (int value = 1; value <= 10; ++value)
        expected << QStringLiteral("nozzle.set_angle(%1,1000)").arg(value);
    expected << QStringLiteral("nozzle.on()") << QStringLiteral("nozzle.off()");
    QCOMPARE(a.statementsAfterConnect(), expected);
    QCOMPARE(control<QLabel>(w, "sliderValueLabel")->text(), QStringLiteral("10"));
}

void TestLinkAndJog::teach_readBackAddsRow() {
    ArmWindow a;
    VirtualArmOptions options;
    options.teachPosition = QStringLiteral("150,-100,50");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<ImagButton>(w, "manualBtn"));
    QVERIFY(a.waitForStatement(QStringLiteral("arm.teaching_mode()")));
    control<NumberEdit>(w, "actionTimeEdit")->setText(QStringLiteral("1500"));
    click(control<ImagButton>(w, "readAngleBtn"));
    QTRY_COMPARE(w.group().size(), 1);
    QCOMPARE(TableText::cells(w.group()),
             QStringList({"1", "1500", "150", "-100", "50", "0", "0"}));
    QCOMPARE(w.group().at(0).action.xValue, 150);
    QVERIFY(w.document().unsaved());
    // The next jog starts from the position read, and the display shows it.
    QCOMPARE(w.arm().motion().working().x, 150);
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:150mm"));
}

void TestLinkAndJog::pulledCable_closesLinkAndStaysClosed() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    const QString device = QFileInfo(a.arm.portPath()).symLinkTarget();
    QElapsedTimer clock;
    clock.start();
    a.arm.pullCable();
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().isOpen(), 3000);
    qInfo() << "link closed" << clock.elapsed() << "ms after the cable was pulled";
    QVERIFY(a.showsPicture("disconnect.png"));
    QCOMPARE(control<ComboBox>(w, "comCombox")->currentIndex(), -1);
    QCOMPARE(w.arm().link().currentPort(), a.arm.portName()); // kept after a loss

    // Plugged back in: the port is listed again, but nothing reconnects by itself.
    QVERIFY(QFile::link(device, a.arm.portPath()));
    w.arm().link().checkPresence(); // what the port check does every 250 ms
    w.arm().link().checkPresence();
    QVERIFY(!w.arm().isOpen());
    QVERIFY(a.pick(a.arm.portName()));
    QVERIFY(a.showsPicture("connect.png"));
}

void TestLinkAndJog::jog_afterArmMovedAlone_startsWhereItIs_data() {
    QTest::addColumn<QString>("before"); // what moved the arm without the program
    QTest::newRow("teach by hand") << "teach";
    QTest::newRow("teach, then read position") << "read";
    QTest::newRow("recording") << "record";
}

// A hand leaves the arm at (100, -210, 120): one 2 mm step goes from there, not from where
// the program last sent it.
void TestLinkAndJog::jog_afterArmMovedAlone_startsWhereItIs() {
    QFETCH(QString, before);
    ArmWindow a;
    VirtualArmOptions options;
    options.teachPosition = QStringLiteral("100,-210,120");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    click(control<QPushButton>(w, "stepBtns0")); // 2 mm
    if (before == QLatin1String("record")) {
        click(control<ImagButton>(w, "recordBtn"));
        QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(),
                     QStringLiteral("Y:-210mm")); // follows the samples
        click(control<ImagButton>(w, "recordBtn"));
        QTRY_VERIFY(!isRecording(w.arm()));
    } else {
        click(control<ImagButton>(w, "manualBtn"));
        QVERIFY(a.waitForStatement(QStringLiteral("arm.teaching_mode()")));
        QVERIFY(w.arm().motion().teaching());
        QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("teach_note"));
        if (before == QLatin1String("read")) {
            click(control<ImagButton>(w, "readAngleBtn"));
            QTRY_COMPARE(w.group().size(), 1);
            QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-210mm"));
        }
    }
    click(control<ControlView>(w, "controlView")->upBtn);
    const QString step = QStringLiteral("arm.set_position((100,-208,120),50)");
    QVERIFY(a.waitForStatement(step));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")), QStringList{step});
    QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-208mm"));
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:100mm"));
    QVERIFY(!w.arm().motion().teaching()); // the motion ended teach mode
    QCOMPARE(control<QLabel>(w, "xyzSetStatusLabel")->text(), a.h->text("set_success"));
}

void TestLinkAndJog::connect_readsWhereTheArmIs() {
    ArmWindow a;
    VirtualArmOptions options;
    options.start = QStringLiteral("120,-150,100");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    QCOMPARE(a.arm.statements().first(), QStringLiteral("arm.read_position()"));
    QTRY_COMPARE(control<QLabel>(w, "yValueLabel")->text(), QStringLiteral("Y:-150mm"));
    QCOMPARE(control<QLabel>(w, "xValueLabel")->text(), QStringLiteral("X:120mm"));
    QCOMPARE(control<QLabel>(w, "zValueLabel")->text(), QStringLiteral("Z:100mm"));
    click(control<ControlView>(w, "controlView")->upBtn);
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((120,-142,100),50)")));
}

void TestLinkAndJog::connect_silentPort_noArmAnswersAndCloses() {
    VirtualArm arm;
    VirtualArmOptions options;
    options.fault = QStringLiteral("silent");
    QVERIFY2(arm.start(options), qPrintable(arm.errorString()));
    WindowHarness h;
    MainWindow &w = *h.window;
    QVERIFY(pickInSelector(w, arm.portName()));
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().isOpen(), 5000);
    QVERIFY(h.noticeShows(LanguageTool::fill(h.text("no_arm_answers"), arm.portName())));
    QVERIFY(connectionShows(w, "disconnect.png"));
    QCOMPARE(w.arm().link().currentPort(), QString());
    // A jog now asks for a port instead of going nowhere.
    click(control<ControlView>(w, "controlView")->upBtn);
    QVERIFY(h.noticeShows(h.text("connect_first")));
}

void TestLinkAndJog::selector_escapeKeepsShowingOpenPort() {
    ArmWindow a;
    QVERIFY(a.start());
    ComboBox *box = control<ComboBox>(a.w(), "comCombox");
    QCOMPARE(box->currentText(), a.arm.portName());
    QTest::mousePress(box, Qt::LeftButton);
    QTest::mouseRelease(box, Qt::LeftButton);
    box->hidePopup(); // closed without a choice, as Escape closes it
    QTRY_COMPARE(box->currentText(), a.arm.portName());
    QVERIFY(a.w().arm().isOpen());
    // And the list still offers the disconnect.
    QVERIFY(pickInSelector(a.w(), a.h->text("disconnect")));
    QVERIFY(!a.w().arm().isOpen());
}

// A key held while the round run button is clicked: the run ends the hold, and nothing steps
// once it is over.
void TestLinkAndJog::hold_intoOnlineRun_endsAndNeverResumes() {
    ArmWindow a;
    QVERIFY(a.start());
    MainWindow &w = a.w();
    QVERIFY(activate(w));
    control<ImagButton>(w, "addActionBtn")->click(); // the row the run plays
    const QString prefix = QStringLiteral("arm.set_position(");
    sendKey(w, QEvent::KeyPress, Qt::Key_Down);
    QVERIFY(a.waitForStatement(QStringLiteral("arm.set_position((0,-176,210),50)")));
    click(control<QPushButton>(w, "runOnlineBtn"));
    QTRY_COMPARE(w.jog().held(), 0);
    QVERIFY(a.waitForStatement(QStringLiteral("robot.runActionGroup('runonline',1)")));
    QTRY_VERIFY_WITH_TIMEOUT(!runsOnline(w.arm()), 10000);
    QCOMPARE(w.jog().held(), 0); // the key is still down, but its hold has ended
    sendKey(w, QEvent::KeyRelease, Qt::Key_Down);
    QCOMPARE(w.jog().held(), 0);
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the run')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    const QStringList sent = a.arm.statements();
    QVERIFY(sent.lastIndexOf(QRegularExpression(QStringLiteral("^arm\\.set_position\\("))) <
            sent.indexOf(QStringLiteral("robot.runActionGroup('runonline',1)")));
}

// At 9600 baud a step takes longer than the tick: the hold streams at the line's pace, one step
// in flight and none waiting, so after the release only the release's own click follows; and
// no step reaches the line before the one ahead of it was answered.
void TestLinkAndJog::hold_slowLine_stopsWithinOneStepOfRelease() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600;
    // Each step takes the arm a while, so the hold's repeat ticks many times per step.
    options.fault = QStringLiteral("slow-moves 300");
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    const auto sentSteps = [&a] {
        return a.h->printed.statements().filter(QStringLiteral("arm.set_position(")).size();
    };
    // The steps the arm has answered so far.
    const auto stepsAnswered = [&a] {
        int answered = 0;
        for (const QJsonObject &entry : a.arm.log())
            if (entry.value(QStringLiteral("call")).toString() == QLatin1String("arm.set_position"))
                ++answered;
        return answered;
    };
    ControlButton *down = control<ControlView>(w, "controlView")->downBtn;
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(stepsAnswered() >= 3, 20000); // held for three steps
    QTest::mouseRelease(down, Qt::LeftButton, {}, down->rect().center());
    const int atRelease = sentSteps();
    QTRY_VERIFY_WITH_TIMEOUT(!w.arm().motion().jogBusy(), 10000);
    // Statements reach the arm in order: once this one is there, every step is there too.
    const QString sentinel = QStringLiteral("print('after the release')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    // The step on its way at the release is counted in it; only the release's click follows.
    QVERIFY2(sentSteps() <= atRelease + 1,
             qPrintable(QStringLiteral("%1 steps after the release").arg(sentSteps() - atRelease)));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")).size(), sentSteps());
    // One step in flight: each was answered before the next reached the line.
    bool inFlight = false;
    for (const QJsonObject &entry : a.arm.log()) {
        if (entry.value(QStringLiteral("statement"))
                .toString()
                .startsWith(QLatin1String("arm.set_position("))) {
            QVERIFY2(!inFlight, "a step reached the line before the one ahead was answered");
            inFlight = true;
        } else if (entry.value(QStringLiteral("call")).toString() ==
                   QLatin1String("arm.set_position")) {
            inFlight = false;
        }
    }
}

void TestLinkAndJog::jog_duringDownload_refusedNotQueued() {
    ArmWindow a;
    VirtualArmOptions options;
    options.baud = 9600; // a download long enough to press a jog during it
    QVERIFY(a.start(options));
    MainWindow &w = a.w();
    for (int i = 0; i < 4; ++i)
        control<ImagButton>(w, "addActionBtn")->click();
    click(control<ImagButton>(w, "downloadBtn"));
    QCOMPARE(w.arm().mode(), ArmModes::Mode::Transfer);
    click(control<ControlView>(w, "controlView")->upBtn);
    QVERIFY(a.h->noticeShows(a.h->text("transfer_busy")));
    click(control<QPushButton>(w, "suckUpBtn"));
    QVERIFY(a.h->noticeShows(a.h->text("transfer_busy")));
    QTRY_VERIFY_WITH_TIMEOUT(a.h->noticeShows(a.h->text("download_success")), 60000);
    // Statements reach the arm in order: once this one is there, nothing was sent before it.
    const QString sentinel = QStringLiteral("print('after the download')");
    w.arm().link().write(sentinel);
    QVERIFY(a.waitForStatement(sentinel));
    QCOMPARE(a.sentStartingWith(QStringLiteral("arm.set_position(")), QStringList());
    QCOMPARE(a.sentStartingWith(QStringLiteral("nozzle.")), QStringList());
}

QTEST_MAIN(TestLinkAndJog)
#include "tst_link_and_jog.moc"
