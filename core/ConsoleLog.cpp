#include "ConsoleLog.h"

#include "Replies.h"
#include "Statements.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {
const QByteArray kMarkerOpener = QByteArrayLiteral("$$>");
constexpr int kMarkerTextLimit = 16;
const QLatin1String kPrompt(">>> ");
const QLatin1String kMorePrompt("... ");
const QLatin1String kTracebackStart("Traceback (most recent call last)");
// A syntax error is printed without the Traceback line, starting at the place it was found.
const QLatin1String kSyntaxErrorStart("  File \"");

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isMarkerText(const QByteArray &text) {
    if (text.isEmpty()) return false;
    if (std::all_of(text.cbegin(), text.cend(), isDigit)) return true;
    return Replies::isEndMarker(QString::fromLatin1(text));
}
} // namespace

ConsoleLog::ConsoleLog() {
    setJogDurationMs(kDefaultJogDurationMs);
}

void ConsoleLog::setJogDurationMs(int ms) {
    // The statement as the program builds it, with its three coordinates left open.
    const int sentinels[3] = {1111111, 2222222, 3333333};
    const QString sample = Statements::setPosition(sentinels[0], sentinels[1], sentinels[2], ms);
    QString pattern = QRegularExpression::escape(sample);
    for (int sentinel : sentinels)
        pattern.replace(QString::number(sentinel), QStringLiteral("-?\\d+"));
    m_jogStatement.setPattern(QRegularExpression::anchoredPattern(pattern));
    m_jogPrefix = sample.left(sample.indexOf(QString::number(sentinels[0])));
}

bool ConsoleLog::isJogStatement(QStringView statement) const {
    if (!statement.startsWith(m_jogPrefix)) return false;
    return m_jogStatement.match(statement.toString()).hasMatch();
}

QString ConsoleLog::visible(QString text) {
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        if (code == u'\t') continue;
        if (code < 0x20)
            c = QChar(char16_t(0x2400 + code));
        else if (code == 0x7F)
            c = QChar(char16_t(0x2421));
    }
    return text;
}

void ConsoleLog::addSent(const QString &statement, qint64 atMs) {
    append(Line{Kind::Sent, isJogStatement(statement), atMs, visible(statement)});
}

void ConsoleLog::addNotice(const QString &text, qint64 atMs) {
    append(Line{Kind::Notice, false, atMs, visible(text)});
}

void ConsoleLog::addReceived(const QByteArray &bytes, qint64 atMs) {
    const QByteArray buffer = m_undecided.isEmpty() ? bytes : m_undecided + bytes;
    m_undecided.clear();
    const int size = buffer.size();
    int from = 0;
    // The next line break and the next marker opener at or after from; -1 when there is none
    // (then there is none later either), below from when it must be looked for again.
    int lineBreak = -2;
    int opener = -2;
    while (from < size) {
        if (lineBreak != -1 && lineBreak < from) lineBreak = buffer.indexOf('\n', from);
        if (opener != -1 && opener < from) opener = buffer.indexOf(kMarkerOpener, from);
        if (opener >= 0 && (lineBreak < 0 || opener < lineBreak)) {
            m_partial.append(buffer.constData() + from, opener - from);
            int length = 0;
            switch (markerAt(buffer, opener, &length)) {
            case MarkerEnd::Whole:
                append(Line{Kind::Marker, false, atMs,
                            QString::fromLatin1(buffer.mid(opener, length).trimmed())});
                from = opener + length;
                break;
            case MarkerEnd::NotMarker:
                m_partial.append(buffer.at(opener));
                from = opener + 1;
                break;
            case MarkerEnd::Undecided:
                m_undecided = buffer.mid(opener);
                from = size;
                break;
            }
        } else if (lineBreak >= 0) {
            m_partial.append(buffer.constData() + from, lineBreak - from);
            breakLongLine(atMs);
            takeLine(m_partial, atMs);
            m_partial.clear();
            from = lineBreak + 1;
        } else {
            // The last bytes may be the start of a marker's opener.
            int end = size;
            if (buffer.endsWith("$$"))
                end = size - 2;
            else if (buffer.endsWith('$'))
                end = size - 1;
            end = std::max(end, from);
            m_partial.append(buffer.constData() + from, end - from);
            m_undecided = buffer.mid(end);
            from = size;
        }
        breakLongLine(atMs);
    }
}

