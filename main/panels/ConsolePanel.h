#pragma once

#include "ConsoleHistory.h"
#include "ConsoleLog.h"

#include <QDateTime>
#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The console at the arm's prompt: the log of what was sent and received (consoleLog), each
// kind in its colour, with filters for markers and jogs, Copy and Clear, and a line
// (consoleInput) for a statement of the user's own, with a history on Up and Down. The panel
// knows nothing of the arm: it shows the traffic and notices it is given and reports the
// statements typed (statementEntered), unchanged. Lines reach the screen in batches on a short
// timer, a slice at a time, so a flood never holds up the window; while the panel is hidden
// they are only kept.
class ConsolePanel final : public QWidget {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const char *key)>;

    // Lines given within this time go to the screen together.
    static constexpr int kBatchMs = 40;
    // The longest a batch may keep the event loop; the rest follows on the next turn.
    static constexpr int kSliceMs = 5;

    explicit ConsolePanel(QWidget *parent = nullptr);

    // Asks the lookup at once for every text, and again at each retranslate().
    void setTextLookup(TextLookup lookup);
    void retranslate();
    static const std::vector<const char *> &textKeys();

    // The colour each kind of line is shown in.
    static QColor colour(ConsoleLog::Kind kind);

    // The duration of a jog step's move (Arm::kJogDurationMs), so that "hide jogs" knows them.
    void setJogDurationMs(int ms);
    const ConsoleLog &log() const { return m_log; }
    // The statement line takes the focus, to be typed at.
    void focusInput();

public slots:
    // Times in milliseconds since the epoch (QDateTime::currentMSecsSinceEpoch(), which costs
    // far less than a local QDateTime).
    void addSent(const QString &statement, qint64 atMs);
    void addReceived(const QByteArray &bytes, qint64 atMs);
    // The program's own word, such as a statement refused.
    void showNotice(const QString &text, qint64 atMs = QDateTime::currentMSecsSinceEpoch());
    void clear();
    // The lines shown, with their times, to the clipboard.
    void copy();

signals:
    // The user pressed Enter on a statement: exactly what was typed, never empty.
    void statementEntered(const QString &statement);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStyles();
    void linesAdded();
    void showNewLines();
    void dropLinesGone();
    void refilter();
    void enter();
    void recall(const std::optional<QString> &statement);
    QString text(const char *key) const;

    TextLookup m_lookup;
    ConsoleLog m_log;
    ConsoleHistory m_history;

    QLabel *m_heading;
    QCheckBox *m_hideMarkers;
    QCheckBox *m_hideJogs;
    QPushButton *m_copy;
    QPushButton *m_clear;
    QPlainTextEdit *m_view;
    QLabel *m_prompt;
    QLineEdit *m_input;

    QTimer m_batch;
    qint64 m_next = 0;             // the log's number of the next line to consider showing
    std::deque<qint64> m_onScreen; // the log's number of each block the view holds, in order
    QTextCharFormat m_timeFormat;
    std::array<QTextCharFormat, 5> m_formats; // by ConsoleLog::Kind
};
