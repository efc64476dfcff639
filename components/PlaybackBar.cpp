/*
 * Lays out a play/pause button, a time slider, a label with the time and row, and a speed box, and
 * keeps them in step with what the player reports. The show methods only change the display, with
 * the slider's signals blocked so nothing is echoed back. User actions leave through
 * playPauseClicked, timeChosen and speedChosen. The stored time, row, duration, row count, playing
 * and following flags feed relabel and timeText, which fetch every text through the lookup again.
 * The slider counts in steps of m_msPerStep ms so that durations past INT_MAX ms fit its int
 * range.
 */
#include "PlaybackBar.h"

#include "LanguageTool.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {
constexpr int kButtonSize = 28;
constexpr int kIconSize = 14;
constexpr qint64 kKeyStepMs = 100;   // an arrow key moves the time this far
constexpr qint64 kPageStepMs = 1000; // Page Up/Down this far

const QColor kOrange(249, 144, 0);
const QColor kDisabled(190, 190, 190);

// The play and pause signs in the window's orange, grey when nothing can be played; drawn at
// twice their size for sharpness.
QIcon signIcon(bool pause) {
    // Two pixmaps per icon, Normal in orange and Disabled in grey, so a disabled button greys its
    // sign by itself.
    QIcon icon;
    for (const auto &[colour, mode] :
         {std::pair{kOrange, QIcon::Normal}, std::pair{kDisabled, QIcon::Disabled}}) {
        // 28×28 pixels marked with ratio 2 paint as 14×14, the button's icon size.
        QPixmap pixmap(2 * kIconSize, 2 * kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        if (pause) {
            // Two bars 6 wide, from x 6 to 12 and 16 to 22, centred on the middle at 14.
            painter.drawRoundedRect(QRectF(6, 4, 6, 20), 1.5, 1.5);
            painter.drawRoundedRect(QRectF(16, 4, 6, 20), 1.5, 1.5);
        } else {
            // Outlining the triangle with a round-joined pen rounds its corners.
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF sign[3] = {{8, 4}, {24, 14}, {8, 24}};
            painter.drawPolygon(sign, 3);
        }
        painter.end();
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

QString seconds(qint64 ms) {
    // One decimal place: 1234 ms shows as 1.2.
    return QString::number(double(ms) / 1000.0, 'f', 1);
}
} // namespace

PlaybackBar::PlaybackBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("playbackBar"));
    // The window's look: white controls edged in grey, the orange for what goes on, the
    // window's slider.
    setStyleSheet(QStringLiteral(
        "QToolButton{background:white;border:1px solid rgb(208,208,208);border-radius:14px;}"
        "QToolButton:hover{background:rgb(236,236,236);}"
        "QToolButton:disabled{background:rgb(245,245,245);}"
        "QLabel{font-family:\"Microsoft YaHei\";font-size:12px;color:#666666;}"
        "QComboBox{font-family:\"Microsoft YaHei\";font-size:12px;}"
        "QSlider::groove:horizontal{border:0px;}"
        "QSlider::sub-page:horizontal{background:rgb(244,160,25);margin:8px 0px;"
        "border-radius:2px;}"
        "QSlider::add-page:horizontal{background:rgb(155,155,155);border-radius:2px;"
        "margin:8px 0px;}"
        "QSlider::handle:horizontal{background:white;border:1px solid rgb(155,155,155);"
        "width:14px;height:10px;border-radius:7px;margin:2px 0px;}"
        "QSlider::handle:horizontal:hover{background:rgb(200,200,200);}"
        "QSlider::sub-page:horizontal:disabled{background:#bbb;}"
        "QSlider::add-page:horizontal:disabled{background:#eee;}"
        "QSlider::handle:horizontal:disabled{background:#eee;border:1px solid #aaa;}"));

    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("viewPlayBtn"));
    m_play->setFixedSize(kButtonSize, kButtonSize);
    m_play->setIconSize(QSize(kIconSize, kIconSize));
    m_play->setCursor(Qt::PointingHandCursor);
    m_play->setIcon(signIcon(false));
    connect(m_play, &QToolButton::clicked, this, &PlaybackBar::playPauseClicked);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("viewTimeSlider"));
    m_slider->setCursor(Qt::PointingHandCursor);
    m_slider->setMinimumWidth(60);
    // Only user moves reach this, since showDuration and showTime move the slider under a
    // QSignalBlocker. With 5,000,000,000 ms, m_msPerStep is 3 and the maximum is 1,666,666,666,
    // which times 3 is 4,999,999,998; the end still reports 5,000,000,000.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The last step is the end, even where the steps do not divide the time evenly.
        emit timeChosen(value >= m_slider->maximum() ? m_duration : qint64(value) * m_msPerStep);
    });

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("viewTimeLabel"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("viewSpeedBox"));
    m_speed->setCursor(Qt::PointingHandCursor);
    for (int factor : speeds())
        m_speed->addItem(QString::number(factor) + QChar(0x00D7), factor); // "2×"
    // activated fires only on a user's choice, not on showSpeed's setCurrentIndex, so the player's
    // own speed is not sent back; the item data holds the factor.
    connect(m_speed, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { emit speedChosen(m_speed->itemData(index).toInt()); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_play);
    row->addWidget(m_slider, 1);
    row->addWidget(m_time);
    row->addWidget(m_speed);

    // Until setTextLookup is called, texts come from the English table.
    m_lookup = [](const char *key) {
        return LanguageTool::getTranslateStr(QStringLiteral("en"), QString::fromLatin1(key));
    };
    // Starts with nothing to play: controls disabled and the no-rows text shown.
    showDuration(0, 0);
    retranslate();
}

