// The jog keys of one window: which key events become the pad's press, release and click, and
// which stay with the control that has the focus.
#include "KeyboardJog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QMap<QString, int> kKeys{
    {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},   {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right}, {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},
    {"Home", Qt::Key_Home},   {"2", Qt::Key_2},         {"3", Qt::Key_3}};
} // namespace

class TestKeyboardJog : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
};

void TestKeyboardJog::keys_data() {
    // button, field, table, cell editor, other window, popup (a selector with its list open)
    QTest::addColumn<QString>("focus");
    // "+Up" a press, "-Up" a release, each a moment after the one before; a trailing "*" marks
    // the keyboard's auto-repeat, a trailing "=" an event at the same moment as the one before.
    // "deactivate": another window comes to the front; "focus:field": the user clicks into the
    // text field.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("tap") << "button"
                         << "+Up -Up" << QStringList{"pressed 1", "released 1", "clicked 1"};
    QTest::newRow("held, with the keyboard's auto-repeat")
        << "button"
        << "+Down -Down* +Down* -Down* +Down* -Down"
        << QStringList{"pressed 2", "released 2", "clicked 2"};
    // X11 sends each repeat as a release and a press at one moment, often unmarked.
    QTest::newRow("held, repeats not marked")
        << "button"
        << "+Down -Down +Down= -Down +Down= -Down"
        << QStringList{"pressed 2", "released 2", "clicked 2"};
    QTest::newRow("two taps in quick succession")
        << "button"
        << "+Up -Up +Up -Up" << QStringList{"pressed 1", "released 1", "clicked 1",
                                            "pressed 1", "released 1", "clicked 1"};
    QTest::newRow("rolled from one key to the next")
        << "button"
        << "+Up -Up +Left -Left" << QStringList{"pressed 1", "released 1", "clicked 1",
                                                "pressed 3", "released 3", "clicked 3"};
    QTest::newRow("Home") << "button"
                          << "+Home -Home" << QStringList{"pressed 0", "released 0", "clicked 0"};
    QTest::newRow("step key") << "button"
                              << "+3 -3" << QStringList{"step 2"};
    QTest::newRow("a second key while one is held")
        << "button"
        << "+Up +Left -Left -Up" << QStringList{"pressed 1", "released 1", "clicked 1"};
    QTest::newRow("window left mid-hold: no click")
        << "button"
        << "+PgUp deactivate -PgUp" << QStringList{"pressed 5", "released 5"};
    QTest::newRow("released after the focus moved into a text field")
        << "button"
        << "+Right focus:field -Right" << QStringList{"pressed 4", "released 4", "clicked 4"};
    QTest::newRow("table not being edited jogs")
        << "table"
        << "+PgDn -PgDn" << QStringList{"pressed 6", "released 6", "clicked 6"};
    // A digit typed on the table starts typing in the current cell; it chooses no step.
    QTest::newRow("digit on the table is the cell's") << "table"
                                                      << "+2 -2" << QStringList{};
    QTest::newRow("text field keeps its keys") << "field"
                                               << "+Up -Up +2 -2" << QStringList{};
    QTest::newRow("cell editor keeps its keys") << "cell editor"
                                                << "+Left -Left" << QStringList{};
    QTest::newRow("another window's keys") << "other window"
                                           << "+Up -Up" << QStringList{};
    // The arrows choose in the open list of a selector (the port's, the group's).
    QTest::newRow("selector's list open") << "popup"
                                          << "+Down -Down +Up -Up" << QStringList{};
}

void TestKeyboardJog::keys() {
    QFETCH(QString, focus);
    QFETCH(QString, events);
    QFETCH(QStringList, reported);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("button"), &window);
    auto *field = new QLineEdit(&window);
    auto *table = new QTableWidget(3, 2, &window);
    for (int r = 0; r < 3; ++r)
        table->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
    table->setCurrentCell(0, 0);
    auto *selector = new QComboBox(&window);
    selector->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    for (QWidget *control : {static_cast<QWidget *>(button), static_cast<QWidget *>(field),
                             static_cast<QWidget *>(table), static_cast<QWidget *>(selector)})
        layout->addWidget(control);
    QWidget other;
    auto *otherButton = new QPushButton(QStringLiteral("elsewhere"), &other);

    KeyboardJog jog(&window);
    QStringList got;
    connect(&jog, &KeyboardJog::jogPressed,
            [&](int i) { got << QStringLiteral("pressed %1").arg(i); });
    connect(&jog, &KeyboardJog::jogReleased,
            [&](int i) { got << QStringLiteral("released %1").arg(i); });
    connect(&jog, &KeyboardJog::jogClicked,
            [&](int i) { got << QStringLiteral("clicked %1").arg(i); });
    connect(&jog, &KeyboardJog::stepChosen,
            [&](int p) { got << QStringLiteral("step %1").arg(p); });

    QWidget *active = focus == QLatin1String("other window") ? &other : &window;
    active->show();
    QApplication::setActiveWindow(active);
    QVERIFY(QTest::qWaitForWindowActive(active));
    if (focus == QLatin1String("button")) button->setFocus();
    if (focus == QLatin1String("field")) field->setFocus();
    if (focus == QLatin1String("table")) table->setFocus();
    if (focus == QLatin1String("cell editor")) table->editItem(table->item(0, 0));
    if (focus == QLatin1String("other window")) otherButton->setFocus();
    if (focus == QLatin1String("popup")) {
        selector->setFocus();
        selector->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
    }
    QTRY_VERIFY(QApplication::focusWidget());
    // With a list open, keys reach the selector itself as well as its list.
    QWidget *receiver = focus == QLatin1String("popup") ? selector : nullptr;

    ulong moment = 1000;
    for (const QString &event : events.split(QLatin1Char(' '))) {
        if (event == QLatin1String("deactivate")) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&window, &deactivate);
            continue;
        }
        if (event == QLatin1String("focus:field")) {
            field->setFocus();
            continue;
        }
        const bool repeat = event.endsWith(QLatin1Char('*'));
        const bool sameMoment = event.endsWith(QLatin1Char('='));
        const QString name = event.mid(1, event.size() - 1 - (repeat || sameMoment ? 1 : 0));
        QVERIFY2(kKeys.contains(name), qPrintable(name));
        const int key = kKeys.value(name);
        const QString text = name.size() == 1 ? name : QString();
        QKeyEvent keyEvent(event.startsWith(QLatin1Char('+')) ? QEvent::KeyPress
                                                              : QEvent::KeyRelease,
                           key, Qt::NoModifier, text, repeat);
        if (!sameMoment) moment += 40;
        keyEvent.setTimestamp(moment);
        QApplication::sendEvent(receiver ? receiver : QApplication::focusWidget(), &keyEvent);
    }
    // A release is decided a moment after it came: wait until none is left undecided.
    auto *releaseWait = jog.findChild<QTimer *>();
    QVERIFY(releaseWait);
    QTRY_VERIFY(!releaseWait->isActive());
    QCOMPARE(got, reported);
    // Keys that jog do not also move the table's row; keys for typing are typed.
    if (focus == QLatin1String("table")) QCOMPARE(table->currentRow(), 0);
    if (focus == QLatin1String("field")) QCOMPARE(field->text(), QStringLiteral("2"));
}

QTEST_MAIN(TestKeyboardJog)
#include "tst_keyboard_jog.moc"
