#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button whose size, shape (the picture's alpha mask) and face come from a picture;
// its hover face, also shown while it is held down, is the picture of the same name with "bg_"
// in front.
class ControlButton final : public QPushButton {
    Q_OBJECT
public:
    ControlButton(const QString &text, const QString &pictureName, QWidget *parent = nullptr);

    QPixmap pix;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hoverName;
    QPixmap m_hoverPix; // read when first needed
};
