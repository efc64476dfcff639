#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

// The controls of a play on screen, under the workspace view: play/pause (viewPlayBtn), the
// time over the whole table (viewTimeSlider) with the time and the row beside it, and the
// speed (viewSpeedBox: 1x, 2x, 5x, 10x). The bar only shows what it is told and reports what
// the user asks; whoever plays decides (ViewPlayback).
class PlaybackBar final : public QWidget {
    Q_OBJECT
public:
    // The text of a key (textKeys()) in the language shown.
    using TextLookup = std::function<QString(const char *key)>;

    explicit PlaybackBar(QWidget *parent = nullptr);

    // Asks the lookup at once for every text, and again at each retranslate().
    void setTextLookup(TextLookup lookup);
    void retranslate();
    static const std::vector<const char *> &textKeys();
    // The speeds offered, in order.
    static const std::vector<int> &speeds();

    // What there is to play: no rows disables the controls.
    void showDuration(qint64 ms, int rows);
    // Where the play is; row counted from 0. The slider stays where the user holds it.
    void showTime(qint64 ms, int row);
    void showPlaying(bool playing);
    void showSpeed(int factor);
    // While a run on the arm drives the play the user can only watch it.
    void showFollowing(bool following);

    qint64 shownTime() const { return m_ms; }
    int shownRow() const { return m_row; }

signals:
    void playPauseClicked();
    // The user moved the slider (dragging, clicking beside the handle, keys).
    void timeChosen(qint64 ms);
    void speedChosen(int factor);

private:
    void relabel();
    void sizeTimeLabel();
    QString timeText(qint64 ms, int row) const;
    QString text(const char *key) const;

    TextLookup m_lookup;
    QToolButton *m_play;
    QSlider *m_slider;
    QLabel *m_time;
    QComboBox *m_speed;

    qint64 m_ms = 0;
    int m_row = -1;
    qint64 m_duration = 0;
    int m_rows = 0;
    qint64 m_msPerStep = 1; // the slider counts in steps of this many ms: its range is an int
    bool m_playing = false;
    bool m_following = false;
};
