/*
 * Tests the ControlView pad of five ControlButtons: the centre is index 0 and the four arrows are
 * indices 1 to 4. The view reports each press, release and click through signals, which init
 * records in m_reports as strings such as "P1". initTestCase writes the pad pictures into a
 * PictureFolder once, and init builds a fresh 176 by 176 pad for each test. Cases cover the report
 * order per button, dragging off and back, presses that only opaque picture parts take, right
 * clicks, the hover face, the centre label and button sizes taken from their pictures.
 */
#include "ControlButton.h"
#include "ControlView.h"
#include "PictureFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

class TestControlView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void click_reportsIndexInOrder_data();
    void click_reportsIndexInOrder();
    void dragOffAndBack_releasesAndPressesWithoutClick();
    void press_reachesOnlyOpaqueParts_data();
    void press_reachesOnlyOpaqueParts();
    void rightButtonClick_reportsNothing_data();
    void rightButtonClick_reportsNothing();
    void hover_showsHoverFace();
    void resetText_labelsCentreOnly();
    void buttonSize_followsPicture_data();
    void buttonSize_followsPicture();

private:
    ControlButton *button(const QString &name) const {
        return m_pad->findChild<ControlButton *>(name);
    }
    QWindow *window() const { return m_pad->windowHandle(); }

    std::unique_ptr<PictureFolder> m_pictures;
    std::unique_ptr<ControlView> m_pad;
    QStringList m_reports; // "P1" pressed, "R1" released, "C1" clicked, in arrival order
};

void TestControlView::initTestCase() {
    m_pictures = std::make_unique<PictureFolder>();
    QVERIFY(m_pictures->isValid());
    QVERIFY(m_pictures->writePadPictures());
}

void TestControlView::cleanupTestCase() {
    m_pictures.reset();
}

void TestControlView::init() {
    m_reports.clear();
    m_pad = std::make_unique<ControlView>();
    // Makes one slot per report kind; kind is always a string literal, so the captured pointer
    // stays valid.
    const auto record = [this](const char *kind) {
        return
            [this, kind](int index) { m_reports << QLatin1String(kind) + QString::number(index); };
    };
    connect(m_pad.get(), &ControlView::controlPressedSignal, this, record("P"));
    connect(m_pad.get(), &ControlView::controlReleasedSignal, this, record("R"));
    connect(m_pad.get(), &ControlView::controlClickSignal, this, record("C"));
    m_pad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pad.get()));
    // The corners in the data depend on this size: up is 114 by 60 at (31, 0), and down sits at
    // (31, 116) because 116 + 60 = 176.
    QCOMPARE(m_pad->size(), QSize(176, 176));
}

void TestControlView::cleanup() {
    m_pad.reset();
}

void TestControlView::click_reportsIndexInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QStringList>("expected");
    // The centre only emits a click, with no press or release report.
    QTest::newRow("centre: click only") << "centerBtn" << QPoint(58, 58) << QStringList{"C0"};
    QTest::newRow("Y+") << "upBtn" << QPoint(31, 0) << QStringList{"P1", "R1", "C1"};
    QTest::newRow("Y-") << "downBtn" << QPoint(31, 116) << QStringList{"P2", "R2", "C2"};
    QTest::newRow("X+") << "leftBtn" << QPoint(0, 32) << QStringList{"P3", "R3", "C3"};
    QTest::newRow("X-") << "rightBtn" << QPoint(116, 32) << QStringList{"P4", "R4", "C4"};
}

void TestControlView::click_reportsIndexInOrder() {
    QFETCH(QString, name);
    QFETCH(QPoint, corner);
    QFETCH(QStringList, expected);
    ControlButton *target = button(name);
    QVERIFY(target);
    QCOMPARE(target->pos(), corner);
    const QPoint point = target->geometry().center();
    // Confirms that the centre point lands on the target and not on an overlapping button.
    QCOMPARE(m_pad->childAt(point), target);

    QTest::mousePress(window(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, point);
    QCOMPARE(m_reports, expected);
}

void TestControlView::dragOffAndBack_releasesAndPressesWithoutClick() {
    const QPoint on = m_pad->rightBtn->geometry().center();
    const QPoint off(5, 5);
    // (5, 5) hits no button and lands on the pad itself.
    QCOMPARE(m_pad->childAt(off), nullptr);

    QTest::mousePress(window(), Qt::LeftButton, {}, on);
    QTest::mouseMove(window(), off);
    // Leaving the button with the mouse held reports a release without a click.
    QCOMPARE(m_reports, (QStringList{"P4", "R4"}));
    QTest::mouseMove(window(), on);
    // Coming back while still held reports a new press.
    QCOMPARE(m_reports, (QStringList{"P4", "R4", "P4"}));
    QTest::mouseMove(window(), off);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, off);
    // Releasing off the button gives a release and no click.
    QCOMPARE(m_reports, (QStringList{"P4", "R4", "P4", "R4"}));
}

