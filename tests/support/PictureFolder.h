#pragma once

// Widget tests only (needs QtGui): a temporary working folder with its own small pictures in
// "resources/", so the controls' picture loading is tested without the program's pictures.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <QTemporaryDir>

class PictureFolder final {
public:
    // Makes the folder and its "resources/" and changes the working folder to it.
    PictureFolder() : m_previous(QDir::currentPath()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("resources"));
        QDir::setCurrent(m_dir.path());
    }
    ~PictureFolder() { QDir::setCurrent(m_previous); }
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &name) const {
        return m_dir.path() + QStringLiteral("/resources/") + name;
    }

    // A picture of one opaque colour.
    bool writeSolid(const QString &name, QSize size, const QColor &color) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        return image.save(path(name));
    }

    // A transparent picture with one opaque polygon in it (no antialiasing: crisp masks).
    bool writeShape(const QString &name, QSize size, const QPolygon &shape,
                    const QColor &color) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(shape);
        painter.end();
        return image.save(path(name));
    }

    // The direction pad's ten faces: a diamond in the centre and four trapezoid arrows, wide at
    // the pad's edge and narrow toward the centre, with transparent corners where the
    // rectangles of neighbouring arrows overlap. Faces are padFace(), hover faces padHover().
    static QColor padFace() { return QColor(128, 128, 128); }
    static QColor padHover() { return QColor(0, 128, 128); }
    bool writePadPictures() const {
        const QPolygon centre({{30, 2}, {58, 30}, {30, 58}, {2, 30}});
        const QPolygon up({{0, 0}, {113, 0}, {86, 59}, {27, 59}});
        const QPolygon down({{27, 0}, {86, 0}, {113, 59}, {0, 59}});
        const QPolygon left({{0, 0}, {59, 27}, {59, 86}, {0, 113}});
        const QPolygon right({{0, 27}, {59, 0}, {59, 113}, {0, 86}});
        bool ok = true;
        for (const bool hover : {false, true}) {
            const QString prefix = hover ? QStringLiteral("bg_") : QString();
            const QColor color = hover ? padHover() : padFace();
            ok = ok && writeShape(prefix + QStringLiteral("center.png"), {60, 60}, centre, color);
            ok = ok && writeShape(prefix + QStringLiteral("up.png"), {114, 60}, up, color);
            ok = ok && writeShape(prefix + QStringLiteral("down.png"), {114, 60}, down, color);
            ok = ok && writeShape(prefix + QStringLiteral("left.png"), {60, 114}, left, color);
            ok = ok && writeShape(prefix + QStringLiteral("right.png"), {60, 114}, right, color);
        }
        return ok;
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
