/*
 * Tests ImagButton, a push button that lays out a picture label, statusImg, and a text label,
 * textLabel, in its layout. initTestCase writes a 50 by 50 blue teach.png once, and each test
 * builds its own button from a picture name, picture size, text, colour scheme and "h" or "v"
 * orientation. Cases check placement and spacing, buttons without a picture or text, a missing
 * picture file, text pixel size per picture size, each scheme's background when enabled and
 * disabled, and that clicks on either label reach the button.
 */
#include "ImagButton.h"
#include "PictureFolder.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

class TestImagButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void layout_placesPictureAndText_data();
    void layout_placesPictureAndText();
    void withoutPicture_setImgShowsNothing();
    void withoutText_setTextDoesNothing();
    void setText_writesLabelNotButton();
    void missingPicture_leavesLabelEmpty();
    void textSize_followsPictureSize_data();
    void textSize_followsPictureSize();
    void background_followsScheme_data();
    void background_followsScheme();
    void setBackground_changesColours();
    void labels_leaveMouseToButton_data();
    void labels_leaveMouseToButton();

private:
    std::unique_ptr<PictureFolder> m_pictures;
};

namespace {
QColor colourAt(QWidget &widget, QPoint point) {
    return widget.grab().toImage().pixelColor(point);
}
} // namespace

void TestImagButton::initTestCase() {
    m_pictures = std::make_unique<PictureFolder>();
    QVERIFY(m_pictures->isValid());
    // The file is 50 by 50, so the 25 by 25 label in the tests shows it at another size.
    QVERIFY(m_pictures->writeSolid(QStringLiteral("teach.png"), {50, 50}, Qt::blue));
}

void TestImagButton::cleanupTestCase() {
    m_pictures.reset();
}

void TestImagButton::layout_placesPictureAndText_data() {
    // The column name keeps its spelling because QFETCH looks the column up by this exact name.
    QTest::addColumn<QString>("oriention");
    QTest::newRow("side by side") << "h";
    QTest::newRow("stacked") << "v";
}

void TestImagButton::layout_placesPictureAndText() {
    QFETCH(QString, oriention);
    ImagButton button(QStringLiteral("teach.png"), 25, QStringLiteral("Teach"),
                      QStringLiteral("white"), oriention);
    button.resize(200, 120);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    const QRect picture = button.statusImg->geometry();
    const QRect text = button.textLabel->geometry();
    QCOMPARE(picture.size(), QSize(25, 25));
    // The label must hold a pixmap loaded from teach.png.
    QVERIFY(!button.statusImg->pixmap(Qt::ReturnByValue).isNull());
    if (oriention == QLatin1String("h")) {
        // right() is inclusive, so left - right - 1 is the empty gap; it must be 10 pixels.
        QCOMPARE(text.left() - picture.right() - 1, 10);
        QVERIFY(qAbs(picture.center().y() - text.center().y()) <= 1);
        // The pair sits in the middle of the button.
        QVERIFY(qAbs(picture.left() - (button.width() - 1 - text.right())) <= 1);
    } else {
        QCOMPARE(text.top() - picture.bottom() - 1, 10);
        QVERIFY(qAbs(picture.center().x() - button.width() / 2) <= 1);
        QVERIFY(qAbs(text.center().x() - button.width() / 2) <= 1);
        QVERIFY(qAbs(picture.top() - (button.height() - 1 - text.bottom())) <= 1);
    }
}

