#include "ControlButton.h"

#include "PictureLoader.h"

#include <QBitmap>
#include <QFileInfo>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    pix = PictureLoader::pixmap(pictureName);
    setFixedSize(pix.size());
    // Transparent pixels are outside the mask, so a press there reaches whatever lies below.
    setMask(pix.mask());
    setText(text);
    m_hoverName = hoverPictureName(pictureName);
    // The faces are painted by paintEvent, not named in the style sheet: the style sheet reads
    // its pictures by asking every installed image plugin, and it reads the hover faces too
    // before anything is shown.
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QPushButton{border:none;font-family:\"Microsoft YaHei\";"
                                 "font-size:18px;color:rgb(255, 255, 255);font-weight:bold;}"));
}

// As QPushButton paints itself (panel, text, focus frame), with the face between the panel and
// the text, where the style sheet would draw a border image.
void ControlButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // The hover face also while held down by its key, with the pointer elsewhere.
    const bool lit = option.state & (QStyle::State_MouseOver | QStyle::State_Sunken);
    if (lit && m_hoverPix.isNull()) m_hoverPix = PictureLoader::pixmap(m_hoverName);
    painter.drawPixmap(rect(), lit ? m_hoverPix : pix);

    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
