#pragma once

#include <QPushButton>

class QBoxLayout;
class QLabel;

// A rounded push button holding a small picture and a text, side by side ("h") or stacked.
// The push button's own text stays empty; the text lives in textLabel.
class ImagButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ImagButton(const QString &imgPath = QString(), int size = 25,
                        const QString &text = QString(),
                        const QString &background = QStringLiteral("white"),
                        const QString &oriention = QStringLiteral("h"), QWidget *parent = nullptr);

    // Hides QPushButton::setText on purpose: the text goes to the label, and names the button
    // for a screen reader.
    void setText(const QString &text);
    void setImg(const QString &path);
    // The colours of another background, as the constructor takes it ("white", "yellow",
    // anything else red), for a button whose state changes its look.
    void setBackground(const QString &background);
    // The shown text (the label's), empty when the button was made without one.
    QString labelText() const;

    QBoxLayout *layout = nullptr;
    QLabel *statusImg = nullptr;
    QLabel *textLabel = nullptr;

private:
    int m_textSize = 15; // px
};
