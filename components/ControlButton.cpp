#include "ControlButton.h"

#include "Resources.h"

#include <QBitmap>
#include <QFileInfo>

namespace {
// The hover face sits beside the face, its file name prefixed with "bg_".
QString hoverPictureName(const QString &pictureName) {
    const QFileInfo info(pictureName);
    const QString hoverName = QStringLiteral("bg_") + info.fileName();
    const QString folder = info.path();
    return folder == QLatin1String(".") ? hoverName : folder + QLatin1Char('/') + hoverName;
}
} // namespace

ControlButton::ControlButton(const QString &text, const QString &pictureName, QWidget *parent)
    : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // A missing picture leaves pix null: the button becomes 0 x 0, invisible and unreachable.
    pix.load(picturePath(pictureName));
    setFixedSize(pix.size());
    // Transparent pixels are outside the mask, so a press there reaches whatever lies below.
    setMask(pix.mask());
    setText(text);
    setStyleSheet(QStringLiteral("QPushButton{border-image:url(\"%1\");"
                                 "font-family:\"Microsoft YaHei\";font-size:18px;"
                                 "color:rgb(255, 255, 255);font-weight:bold;}"
                                 "QPushButton:hover{border-image:url(\"%2\");}"
                                 // Held down by its key, with the pointer elsewhere.
                                 "QPushButton:pressed{border-image:url(\"%2\");}")
                      .arg(picturePath(pictureName), picturePath(hoverPictureName(pictureName))));
}