void TestImagButton::withoutPicture_setImgShowsNothing() {
    ImagButton button(QString(), 25, QStringLiteral("Teach"));
    // Without a picture, statusImg is left out of the layout, and a later setImg does not make it
    // appear.
    QCOMPARE(button.layout->indexOf(button.statusImg), -1);
    button.setImg(QStringLiteral("teach.png"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(!button.statusImg->isVisible());
    QVERIFY(button.textLabel->isVisible());
}

void TestImagButton::withoutText_setTextDoesNothing() {
    ImagButton button(QStringLiteral("teach.png"));
    // Without text there is no textLabel, so setText changes nothing and the base button text
    // stays empty.
    QCOMPARE(button.textLabel, nullptr);
    button.setText(QStringLiteral("Teach"));
    QCOMPARE(button.labelText(), QString());
    QCOMPARE(button.text(), QString());
    QVERIFY(button.layout->indexOf(button.statusImg) >= 0);
}

void TestImagButton::setText_writesLabelNotButton() {
    ImagButton button(QStringLiteral("teach.png"), 25, QStringLiteral("示教"));
    QCOMPARE(button.labelText(), QStringLiteral("示教"));
    button.setText(QStringLiteral("Teach"));
    QCOMPARE(button.labelText(), QStringLiteral("Teach"));
    // The base QPushButton text stays empty; the words live only in the label.
    QCOMPARE(button.QPushButton::text(), QString());
}

void TestImagButton::missingPicture_leavesLabelEmpty() {
    ImagButton button(QStringLiteral("missing.png"), 25, QStringLiteral("Teach"));
    // A missing file gives a null pixmap, but the label keeps its place in the layout and the
    // requested size.
    QVERIFY(button.statusImg->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(button.layout->indexOf(button.statusImg) >= 0);
    QCOMPARE(button.statusImg->size(), QSize(25, 25));
}

void TestImagButton::textSize_followsPictureSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pixels");
    // Pictures below 25 pixels get 12-pixel text and those of 25 or more get 15: 24 gives 12 and
    // 25 gives 15.
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("24") << 24 << 12;
    QTest::newRow("25") << 25 << 15;
    QTest::newRow("40") << 40 << 15;
}

void TestImagButton::textSize_followsPictureSize() {
    QFETCH(int, size);
    QFETCH(int, pixels);
    ImagButton button(QStringLiteral("teach.png"), size, QStringLiteral("Teach"));
    button.textLabel->ensurePolished();
    QCOMPARE(button.textLabel->font().pixelSize(), pixels);
    QCOMPARE(button.textLabel->font().family(), QStringLiteral("Microsoft YaHei"));
    // The picture label is square, with the size given to the constructor.
    QCOMPARE(button.statusImg->size(), QSize(size, size));
}

void TestImagButton::background_followsScheme_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("expected");
    // White and red look the same enabled or disabled; only yellow turns grey (190, 190, 190) when
    // disabled.
    QTest::newRow("white") << "white" << true << QColor(Qt::white);
    QTest::newRow("white disabled") << "white" << false << QColor(Qt::white);
    QTest::newRow("yellow") << "yellow" << true << QColor(249, 144, 0);
    QTest::newRow("yellow disabled") << "yellow" << false << QColor(190, 190, 190);
    QTest::newRow("red") << "red" << true << QColor(0xff, 0x2d, 0x2d);
    QTest::newRow("red disabled") << "red" << false << QColor(0xff, 0x2d, 0x2d);
    // Any other scheme name gives red, and the match is case-sensitive, so "Yellow" is red as
    // well.
    QTest::newRow("other scheme is red") << "blue" << true << QColor(0xff, 0x2d, 0x2d);
    QTest::newRow("case counts") << "Yellow" << false << QColor(0xff, 0x2d, 0x2d);
}

void TestImagButton::background_followsScheme() {
    QFETCH(QString, scheme);
    QFETCH(bool, enabled);
    QFETCH(QColor, expected);
    // No picture and no text, so the pixel at the centre is pure background.
    ImagButton button(QString(), 25, QString(), scheme);
    button.resize(100, 40);
    button.setEnabled(enabled);
    QCOMPARE(colourAt(button, {50, 20}), expected);
    // Only the yellow style sheet has a :disabled rule, which is why only yellow changes colour
    // when disabled.
    QCOMPARE(button.styleSheet().contains(QLatin1String(":disabled")),
             scheme == QLatin1String("yellow"));
}

void TestImagButton::setBackground_changesColours() {
    ImagButton button(QStringLiteral("teach.png"), 25, QStringLiteral("Record"),
                      QStringLiteral("white"), QStringLiteral("h"));
    button.resize(200, 50);
    button.setBackground(QStringLiteral("yellow"));
    // (5, 25) is near the left edge, where only the background shows.
    QCOMPARE(colourAt(button, {5, 25}), QColor(249, 144, 0));
    // The text is white on yellow and dark (30, 30, 30) on white.
    QCOMPARE(button.textLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    button.setBackground(QStringLiteral("white"));
    QCOMPARE(colourAt(button, {5, 25}), QColor(Qt::white));
    QCOMPARE(button.textLabel->palette().color(QPalette::WindowText), QColor(30, 30, 30));
}

void TestImagButton::labels_leaveMouseToButton_data() {
    QTest::addColumn<bool>("onPicture");
    QTest::newRow("picture") << true;
    QTest::newRow("text") << false;
}

void TestImagButton::labels_leaveMouseToButton() {
    QFETCH(bool, onPicture);
    QWidget frame; // the pointer comes in from outside the button
    frame.resize(240, 100);
    auto *button = new ImagButton(QStringLiteral("teach.png"), 25, QStringLiteral("Teach"),
                                  QStringLiteral("white"), QStringLiteral("h"), &frame);
    button->setGeometry(20, 20, 200, 60);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy clicks(button, &QPushButton::clicked);
    QLabel *label = onPicture ? button->statusImg : button->textLabel;
    const QPoint point = label->mapTo(&frame, label->rect().center());
    // The labels let the mouse through, so childAt finds the button at either label's centre.
    QCOMPARE(frame.childAt(point), button);
    QWindow *window = frame.windowHandle();

    // Starting at (5, 5), outside the button, makes the next move an entry that sets underMouse.
    QTest::mouseMove(window, {5, 5});
    QVERIFY(!button->underMouse());
    QTest::mouseMove(window, point);
    QVERIFY(button->underMouse());
    QCOMPARE(colourAt(*button, {100, 3}), QColor(0xff, 0xc1, 0x25)); // hover background
    QTest::mouseClick(window, Qt::LeftButton, {}, point);
    // A click on either label counts as exactly one click of the button.
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(TestImagButton)
#include "tst_imag_button.moc"
