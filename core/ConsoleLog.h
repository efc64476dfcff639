#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <deque>

// The console's lines: the statements sent and the lines received, as the line carried them,
// each with its kind and its time, the newest kLimit kept. Received bytes come in chunks as the
// line delivers them; a line is taken whole once its line break is there, so a line cut across
// chunks stays one line. The progress markers a running group prints are taken out of the text
// wherever they fall (also inside an echo) and become lines of their own. Bytes that are not
// UTF-8 and control characters are shown, never dropped: as U+FFFD and as their pictures
// (U+2400 on). Appending costs a little per line, whatever the log holds.
class ConsoleLog final {
public:
    static constexpr int kLimit = 10000;
    // A received line past this many bytes is broken there: noise without line breaks must not
    // grow one line without end.
    static constexpr int kLineBytesLimit = 16 * 1024;
    // The duration of the move a jog step sends (Arm::kJogDurationMs, given by whoever wires
    // the console to the arm): it tells a jog step from a move to a row.
    static constexpr int kDefaultJogDurationMs = 50;

    enum class Kind {
        Sent,     // a statement typed at the prompt
        Received, // a line the prompt printed: an echo, an answer, the prompt itself
        Marker,   // a progress marker of a running group, "$$>" row or end "<$$"
        Error,    // a Traceback the prompt printed, from its first line to the exception's
        Notice,   // the program's own word: a statement refused, an answer that did not come
    };

    struct Line {
        Kind kind = Kind::Received;
        bool jog = false; // a jog step's statement, or its echo and answer
        qint64 atMs = 0;  // sent, or received whole; milliseconds since the epoch
        QString text;
    };

    struct Filter {
        bool hideMarkers = false;
        bool hideJogs = false;
    };

    ConsoleLog();

    void addSent(const QString &statement, qint64 atMs);
    // A chunk as the line delivered it; only its whole lines (and markers) become lines now.
    void addReceived(const QByteArray &bytes, qint64 atMs);
    void addNotice(const QString &text, qint64 atMs);
    // Forgets every line; a received line not yet whole stays, so it is not cut in two.
    void clear();

    // Lines are numbered in the order added, from 0, over the log's whole life: numbers stay
    // with their lines while older ones drop out or are cleared away.
    qint64 firstNumber() const { return m_firstNumber; }
    qint64 endNumber() const { return m_firstNumber + qint64(m_lines.size()); }
    const Line &line(qint64 number) const { return m_lines[size_t(number - m_firstNumber)]; }
    int size() const { return int(m_lines.size()); }

    void setFilter(Filter filter) { m_filter = filter; }
    Filter filter() const { return m_filter; }
    bool shows(const Line &line) const;

    void setJogDurationMs(int ms);

    // A line as the console shows it: "12:34:56.789 → text" (the sign says the kind's way).
    static QString timeText(qint64 atMs);
    static QString sign(Kind kind);
    static QString shownText(const Line &line);
    // The lines shown under the filter, one a line, with their times.
    QString copyText() const;

    // Text with control characters as their pictures, so that none is invisible or breaks a line.
    static QString visible(QString text);

private:
    enum class MarkerEnd { Whole, NotMarker, Undecided };
    MarkerEnd markerAt(const QByteArray &bytes, int at, int *length) const;
    void takeLine(const QByteArray &bytes, qint64 atMs);
    void breakLongLine(qint64 atMs);
    void append(Line line);
    bool isJogStatement(QStringView statement) const;

    std::deque<Line> m_lines;
    qint64 m_firstNumber = 0;
    Filter m_filter;

    QByteArray m_partial;   // the received line so far, markers taken out
    QByteArray m_undecided; // received bytes that may yet become a marker
    bool m_inTraceback = false;
    bool m_inJogAnswer = false;

    QString m_jogPrefix; // what every jog statement starts with, to rule most lines out cheaply
    QRegularExpression m_jogStatement;
};