ConsoleLog::MarkerEnd ConsoleLog::markerAt(const QByteArray &bytes, int at, int *length) const {
    const int size = bytes.size();
    const int textStart = at + kMarkerOpener.size();
    int closer = textStart;
    for (;; ++closer) {
        if (closer >= size) return MarkerEnd::Undecided;
        const char c = bytes.at(closer);
        if (c == '<') break;
        if (closer - textStart >= kMarkerTextLimit || !(isDigit(c) || (c >= 'a' && c <= 'z')))
            return MarkerEnd::NotMarker;
    }
    if (closer + 3 > size) {
        // "<" or "<$" at the end: the closer may still come.
        const QByteArray tail = bytes.mid(closer);
        return QByteArrayLiteral("<$$").startsWith(tail) ? MarkerEnd::Undecided
                                                         : MarkerEnd::NotMarker;
    }
    if (bytes.at(closer + 1) != '$' || bytes.at(closer + 2) != '$') return MarkerEnd::NotMarker;
    if (!isMarkerText(bytes.mid(textStart, closer - textStart))) return MarkerEnd::NotMarker;
    // The line break the controller prints after a marker goes with it; wait until it is there.
    int end = closer + 3;
    if (end < size && bytes.at(end) == '\r') {
        if (end + 1 >= size) return MarkerEnd::Undecided;
        if (bytes.at(end + 1) == '\n') end += 2;
    } else if (end < size && bytes.at(end) == '\n') {
        end += 1;
    } else if (end >= size) {
        return MarkerEnd::Undecided;
    }
    *length = end - at;
    return MarkerEnd::Whole;
}

void ConsoleLog::breakLongLine(qint64 atMs) {
    while (m_partial.size() > kLineBytesLimit) {
        // Not inside a character: back over its continuation bytes.
        int cut = kLineBytesLimit;
        for (int back = 0;
             back < 3 && (static_cast<unsigned char>(m_partial.at(cut)) & 0xC0) == 0x80; ++back)
            --cut;
        takeLine(m_partial.left(cut), atMs);
        m_partial.remove(0, cut);
    }
}

void ConsoleLog::takeLine(const QByteArray &bytes, qint64 atMs) {
    const bool crLf = bytes.endsWith('\r');
    Line line{Kind::Received, false, atMs,
              visible(Replies::decodeLossy(crLf ? bytes.left(bytes.size() - 1) : bytes))};
    const QString &text = line.text;

    // The prompt begins the echo of each statement typed; what follows up to the next prompt
    // is its answer.
    QStringView body(text);
    bool prompted = false;
    while (body.startsWith(kPrompt) || body.startsWith(kMorePrompt)) {
        body = body.mid(kPrompt.size());
        prompted = true;
    }
    if (m_inTraceback && !prompted) {
        line.kind = Kind::Error;
        // The exception's own line, the first not indented, ends the Traceback.
        if (!text.isEmpty() && !text.at(0).isSpace()) m_inTraceback = false;
    } else if (text.startsWith(kTracebackStart) || text.startsWith(kSyntaxErrorStart)) {
        line.kind = Kind::Error;
        m_inTraceback = true;
        m_inJogAnswer = false;
    } else {
        m_inTraceback = false;
        const bool jogEcho = isJogStatement(body);
        if (prompted || jogEcho) m_inJogAnswer = jogEcho;
        line.jog = m_inJogAnswer;
    }
    append(std::move(line));
}

void ConsoleLog::append(Line line) {
    m_lines.push_back(std::move(line));
    if (m_lines.size() > size_t(kLimit)) {
        m_lines.pop_front();
        ++m_firstNumber;
    }
}

void ConsoleLog::clear() {
    m_firstNumber = endNumber();
    m_lines.clear();
}

bool ConsoleLog::shows(const Line &line) const {
    if (m_filter.hideMarkers && line.kind == Kind::Marker) return false;
    if (m_filter.hideJogs && line.jog) return false;
    return true;
}

QString ConsoleLog::timeText(qint64 atMs) {
    // Asking the system for local time costs tens of microseconds, more than all else a line
    // costs; the offset from UTC is looked up once per quarter of an hour of times instead, as
    // offsets change only at such times. (A zone changed while the program runs shows in the
    // next quarter.)
    constexpr qint64 kQuarterMs = 15 * 60 * 1000;
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    thread_local qint64 cachedQuarter = std::numeric_limits<qint64>::min();
    thread_local qint64 cachedOffsetMs = 0;
    const qint64 quarter = atMs >= 0 ? atMs / kQuarterMs : (atMs + 1) / kQuarterMs - 1;
    if (quarter != cachedQuarter) {
        cachedQuarter = quarter;
        cachedOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(atMs).offsetFromUtc()) * 1000;
    }
    qint64 ofDay = (atMs + cachedOffsetMs) % kDayMs;
    if (ofDay < 0) ofDay += kDayMs;
    const int ms = int(ofDay);
    return QString::asprintf("%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                             ms % 1000);
}

QString ConsoleLog::sign(Kind kind) {
    switch (kind) {
    case Kind::Sent:
        return QStringLiteral("\u2192"); // →
    case Kind::Notice:
        return QStringLiteral("!");
    case Kind::Received:
    case Kind::Marker:
    case Kind::Error:
        break;
    }
    return QStringLiteral("\u2190"); // ←
}

QString ConsoleLog::shownText(const Line &line) {
    return timeText(line.atMs) + QLatin1Char(' ') + sign(line.kind) + QLatin1Char(' ') + line.text;
}

QString ConsoleLog::copyText() const {
    QString text;
    for (const Line &line : m_lines) {
        if (!shows(line)) continue;
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += shownText(line);
    }
    return text;
}
