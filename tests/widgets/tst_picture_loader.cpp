// Pictures read by PictureLoader, decoded ahead or on the spot, are the pictures QPixmap and
// QIcon read from the same files, and reading them loads no image plugin.
#include "PictureFolder.h"
#include "PictureLoader.h"
#include "TestPaths.h"

#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTest>
#include <memory>

class TestPictureLoader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void readingPng_loadsNoImagePlugin(); // first: any earlier picture could load them
    void pixmap_isWhatQPixmapReads_data();
    void pixmap_isWhatQPixmapReads();
    void icon_holdsEverySizeOfTheFile_data();
    void icon_holdsEverySizeOfTheFile();
    void aheadPicture_belongsToItsFolder();

private:
    std::unique_ptr<PictureFolder> m_pictures;
};

namespace {
// Copies of the program's own pictures: writing pictures here would load the image plugins.
// title.png is opaque; the others have soft, half transparent edges.
const char *const kCopied[] = {"title.png", "play.png", "axis.png", "robot.ico"};

bool sameImage(const QPixmap &a, const QPixmap &b) {
    const QImage left = a.toImage();
    const QImage right = b.toImage();
    return left.format() == right.format() && left == right;
}

// The image plugins this process has loaded (Linux); empty when that cannot be told.
QStringList loadedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) plugins.append(QString::fromLocal8Bit(line));
    return plugins;
}
} // namespace

void TestPictureLoader::initTestCase() {
    m_pictures = std::make_unique<PictureFolder>();
    QVERIFY(m_pictures->isValid());
    for (const char *name : kCopied)
        QVERIFY(QFile::copy(TestPaths::sourcePath(QStringLiteral("resources/") + name),
                            m_pictures->path(QString::fromLatin1(name))));
}

void TestPictureLoader::cleanup() {
    PictureLoader::finishDecoding();
}

void TestPictureLoader::cleanupTestCase() {
    m_pictures.reset();
}

void TestPictureLoader::readingPng_loadsNoImagePlugin() {
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("the loaded libraries cannot be listed on this system");
    PictureLoader::decodeAhead({QStringLiteral("title.png")});
    QVERIFY(!PictureLoader::pixmap(QStringLiteral("title.png")).isNull());
    QVERIFY(!PictureLoader::pixmap(QStringLiteral("play.png")).isNull());
    QVERIFY(PictureLoader::pixmap(QStringLiteral("missing.png")).isNull());
    QCOMPARE(loadedImagePlugins(), QStringList());
}

void TestPictureLoader::pixmap_isWhatQPixmapReads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ahead");
    for (const bool ahead : {false, true}) {
        const char *how = ahead ? "decoded ahead" : "on the spot";
        for (const char *name : {"title.png", "play.png", "axis.png", "missing.png"})
            QTest::addRow("%s, %s", name, how) << QString::fromLatin1(name) << ahead;
    }
}

void TestPictureLoader::pixmap_isWhatQPixmapReads() {
    QFETCH(QString, name);
    QFETCH(bool, ahead);
    if (ahead) PictureLoader::decodeAhead({name});
    const QPixmap expected(m_pictures->path(name));
    // Twice: a picture decoded ahead is kept and handed out again.
    for (int round = 0; round < 2; ++round) {
        const QPixmap pixmap = PictureLoader::pixmap(name);
        QCOMPARE(pixmap.isNull(), expected.isNull());
        QVERIFY2(sameImage(pixmap, expected), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestPictureLoader::icon_holdsEverySizeOfTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ahead");
    QTest::newRow("ico, on the spot") << "robot.ico" << false;
    QTest::newRow("ico, decoded ahead") << "robot.ico" << true;
    QTest::newRow("png") << "play.png" << false;
    QTest::newRow("missing") << "nothing.ico" << false;
}

void TestPictureLoader::icon_holdsEverySizeOfTheFile() {
    QFETCH(QString, name);
    QFETCH(bool, ahead);
    if (ahead) PictureLoader::decodeAhead({name});
    const QIcon expected(m_pictures->path(name));
    const QIcon icon = PictureLoader::icon(name);
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    for (const QSize &size : expected.availableSizes())
        QVERIFY2(sameImage(icon.pixmap(size), expected.pixmap(size)),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

// The working folder can change (tests do it); a picture of the same name in another folder is
// another picture.
void TestPictureLoader::aheadPicture_belongsToItsFolder() {
    const QString name = QStringLiteral("face.png");
    QVERIFY(m_pictures->writeSolid(name, {8, 8}, Qt::red));
    PictureLoader::decodeAhead({name});
    QCOMPARE(PictureLoader::pixmap(name).toImage().pixelColor(0, 0), QColor(Qt::red));

    PictureFolder other;
    QVERIFY(other.writeSolid(name, {8, 8}, Qt::blue));
    QCOMPARE(PictureLoader::pixmap(name).toImage().pixelColor(0, 0), QColor(Qt::blue));
}

QTEST_MAIN(TestPictureLoader)
#include "tst_picture_loader.moc"
