/*
 * Tests ToastTip, a top-level notice. showText takes a kind and a message: it fills tipLabel,
 * loads the picture of that exact kind into statusImg (info for any other kind), shows the window
 * and starts timer. When kShowMs runs out the notice hides. A second showText restarts the time
 * and resizes the notice to its new content. The pictures come from a PictureFolder made once for
 * the whole run, holding solid green, red and blue images, so each kind's picture can be told
 * apart. The painting tests render the toast's own drawing without its children.
 */
#include "PictureFolder.h"
#include "ToastTip.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <memory>

class TestToastTip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void showText_showsKindPicture_data();
    void showText_showsKindPicture();
    void missingPicture_stillShowsText();
    void emptyMessage_stillShows();
    void secondNotice_replacesFirst();
    void notice_hidesAfterItsTime();
    void painting_drawsShadowAndCard();
    void painting_survivesTinySizes_data();
    void painting_survivesTinySizes();

private:
    // Kept for the whole run; cleanupTestCase removes it before the application ends.
    std::unique_ptr<PictureFolder> m_pictures;
};

namespace {
// Counts visible ToastTip top-level windows, so a replaced notice can be shown not to have opened
// a second one.
int visibleNotices() {
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<ToastTip *>(w) && w->isVisible() ? 1 : 0;
    return count;
}

// Empty render flags draw neither the background nor the children, and the transparent fill leaves
// unpainted pixels with an alpha of 0.
QImage paintedWithoutChildren(ToastTip &toast) {
    QImage image(toast.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    toast.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}
} // namespace

void TestToastTip::initTestCase() {
    m_pictures = std::make_unique<PictureFolder>();
    QVERIFY(m_pictures->isValid());
    QVERIFY(m_pictures->writeSolid(QStringLiteral("success.png"), {50, 50}, Qt::green));
    QVERIFY(m_pictures->writeSolid(QStringLiteral("error.png"), {50, 50}, Qt::red));
    QVERIFY(m_pictures->writeSolid(QStringLiteral("info.png"), {50, 50}, Qt::blue));
}

void TestToastTip::cleanupTestCase() {
    m_pictures.reset();
}

void TestToastTip::showText_showsKindPicture_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("picture");
    QTest::newRow("success") << "success"
                             << "success.png";
    QTest::newRow("error") << "error"
                           << "error.png";
    QTest::newRow("info") << "info"
                          << "info.png";
    // Kinds are matched with letter case, so "Success" falls back to info, just as an empty kind
    // does.
    QTest::newRow("letter case counts") << "Success"
                                        << "info.png";
    QTest::newRow("empty kind") << ""
                                << "info.png";
}

void TestToastTip::showText_showsKindPicture() {
    QFETCH(QString, kind);
    QFETCH(QString, picture);
    ToastTip toast;
    QVERIFY(!toast.isVisible());
    toast.showText(kind, QStringLiteral("Saved"));
    QVERIFY(toast.isVisible());
    QVERIFY(toast.isShow);
    QCOMPARE(toast.tipLabel->text(), QStringLiteral("Saved"));
    // The label is 25x25. Both images are converted to RGB32 so that only colours are compared,
    // not format or alpha.
    QCOMPARE(toast.statusImg->size(), QSize(25, 25));
    const QImage shown =
        toast.statusImg->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = QImage(m_pictures->path(picture)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, expected);
}

