/*
 * Tests a ComboBox that refills on mouse press and opens on mouse release. A press emits clicked,
 * and a handler connected to it can replace the items before the list shows on release. init
 * builds a PressRecorder parent holding the box, and cleanup hides any popup before deleting the
 * parent. Other cases check that a direct showPopup() call, the F4, Alt+Down and Space keys, and
 * an empty box all leave the list hidden.
 */
#include "ComboBox.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Needed so that QTest::addColumn<Qt::MouseButton> and QFETCH can hold the enum as test data.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {
// Records every mouse press that reaches it.
class PressRecorder final : public QWidget {
public:
    // Stays 0 while the box keeps a press for itself instead of passing it on to the parent.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
} // namespace

class TestComboBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void click_refillsOnPressAndOpensOnRelease_data();
    void click_refillsOnPressAndOpensOnRelease();
    void otherWaysToOpen_openNothing_data();
    void otherWaysToOpen_openNothing();
    void emptyBox_opensNothing();

private:
    // Events go to the top-level window so that they reach the box by position; the handle exists
    // once init has shown m_parent.
    QWindow *window() const { return m_parent->windowHandle(); }
    // Geometry is in parent coordinates, which equal window coordinates here because m_parent is
    // the top-level window; (20, 20, 150, 30) gives the centre (94, 34).
    QPoint onBox() const { return m_box->geometry().center(); }

    PressRecorder *m_parent = nullptr;
    ComboBox *m_box = nullptr;
};

void TestComboBox::init() {
    m_parent = new PressRecorder;
    m_parent->resize(300, 200);
    m_box = new ComboBox(m_parent);
    m_box->setGeometry(20, 20, 150, 30);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    // The later item click uses visualRect, so the test needs the view to be a QListView.
    QVERIFY(qobject_cast<QListView *>(m_box->view()));
}

void TestComboBox::cleanup() {
    // Closes any popup the test left open before the parent and the box go.
    m_box->hidePopup();
    delete m_parent;
}

void TestComboBox::click_refillsOnPressAndOpensOnRelease_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releaseAt"); // empty: on the box
    QTest::newRow("left") << Qt::LeftButton << QPoint();
    QTest::newRow("right") << Qt::RightButton << QPoint();
    QTest::newRow("middle") << Qt::MiddleButton << QPoint();
    // The release lands at (250, 150), inside the 300 by 200 parent but well away from the box,
    // and the list must still open.
    QTest::newRow("released outside") << Qt::LeftButton << QPoint(250, 150);
}

void TestComboBox::click_refillsOnPressAndOpensOnRelease() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releaseAt);
    m_box->addItem(QStringLiteral("stale"));
    QSignalSpy clicks(m_box, &ComboBox::clicked);
    QSignalSpy indexChanges(m_box, qOverload<int>(&QComboBox::currentIndexChanged));
    // The handler runs during the press, so by the release the model holds the two new entries and
    // has no current item.
    connect(m_box, &ComboBox::clicked, this, [this] {
        m_box->clear();
        m_box->addItems({QStringLiteral("ttyUSB0"), QStringLiteral("virtual-arm")});
        m_box->setCurrentIndex(-1);
    });

    QTest::mousePress(window(), button, {}, onBox());
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!m_box->view()->isVisible());
    // The press must not spill over to the parent widget.
    QCOMPARE(m_parent->presses, 0);

    QTest::mouseRelease(window(), button, {}, releaseAt.isNull() ? onBox() : releaseAt);
    QVERIFY(m_box->view()->isVisible());
    QCOMPARE(m_box->view()->model()->rowCount(), 2);
    QCOMPARE(m_box->view()->model()->index(0, 0).data().toString(), QStringLiteral("ttyUSB0"));
    // Opening the list does not pick an entry, so the index stays at -1.
    QCOMPARE(m_box->currentIndex(), -1);
    // The release emits no second clicked.
    QCOMPARE(clicks.count(), 1);

    // Picking the first entry after the refill changes the index.
    indexChanges.clear();
    const QModelIndex first = m_box->view()->model()->index(0, 0);
    const QPoint itemPoint = m_box->view()->visualRect(first).center();
    QTest::mouseClick(m_box->view()->viewport(), Qt::LeftButton, {}, itemPoint);
    // QTRY_VERIFY keeps running the event loop until the popup has hidden.
    QTRY_VERIFY(!m_box->view()->isVisible());
    QCOMPARE(m_box->currentIndex(), 0);
    // Exactly one change, from -1 to 0.
    QCOMPARE(indexChanges.count(), 1);
}

void TestComboBox::otherWaysToOpen_openNothing_data() {
    // A key of 0 stands for calling showPopup() directly instead of pressing a key.
    QTest::addColumn<int>("key"); // 0: a call of showPopup()
    // Held as an int and cast back to Qt::KeyboardModifiers when the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("showPopup()") << 0 << 0;
    QTest::newRow("F4") << int(Qt::Key_F4) << 0;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
}

void TestComboBox::otherWaysToOpen_openNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    m_box->addItems({QStringLiteral("a"), QStringLiteral("b")});
    // Focus is needed so that the key clicks act on the box.
    m_box->setFocus();
    if (key == 0)
        m_box->showPopup();
    else
        QTest::keyClick(m_box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!m_box->view()->isVisible());
}

void TestComboBox::emptyBox_opensNothing() {
    QSignalSpy clicks(m_box, &ComboBox::clicked);
    QTest::mouseClick(window(), Qt::LeftButton, {}, onBox());
    // clicked is still emitted on a box with no items.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!m_box->view()->isVisible());
    // showItems() on an empty box leaves the list hidden too.
    m_box->showItems();
    QVERIFY(!m_box->view()->isVisible());
}

QTEST_MAIN(TestComboBox)
#include "tst_combo_box.moc"
