/*
 * Shows a short-lived notice in a frameless, always-on-top dialog. showText picks a picture for
 * the kind, sets the text, shows the dialog and starts a single-shot timer whose timeout runs
 * timeOutSignal to close it. isShow records whether a notice is up, so a second showText replaces
 * the first and restarts the timer instead of stacking. paintEvent draws the shadow and the white
 * card behind the layout's picture and label.
 */
#include "ToastTip.h"

#include "PictureLoader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kShadowRings = 10;

// Matching is exact and case-sensitive: "Success" or an empty kind both give the information
// picture.
QString pictureForKind(const QString &type) {
    if (type == QLatin1String("success")) return QStringLiteral("success.png");
    if (type == QLatin1String("error")) return QStringLiteral("error.png");
    return QStringLiteral("info.png");
}
} // namespace

ToastTip::ToastTip()
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A notice must never keep the program running after its window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    statusImg = new QLabel(this);
    statusImg->setFixedSize(25, 25);
    statusImg->setScaledContents(true);
    tipLabel = new QLabel(this);
    tipLabel->setStyleSheet(QStringLiteral("font-family:\"Microsoft YaHei\";font-size:15px;"));

    auto *box = new QHBoxLayout(this);
    box->addWidget(statusImg);
    box->addWidget(tipLabel);

    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ToastTip::timeOutSignal);
}

void ToastTip::showText(const QString &type, const QString &value) {
    // Hiding first lets the new notice take its own size and place when shown again.
    if (isShow) {
        close();
        timer->stop();
        isShow = false;
    }
    statusImg->setPixmap(PictureLoader::pixmap(pictureForKind(type)));
    tipLabel->setText(value);
    isShow = true;
    show();
    timer->start(kShowMs);
}

void ToastTip::timeOutSignal() {
    timer->stop();
    close();
    isShow = false;
}

void ToastTip::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A soft shadow: rings fading out toward the edge.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < kShadowRings; ++i) {
        const int inset = kShadowRings - i;
        const QRect ring(inset, inset, width() - 2 * inset, height() - 2 * inset);
        // A window narrower or lower than twice the inset leaves no ring there; at 15 pixels wide,
        // inset 10 is skipped.
        if (ring.width() <= 0 || ring.height() <= 0) continue;
        // Inner rings are darker: i = 0 (inset 10) gives alpha 150, i = 1 gives 100, i = 4 gives
        // 50, and i = 9 (inset 1, outermost) gives 0.
        const int alpha = static_cast<int>(150 - 50 * std::sqrt(static_cast<double>(i)));
        painter.setPen(QPen(QColor(120, 120, 120, alpha), 1, Qt::SolidLine));
        painter.drawRoundedRect(ring, border_width, border_width);
    }

    // The card covers the innermost ring at inset 10, so what shows of the shadow is the rings
    // fading outward.
    const QRect card(9, 9, width() - 18, height() - 18);
    if (card.width() <= 0 || card.height() <= 0) return;
    painter.setPen(Qt::transparent);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 4, 4);
}