void TestToastTip::missingPicture_stillShowsText() {
    // The picture is read when showText runs, so it is renamed back straight afterwards for the
    // tests that follow.
    QVERIFY(QFile::rename(m_pictures->path(QStringLiteral("error.png")),
                          m_pictures->path(QStringLiteral("error.off"))));
    ToastTip toast;
    toast.showText(QStringLiteral("error"), QStringLiteral("Upload failed"));
    QVERIFY(QFile::rename(m_pictures->path(QStringLiteral("error.off")),
                          m_pictures->path(QStringLiteral("error.png"))));
    QVERIFY(toast.isVisible());
    // The picture is missing, so the pixmap is null and the text still shows.
    QVERIFY(toast.statusImg->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(toast.tipLabel->text(), QStringLiteral("Upload failed"));
}

void TestToastTip::emptyMessage_stillShows() {
    ToastTip toast;
    toast.showText(QStringLiteral("info"), QString());
    QVERIFY(toast.isVisible());
    QVERIFY(toast.timer->isActive());
    QVERIFY(!toast.statusImg->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(toast.tipLabel->text(), QString());
}

void TestToastTip::secondNotice_replacesFirst() {
    ToastTip toast;
    toast.showText(QStringLiteral("info"), QStringLiteral("A rather long first notice text"));
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    const int firstWidth = toast.width();
    // Let some of the first notice's time run out, then replace it.
    QTRY_VERIFY_WITH_TIMEOUT(toast.timer->remainingTime() < ToastTip::kShowMs - 300, 10000);
    toast.showText(QStringLiteral("success"), QStringLiteral("Short"));

    QCOMPARE(visibleNotices(), 1);
    QVERIFY(toast.isShow);
    QCOMPARE(toast.tipLabel->text(), QStringLiteral("Short"));
    // A remaining time above kShowMs - 300 proves the timer started over rather than going on.
    QVERIFY(toast.timer->remainingTime() > ToastTip::kShowMs - 300);
    // Shown afresh, it takes the size of its new content.
    QVERIFY2(toast.width() < firstWidth,
             qPrintable(QStringLiteral("%1 >= %2").arg(toast.width()).arg(firstWidth)));
}

void TestToastTip::notice_hidesAfterItsTime() {
    ToastTip toast;
    toast.showText(QStringLiteral("success"), QStringLiteral("Saved"));
    QVERIFY(toast.isVisible());
    // Allows up to 10 s for the notice to hide itself.
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 10000);
    QVERIFY(!toast.isShow);
    QVERIFY(!toast.timer->isActive());

    // A later notice shows normally again.
    toast.showText(QStringLiteral("error"), QStringLiteral("Again"));
    QVERIFY(toast.isVisible());
    QVERIFY(toast.isShow);
}

void TestToastTip::painting_drawsShadowAndCard() {
    ToastTip toast;
    toast.resize(200, 60);
    const QImage image = paintedWithoutChildren(toast);
    QCOMPARE(image.pixelColor(100, 30), QColor(Qt::white)); // the card
    // At x = 3 and x = 7, inside the rings and outside the card, the alpha must rise toward the
    // card.
    QCOMPARE(image.pixelColor(0, 30).alpha(), 0);           // outside every ring
    // Inside the rings, outside the card: a grey shadow, denser toward the card.
    const QColor outer = image.pixelColor(3, 30);
    const QColor inner = image.pixelColor(7, 30);
    QVERIFY(outer.alpha() > 0);
    QVERIFY(inner.alpha() > outer.alpha());
    QCOMPARE(inner.red(), 120);
    QCOMPARE(inner.green(), 120);
}

void TestToastTip::painting_survivesTinySizes_data() {
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(1, 1), QSize(2, 2), QSize(9, 40), QSize(18, 18), QSize(19, 19),
                             QSize(20, 3), QSize(25, 25)})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
            << size;
}

void TestToastTip::painting_survivesTinySizes() {
    QFETCH(QSize, size);
    ToastTip toast;
    // The minimum size is dropped so that resize can go below it, down to 1x1. Each size must
    // paint without failing and keep its size.
    toast.setMinimumSize(0, 0);
    toast.resize(size);
    QCOMPARE(toast.size(), size);
    const QImage image = paintedWithoutChildren(toast);
    QCOMPARE(image.size(), size);
}

QTEST_MAIN(TestToastTip)
#include "tst_toast_tip.moc"