void TestControlView::press_reachesOnlyOpaqueParts_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("receiver"); // empty: the pad itself
    QTest::addColumn<QStringList>("expected");
    // X+ lies above Y+ here, but its picture is transparent at this point.
    QTest::newRow("X+ transparent over Y+ opaque")
        << QPoint(56, 35) << "upBtn" << QStringList{"P1", "R1", "C1"};
    // (40, 40) lies inside both the up and left rectangles but on transparent parts of both, so
    // the pad takes the press and nothing is reported.
    QTest::newRow("transparent corners of Y+ and X+")
        << QPoint(40, 40) << QString() << QStringList();
}

void TestControlView::press_reachesOnlyOpaqueParts() {
    QFETCH(QPoint, point);
    QFETCH(QString, receiver);
    QFETCH(QStringList, expected);
    // The point must lie in the rectangle of a button that does not own it.
    bool coveredByOther = false;
    for (ControlButton *b : m_pad->findChildren<ControlButton *>()) {
        const bool opaque =
            b->geometry().contains(point) && b->mask().contains(b->mapFromParent(point));
        // Only the receiver's mask may hold the point; mapFromParent turns pad coordinates into
        // button coordinates before the mask test.
        QCOMPARE(opaque, b->objectName() == receiver);
        coveredByOther |= b->geometry().contains(point) && b->objectName() != receiver;
    }
    QVERIFY(coveredByOther);

    // childAt skips masked-out parts, so a transparent point gives the pad's null child.
    QCOMPARE(m_pad->childAt(point), receiver.isEmpty() ? nullptr : button(receiver));
    QTest::mousePress(window(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, point);
    QCOMPARE(m_reports, expected);
}

void TestControlView::rightButtonClick_reportsNothing_data() {
    QTest::addColumn<QString>("name");
    for (const char *name : {"centerBtn", "upBtn", "downBtn", "leftBtn", "rightBtn"})
        QTest::newRow(name) << name;
}

void TestControlView::rightButtonClick_reportsNothing() {
    QFETCH(QString, name);
    const QPoint point = button(name)->geometry().center();
    QTest::mousePress(window(), Qt::RightButton, {}, point);
    QTest::mouseRelease(window(), Qt::RightButton, {}, point);
    // Right-button presses and releases produce no reports at all, not even press or release.
    QCOMPARE(m_reports, QStringList());
}

void TestControlView::hover_showsHoverFace() {
    const QPoint face(57, 8); // opaque, away from the text
    const auto colourOnUp = [this, face] {
        return m_pad->upBtn->grab().toImage().pixelColor(face);
    };
    QCOMPARE(colourOnUp(), PictureFolder::padFace());
    // Starting at (5, 5), off every button, makes the next move an entry into up.
    QTest::mouseMove(window(), {5, 5});
    QTest::mouseMove(window(), m_pad->upBtn->mapToParent(face));
    QVERIFY(m_pad->upBtn->underMouse());
    QCOMPARE(colourOnUp(), PictureFolder::padHover());
    QTest::mouseMove(window(), {5, 5});
    QCOMPARE(colourOnUp(), PictureFolder::padFace());
}

// The window gives the centre its label from the language files; the arrows keep theirs.
void TestControlView::resetText_labelsCentreOnly() {
    // This is the centre's default label; setResetText then replaces it on the centre alone.
    QCOMPARE(m_pad->centerBtn->text(), QStringLiteral("复位"));
    m_pad->setResetText(QStringLiteral("Reset"));
    QCOMPARE(m_pad->centerBtn->text(), QStringLiteral("Reset"));
    QCOMPARE(m_pad->upBtn->text(), "Y+");
    QCOMPARE(m_pad->leftBtn->text(), "X+");
}

void TestControlView::buttonSize_followsPicture_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("expected");
    // Each button takes its size from its picture's pixels and fixes its minimum and maximum to
    // that size.
    QTest::newRow("centre") << "center.png" << QSize(60, 60);
    QTest::newRow("up") << "up.png" << QSize(114, 60);
    QTest::newRow("left") << "left.png" << QSize(60, 114);
    // A missing picture gives a fixed size of 0 by 0.
    QTest::newRow("missing picture") << "missing.png" << QSize(0, 0);
}

void TestControlView::buttonSize_followsPicture() {
    QFETCH(QString, picture);
    QFETCH(QSize, expected);
    ControlButton b(QStringLiteral("Z"), picture);
    QCOMPARE(b.size(), expected);
    QCOMPARE(b.minimumSize(), expected);
    QCOMPARE(b.maximumSize(), expected);
}

QTEST_MAIN(TestControlView)
#include "tst_control_view.moc"