const std::vector<const char *> &PlaybackBar::textKeys() {
    static const std::vector<const char *> keys = {
        "view_play",    "view_play_name", "view_pause",       "view_seconds", "view_play_row",
        "view_no_rows", "view_slider",    "view_slider_name", "view_speed",   "view_following"};
    return keys;
}

const std::vector<int> &PlaybackBar::speeds() {
    static const std::vector<int> factors = {1, 2, 5, 10};
    return factors;
}

void PlaybackBar::setTextLookup(TextLookup lookup) {
    m_lookup = std::move(lookup);
    retranslate();
}

void PlaybackBar::retranslate() {
    relabel();
    sizeTimeLabel();
}

QString PlaybackBar::text(const char *key) const {
    // Without a lookup every text is empty.
    return m_lookup ? m_lookup(key) : QString();
}

void PlaybackBar::relabel() {
    // While following, its text replaces the play and slider tooltips; if that text is empty the
    // normal ones stay.
    const QString following = m_following ? text("view_following") : QString();
    const QString play = m_playing ? text("view_pause") : text("view_play");
    m_play->setToolTip(following.isEmpty() ? play : following);
    // The accessible name keeps the play or pause meaning even while following.
    m_play->setAccessibleName(m_playing ? text("view_pause") : text("view_play_name"));
    m_slider->setToolTip(following.isEmpty() ? text("view_slider") : following);
    m_slider->setAccessibleName(text("view_slider_name"));
    m_speed->setToolTip(text("view_speed"));
    m_speed->setAccessibleName(text("view_speed"));
    m_time->setText(timeText(m_ms, m_row));
    m_time->setAccessibleName(m_time->text());
}

QString PlaybackBar::timeText(qint64 ms, int row) const {
    // With no rows only the no-rows text shows; otherwise a row below 0 (m_row starts at -1) shows
    // as row 1.
    if (m_rows == 0) return text("view_no_rows");
    const QString time = LanguageTool::fill(
        text("view_seconds"), seconds(ms) + QStringLiteral(" / ") + seconds(m_duration));
    const QString played =
        LanguageTool::fill(text("view_play_row"), QString::number(std::max(row, 0) + 1));
    return time + QStringLiteral(" · ") + played;
}

void PlaybackBar::sizeTimeLabel() {
    // As wide as its widest text for this table, so the slider does not shift while playing;
    // measured in the font its style sheet gives it.
    m_time->ensurePolished();
    const QFontMetrics metrics(m_time->font());
    // The widest label is the one at the full duration and the last row, which have the most
    // digits. With no rows, m_rows - 1 is -1, but timeText then returns the no-rows text anyway.
    const int widest = std::max(metrics.horizontalAdvance(timeText(m_duration, m_rows - 1)),
                                metrics.horizontalAdvance(text("view_no_rows")));
    m_time->setMinimumWidth(widest + 4);
}

void PlaybackBar::showDuration(qint64 ms, int rows) {
    // Negative inputs count as nothing to play.
    m_duration = std::max<qint64>(ms, 0);
    m_rows = std::max(rows, 0);
    // Ceiling division, so duration / step fits in an int: up to INT_MAX ms a step is 1 ms, and
    // 5,000,000,000 ms gives 3.
    m_msPerStep = std::max<qint64>(1, (m_duration + INT_MAX - 1) / INT_MAX);
    {
        // Blocked so the range change, which can clamp the slider's value, does not emit
        // timeChosen.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, int(m_duration / m_msPerStep));
        // Keys keep moving about 100 and 1000 ms whatever the step, never less than one step: at 3
        // ms a step that is 33 and 333 steps.
        m_slider->setSingleStep(int(std::max<qint64>(1, kKeyStepMs / m_msPerStep)));
        m_slider->setPageStep(int(std::max<qint64>(1, kPageStepMs / m_msPerStep)));
    }
    // Play and slider need rows and no run being followed; showFollowing applies the same rule.
    const bool playable = m_rows > 0 && !m_following;
    m_play->setEnabled(playable);
    m_slider->setEnabled(playable);
    // The shown time and row are clamped into the new table; with no rows the row becomes -1.
    m_ms = std::min(m_ms, m_duration);
    showTime(m_ms, std::min(m_row, m_rows - 1));
    sizeTimeLabel();
}

void PlaybackBar::showTime(qint64 ms, int row) {
    m_ms = ms;
    m_row = row;
    // While the user holds the handle it is left alone, so playback does not fight the drag; the
    // label still follows.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(ms / m_msPerStep));
    }
    m_time->setText(timeText(ms, row));
    m_time->setAccessibleName(m_time->text());
}

void PlaybackBar::showPlaying(bool playing) {
    // An unchanged state returns early, so repeated calls do not redraw the icons.
    if (playing == m_playing) return;
    m_playing = playing;
    m_play->setIcon(signIcon(playing));
    relabel();
}

void PlaybackBar::showSpeed(int factor) {
    // A factor not in speeds() leaves the box as it is; setCurrentIndex does not emit activated,
    // so nothing goes back out.
    const int index = m_speed->findData(factor);
    if (index >= 0) m_speed->setCurrentIndex(index);
}

void PlaybackBar::showFollowing(bool following) {
    if (following == m_following) return;
    m_following = following;
    const bool playable = m_rows > 0 && !m_following;
    m_play->setEnabled(playable);
    m_slider->setEnabled(playable);
    // The speed box is locked while following even when there are rows; relabel then swaps the
    // tooltips.
    m_speed->setEnabled(!m_following);
    relabel();
}
