// The pictures in resources/: every name the code opens is there and decodes, and the direction
// pad's faces have the sizes and shapes that its buttons take as their size and click mask.

#include "TestPaths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QtTest>

namespace {

// Every picture of the program. The scan of the code must find at least as many, so that a
// scan broken into finding nothing cannot pass.
const QStringList kKnownNames = {
    QStringLiteral("robot.ico"),       QStringLiteral("title.png"),
    QStringLiteral("logo.png"),        QStringLiteral("minisize.png"),
    QStringLiteral("maxsize.png"),     QStringLiteral("close.png"),
    QStringLiteral("connect.png"),     QStringLiteral("disconnect.png"),
    QStringLiteral("play-online.png"), QStringLiteral("pause-online.png"),
    QStringLiteral("hand.png"),        QStringLiteral("angle.png"),
    QStringLiteral("record.png"),      QStringLiteral("add.png"),
    QStringLiteral("delete.png"),      QStringLiteral("reset.png"),
    QStringLiteral("insert.png"),      QStringLiteral("open-file.png"),
    QStringLiteral("save-file.png"),   QStringLiteral("integ-file.png"),
    QStringLiteral("download.png"),    QStringLiteral("erase.png"),
    QStringLiteral("erase-all.png"),   QStringLiteral("run.png"),
    QStringLiteral("stop-run.png"),    QStringLiteral("play.png"),
    QStringLiteral("success.png"),     QStringLiteral("error.png"),
    QStringLiteral("info.png"),        QStringLiteral("center.png"),
    QStringLiteral("up.png"),          QStringLiteral("down.png"),
    QStringLiteral("left.png"),        QStringLiteral("right.png"),
    QStringLiteral("bg_center.png"),   QStringLiteral("bg_up.png"),
    QStringLiteral("bg_down.png"),     QStringLiteral("bg_left.png"),
    QStringLiteral("bg_right.png"),    QStringLiteral("stored.png"),
};

// The pad's buttons open their hover face by putting "bg_" in front of the face's name, so
// that name never appears in the code.
const QStringList kPadFaces = {QStringLiteral("center.png"), QStringLiteral("up.png"),
                               QStringLiteral("down.png"), QStringLiteral("left.png"),
                               QStringLiteral("right.png")};
const QString kHoverPrefix = QStringLiteral("bg_");

// The pad's buttons: face, size (the button's size) and place in the 176 x 176 pad.
struct PadButton {
    const char *row;
    QString face;
    QSize size;
    QPoint at;
};
const PadButton kPad[] = {
    {"centre", QStringLiteral("center.png"), QSize(60, 60), QPoint(58, 58)},
    {"Y+", QStringLiteral("up.png"), QSize(114, 60), QPoint(31, 0)},
    {"Y-", QStringLiteral("down.png"), QSize(114, 60), QPoint(31, 116)},
    {"X+", QStringLiteral("left.png"), QSize(60, 114), QPoint(0, 32)},
    {"X-", QStringLiteral("right.png"), QSize(60, 114), QPoint(116, 32)},
};
constexpr int kPadSide = 176;

QString picturePath(const QString &name) {
    return TestPaths::sourcePath(QStringLiteral("resources/") + name);
}

// File names of the pictures named by string literals in the window's and controls' code.
QSet<QString> scannedNames() {
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\n]*\\.(?:png|ico))\""));
    QSet<QString> names;
    for (const QString &folder : {QStringLiteral("main"), QStringLiteral("components")}) {
        QDirIterator files(TestPaths::sourcePath(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                const QString name = QFileInfo(match.next().captured(1)).fileName();
                names.insert(name);
                if (kPadFaces.contains(name)) names.insert(kHoverPrefix + name);
            }
        }
    }
    return names;
}

QImage load(const QString &name) {
    return QImage(picturePath(name)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void pictureExistsAndLoads_data();
    void pictureExistsAndLoads();
    void scanFindsEveryPicture();
    void padFace_data();
    void padFace();
    void padFaces_doNotOverlap();
};

void TestPictures::pictureExistsAndLoads_data() {
    QTest::addColumn<QString>("name");
    QSet<QString> names = scannedNames();
    for (const QString &name : kKnownNames)
        names.insert(name);
    QStringList sorted = names.values();
    sorted.sort();
    for (const QString &name : sorted)
        QTest::newRow(qPrintable(name)) << name;
}

void TestPictures::pictureExistsAndLoads() {
    QFETCH(QString, name);
    QVERIFY2(QFileInfo::exists(picturePath(name)), qPrintable(picturePath(name)));
    QVERIFY2(!QImage(picturePath(name)).isNull(),
             qPrintable(name + QStringLiteral(" does not decode")));
}

void TestPictures::scanFindsEveryPicture() {
    if (!QFileInfo::exists(TestPaths::sourcePath(QStringLiteral("main/mainwindow.cpp"))))
        QSKIP("the window's code is not in this tree yet: the known names are checked alone");
    const QSet<QString> scanned = scannedNames();
    QVERIFY2(scanned.size() >= kKnownNames.size(),
             qPrintable(QStringLiteral("the code names %1 pictures, %2 are known; not found: %3")
                            .arg(scanned.size())
                            .arg(kKnownNames.size())
                            .arg((QSet<QString>(kKnownNames.begin(), kKnownNames.end()) - scanned)
                                     .values()
                                     .join(QStringLiteral(", ")))));
}

void TestPictures::padFace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const PadButton &button : kPad)
        QTest::newRow(button.row) << button.face << button.size;
}

// The face's size is the button's size and its alpha the button's mask; the hover face is
// painted within that mask, so it must have the very same shape.
void TestPictures::padFace() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage face = load(name);
    const QImage hover = load(kHoverPrefix + name);
    QCOMPARE(face.size(), size);
    QCOMPARE(hover.size(), size);
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (const QPoint &corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(qAlpha(face.pixel(corner)), 0);
    // The button writes its label in the middle, on the opaque face.
    QCOMPARE(qAlpha(face.pixel(size.width() / 2, size.height() / 2)), 255);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(qAlpha(hover.pixel(x, y)), qAlpha(face.pixel(x, y)));
}

// Where two buttons' rectangles overlap in the pad, a press must reach one button only.
void TestPictures::padFaces_doNotOverlap() {
    QVector<QString> owner(kPadSide * kPadSide);
    for (const PadButton &button : kPad) {
        const QString &name = button.face;
        const QImage face = load(name);
        QVERIFY(!face.isNull());
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                if (qAlpha(face.pixel(x, y)) == 0) continue;
                const QPoint p = button.at + QPoint(x, y);
                QVERIFY2(p.x() < kPadSide && p.y() < kPadSide, qPrintable(name));
                QString &taken = owner[p.y() * kPadSide + p.x()];
                QVERIFY2(taken.isEmpty(), qPrintable(QStringLiteral("%1 and %2 overlap at %3,%4")
                                                         .arg(taken, name)
                                                         .arg(p.x())
                                                         .arg(p.y())));
                taken = name;
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
