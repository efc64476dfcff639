#include "ImagButton.h"

#include "PictureLoader.h"

#include <QBoxLayout>
#include <QLabel>

namespace {
struct Scheme {
    const char *normal;
    const char *hover;
    const char *disabled; // null: a disabled button keeps its normal look
    const char *text;
};

Scheme schemeFor(const QString &background) {
    if (background == QLatin1String("white"))
        return {"white", "#ffc125", nullptr, "rgb(30, 30, 30)"};
    if (background == QLatin1String("yellow"))
        return {"rgb(249, 144, 0)", "rgb(255, 193, 37)", "rgb(190, 190, 190)", "white"};
    return {"#ff2d2d", "#ff5151", nullptr, "white"};
}

QString buttonStyle(const Scheme &scheme) {
    QString style = QStringLiteral("QPushButton{background-color:%1;border-style:solid;"
                                   "border-radius:10px;}"
                                   "QPushButton:hover{background-color:%2;border-style:solid;"
                                   "border-radius:10px;}")
                        .arg(QLatin1String(scheme.normal), QLatin1String(scheme.hover));
    if (scheme.disabled)
        style += QStringLiteral("QPushButton:disabled{background-color:%1;}")
                     .arg(QLatin1String(scheme.disabled));
    return style;
}
} // namespace

ImagButton::ImagButton(const QString &imgPath, int size, const QString &text,
                       const QString &background, const QString &oriention, QWidget *parent)
    : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);

    const bool horizontal = oriention == QLatin1String("h");
    if (horizontal)
        layout = new QHBoxLayout(this);
    else
        layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // Stacked items are centred across the button; side by side the stretches centre the pair.
    const Qt::Alignment itemAlignment = horizontal ? Qt::Alignment() : Qt::AlignHCenter;

    statusImg = new QLabel(this);
    statusImg->setFixedSize(size, size);
    statusImg->setScaledContents(true);
    // The labels leave the mouse to the button: a click or hover on them is on the button.
    statusImg->setAttribute(Qt::WA_TransparentForMouseEvents);

    layout->addStretch();
    if (!imgPath.isEmpty()) {
        statusImg->setPixmap(PictureLoader::pixmap(imgPath));
        layout->addWidget(statusImg, 0, itemAlignment);
    } else {
        // Not part of the face: setImg on such a button shows nothing.
        statusImg->hide();
    }
    if (!text.isEmpty()) {
        textLabel = new QLabel(text, this);
        textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(textLabel, 0, itemAlignment);
    }
    layout->addStretch();

    m_textSize = size >= 25 ? 15 : 12;
    setBackground(background);
}

void ImagButton::setBackground(const QString &background) {
    const Scheme scheme = schemeFor(background);
    setStyleSheet(buttonStyle(scheme));
    if (textLabel)
        textLabel->setStyleSheet(
            QStringLiteral("color:%1;font-family:\"Microsoft YaHei\";font-size:%2px;")
                .arg(QLatin1String(scheme.text))
                .arg(m_textSize));
}

void ImagButton::setText(const QString &text) {
    if (textLabel) textLabel->setText(text);
    // The button itself has no text: a screen reader says the label's.
    setAccessibleName(text);
}

void ImagButton::setImg(const QString &path) {
    statusImg->setPixmap(PictureLoader::pixmap(path));
}

QString ImagButton::labelText() const {
    return textLabel ? textLabel->text() : QString();
}
