// Renders the program's pictures from their SVG sources with Qt's own SVG renderer, so no
// other drawing program is needed to rebuild them.
//
//   render_pictures <manifest> <output folder>
//
// Each manifest line is "<output file> <svg source> <W>x<H> [<W>x<H> ...]": the source is
// relative to the manifest's folder, and an .ico output takes several sizes, one image each.
// Blank lines and text after '#' are ignored. Every picture gets a transparent background and
// exactly the given pixel size, since some of them (the direction pad) are the size and the
// click mask of their buttons. A size written "<W>x<H>*<n>" is drawn n times as large and
// scaled down smoothly, premultiplied, the way a label or icon scales a larger picture to fit:
// the window shows the same pixels without decoding and scaling a large file at every start.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

struct Picture {
    QString output;
    QString source;
    QVector<QSize> sizes;
    int supersample = 1;
};

// A viewBox whose proportions differ from the requested size would be stretched; that is
// always a slip in the manifest or the source, never wanted.
constexpr double kAspectTolerance = 0.005;
constexpr int kIcoHeaderSize = 6;
constexpr int kIcoEntrySize = 16;
constexpr quint32 kBitmapHeaderSize = 40;
constexpr int kLargestIcon = 256;

void fail(const QString &message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool readManifest(const QString &path, QVector<Picture> &pictures) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)(?:\\*([2-8]))?$"));
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        ++lineNumber;
        QString line = in.readLine();
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0) line.truncate(comment);
        const QStringList fields =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.isEmpty()) continue;
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(lineNumber);
        if (fields.size() < 3) {
            fail(where + QStringLiteral("expected <output> <source> <W>x<H>..."));
            return false;
        }
        Picture picture{fields[0], fields[1], {}};
        for (int i = 2; i < fields.size(); ++i) {
            const QRegularExpressionMatch match = sizePattern.match(fields[i]);
            const QSize size = match.hasMatch()
                                   ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                   : QSize();
            if (size.isEmpty()) {
                fail(where + QStringLiteral("bad size \"%1\"").arg(fields[i]));
                return false;
            }
            picture.sizes.append(size);
            if (!match.captured(3).isEmpty()) picture.supersample = match.captured(3).toInt();
        }
        const bool icon = picture.output.endsWith(QLatin1String(".ico"));
        if (!icon && picture.sizes.size() != 1) {
            fail(where + QStringLiteral("only an .ico file takes several sizes"));
            return false;
        }
        if (icon && picture.supersample != 1) {
            fail(where + QStringLiteral("an .ico file is drawn at its own sizes"));
            return false;
        }
        for (const QSize &size : picture.sizes) {
            if (icon && (size.width() > kLargestIcon || size.height() > kLargestIcon)) {
                fail(where + QStringLiteral("an icon image is at most %1 px").arg(kLargestIcon));
                return false;
            }
        }
        pictures.append(picture);
    }
    return true;
}

QImage render(QSvgRenderer &renderer, const QSize &size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool aspectMatches(const QRectF &viewBox, const QSize &size) {
    const double wanted = double(size.width()) / size.height();
    const double given = viewBox.width() / viewBox.height();
    return std::abs(given / wanted - 1.0) <= kAspectTolerance;
}

bool saveBytes(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QByteArray encodePng(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// One icon image in the bitmap form that every ICO reader understands, Qt's included (Qt does
// not read PNG entries): a 32-bit BGRA bitmap, bottom row first, then the 1-bit transparency
// mask. Written here rather than by Qt's ICO writer, which leaves the mask's row padding
// uninitialised, so the file would change with every run.
QByteArray iconBitmap(const QImage &image) {
    const int width = image.width();
    const int height = image.height();
    const int maskRowBytes = (width + 31) / 32 * 4;
    QByteArray bytes;
    appendLittleEndian(bytes, kBitmapHeaderSize, 4);
    appendLittleEndian(bytes, quint32(width), 4);
    appendLittleEndian(bytes, quint32(2 * height), 4); // colour rows and mask rows
    appendLittleEndian(bytes, 1, 2);                   // planes
    appendLittleEndian(bytes, 32, 2);                  // bits per pixel
    appendLittleEndian(bytes, 0, 4);                   // no compression
    appendLittleEndian(bytes, quint32((width * 4 + maskRowBytes) * height), 4);
    appendLittleEndian(bytes, 0, 16); // resolution and palette: unused
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            appendLittleEndian(bytes, row[x], 4); // 0xAARRGGBB little-endian is B, G, R, A
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray mask(maskRowBytes, '\0');
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        bytes += mask;
    }
    return bytes;
}

bool writeIco(const QString &path, const QVector<QImage> &images) {
    QByteArray header;
    appendLittleEndian(header, 0, 2);
    appendLittleEndian(header, 1, 2); // resource type 1: icon
    appendLittleEndian(header, quint32(images.size()), 2);
    QByteArray body;
    quint32 offset = quint32(kIcoHeaderSize + kIcoEntrySize * images.size());
    for (const QImage &image : images) {
        const QByteArray data = iconBitmap(image);
        header.append(char(image.width() & 0xff)); // 256 is written as 0
        header.append(char(image.height() & 0xff));
        appendLittleEndian(header, 0, 2); // no palette, reserved
        appendLittleEndian(header, 1, 2); // planes
        appendLittleEndian(header, 32, 2);
        appendLittleEndian(header, quint32(data.size()), 4);
        appendLittleEndian(header, offset, 4);
        body += data;
        offset += quint32(data.size());
    }
    return saveBytes(path, header + body);
}

bool renderPicture(const Picture &picture, const QDir &sourceDir, const QDir &outputDir) {
    const QString sourcePath = sourceDir.filePath(picture.source);
    QSvgRenderer renderer(sourcePath);
    if (!renderer.isValid()) {
        fail(QStringLiteral("%1: not a readable SVG").arg(sourcePath));
        return false;
    }
    QVector<QImage> images;
    for (const QSize &size : picture.sizes) {
        if (!aspectMatches(renderer.viewBoxF(), size)) {
            fail(QStringLiteral("%1: viewBox %2 x %3 does not have the proportions of %4 x %5")
                     .arg(sourcePath)
                     .arg(renderer.viewBoxF().width())
                     .arg(renderer.viewBoxF().height())
                     .arg(size.width())
                     .arg(size.height()));
            return false;
        }
        if (picture.supersample == 1) {
            images.append(render(renderer, size));
            continue;
        }
        const QImage large = render(renderer, size * picture.supersample);
        images.append(large.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32));
    }
    const QString outputPath = outputDir.filePath(picture.output);
    if (picture.output.endsWith(QLatin1String(".ico"))) return writeIco(outputPath, images);
    const QByteArray png = encodePng(images.first());
    return !png.isEmpty() && saveBytes(outputPath, png);
}

} // namespace

int main(int argc, char *argv[]) {
    // Renders without a display; fonts still work, which SVG text needs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        fail(QStringLiteral("usage: render_pictures <manifest> <output folder>"));
        return 2;
    }
    QVector<Picture> pictures;
    if (!readManifest(arguments[1], pictures)) return 1;
    const QDir sourceDir = QFileInfo(arguments[1]).absoluteDir();
    const QDir outputDir(arguments[2]);
    int failures = 0;
    for (const Picture &picture : pictures) {
        if (renderPicture(picture, sourceDir, outputDir))
            std::printf("%s\n", qPrintable(outputDir.filePath(picture.output)));
        else
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
