/*
 * Pulls answers out of the text that a Python prompt echoes back over the line. decodeUtf8 throws
 * DecodeError naming the faulty byte, while decodeLossy never fails. answerTo and
 * interruptAnswered strip the "$$>...<$$" progress markers, then look for a statement's echo or an
 * interrupt followed by a prompt. The position parsers put the reason for a failure in
 * PositionParse::error, and the other parsers return nullopt. Nothing here keeps state between
 * calls.
 */
#include "Replies.h"

#include "Utf8.h"
#include "WholeNumber.h"

#include <QLatin1String>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace Replies {

namespace {

// Progress markers of a running group: "$$>" + row or "end" + "<$$".
const QLatin1String kMarkerOpener("$$>");
const QLatin1String kMarkerCloser("<$$");
const QLatin1String kEndMarker("end");
// Longer marker texts are not markers (a row number has at most a few digits).
constexpr int kMarkerTextLimit = 16;
const QLatin1String kPrompt(">>> ");
const QLatin1String kPromptLine("\n>>> "); // the prompt after a line of output
const QLatin1String kLineBreak("\r\n");

// The replies are short; a message quotes at most this much of an offending field.
constexpr int kQuoteLimit = 40;

// A 45-character field shows as its first 40 characters, then "...", all in double quotes.
QString quoted(QStringView field) {
    QString shown = field.left(kQuoteLimit).toString();
    if (field.size() > kQuoteLimit) shown += QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString byteText(unsigned char b) {
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

enum class FieldKind { Whole, Decimal };

// A decimal number with optional fraction and exponent ("-163.5", ".5", "2.", "1e3"), rounded
// to the nearest whole number with halves to the even neighbour. The rounding works on the
// decimal digits themselves, so no binary fraction and no huge input can change or overflow it.
std::optional<int> roundedDecimal(QStringView s, bool *outOfRange) {
    *outOfRange = false;
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // An exponent only moves point, so "1.5e2" becomes digits "15" with point 3, which reads as
    // 150.
    QString digits;   // every mantissa digit, the point removed
    qint64 point = 0; // how many of the digits stand before the point
    int mantissaDigits = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i, ++mantissaDigits, ++point)
        digits += s[i];
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i, ++mantissaDigits)
            digits += s[i];
    }
    // A sign or point with no digit at all, as in "-", "." or "e5", is not a number.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            negativeExponent = s[i] == QLatin1Char('-');
            ++i;
        }
        // An exponent needs at least one digit: "1e" and "1e+" are refused.
        if (i == s.size() || !isAsciiDigit(s[i])) return std::nullopt;
        // Saturate: beyond a billion the number is zero or out of range either way.
        constexpr qint64 kExponentCap = 1000000000;
        qint64 exponent = 0;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i)
            exponent = qMin(kExponentCap, exponent * 10 + (s[i].unicode() - '0'));
        point += negativeExponent ? -exponent : exponent;
    }
    // Anything left over, such as a blank or a second point, makes the field invalid; the caller
    // trims blanks at the ends beforehand.
    if (i != s.size()) return std::nullopt;

    int first = 0;
    // Leading zeros are dropped and point moves with them: "0.05" has digits "005" and point 1,
    // which becomes significant "5" with point -1.
    while (first < digits.size() && digits[first] == QLatin1Char('0')) {
        ++first;
        --point;
    }
    if (first == digits.size()) return 0;
    const QStringView significant = QStringView(digits).mid(first);
    // The first significant digit is non-zero here, so up to 10 digits before the point fit in
    // qint64 and are range-checked after rounding.
    if (point > 10) { // at least 10^10
        *outOfRange = true;
        return std::nullopt;
    }

    qint64 whole = 0;
    for (qint64 k = 0; k < point; ++k)
        whole = whole * 10 + (k < significant.size() ? significant[k].unicode() - '0' : 0);
    // The dropped part: the digit right after the point and whether anything non-zero follows.
    const qint64 next = qMax<qint64>(point, 0);
    const bool belowPoint = point < 0; // a zero digit stands right after the point
    // firstDropped is the digit at position point; with point negative that digit is a leading
    // zero of the fraction, so it is 0.
    const int firstDropped =
        !belowPoint && next < significant.size() ? significant[next].unicode() - '0' : 0;
    bool restNonZero = false;
    // With point negative every significant digit lies in the dropped part, so the scan starts at
    // 0.
    for (qint64 k = belowPoint ? 0 : next + 1; k < significant.size() && !restNonZero; ++k)
        restNonZero = significant[k] != QLatin1Char('0');
    // For "-163.5", whole is 163 and firstDropped is 5 with nothing after it; 163 is odd, so it
    // becomes 164, made -164 below. "162.5" stays 162, while "162.51" becomes 163.
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || whole % 2 == 1))) ++whole;

    if (negative) whole = -whole;
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        *outOfRange = true;
        return std::nullopt;
    }
    return int(whole);
}

// Finds "(a, b, c)" after the last anchor and converts the three fields.
PositionParse parseTuple(const QString &text, const QString &anchor, FieldKind kind) {
    PositionParse result;
    const int at = text.lastIndexOf(anchor);
    if (at < 0) {
        result.error = QStringLiteral("no \"%1\" in the reply").arg(anchor);
        return result;
    }
    // The search starts after the anchor, so the anchor "()" does not supply its own parenthesis:
    // "pos()" then "(1, 2, 3)" yields 1, 2 and 3.
    const int open = text.indexOf(QLatin1Char('('), at + anchor.size());
    if (open < 0) {
        result.error = QStringLiteral("no \"(\" after \"%1\"").arg(anchor);
        return result;
    }
    const int close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0) {
        result.error = QStringLiteral("no \")\" after \"(\"");
        return result;
    }
    const QVector<QStringRef> fields =
        text.midRef(open + 1, close - open - 1).split(QLatin1Char(','));
    // The first ")" ends the tuple, and the fields are split at commas, so "(1, 2)" and "(1, 2, 3,
    // 4)" fail this count.
    if (fields.size() != 3) {
        result.error = QStringLiteral("three numbers expected, found %1 fields").arg(fields.size());
        return result;
    }
    int values[3] = {0, 0, 0};
    for (int f = 0; f < 3; ++f) {
        // Blanks around each field are trimmed before either conversion.
        const QStringRef field = fields[f].trimmed();
        bool outOfRange = false;
        const std::optional<int> value =
            kind == FieldKind::Whole
                ? WholeNumber::parse(QStringView(field.unicode(), field.size()), &outOfRange)
                : roundedDecimal(QStringView(field.unicode(), field.size()), &outOfRange);
        if (!value) {
            const QString shown = quoted(QStringView(field.unicode(), field.size()));
            if (outOfRange)
                result.error = QStringLiteral("field %1 %2 is out of range").arg(f + 1).arg(shown);
            else if (kind == FieldKind::Whole)
                result.error =
                    QStringLiteral("field %1 %2 is not a whole number").arg(f + 1).arg(shown);
            else
                result.error = QStringLiteral("field %1 %2 is not a number").arg(f + 1).arg(shown);
            return result;
        }
        values[f] = *value;
    }
    result.position = Position{values[0], values[1], values[2]};
    return result;
}

// The text with every complete progress marker taken out, together with the line break that
// ends it.
QString withoutMarkers(QString text) {
    int from = 0;
    for (;;) {
        const int open = text.indexOf(kMarkerOpener, from);
        if (open < 0) return text;
        const int start = open + kMarkerOpener.size();
        const int close = text.indexOf(kMarkerCloser, start);
        if (close < 0) return text; // not complete yet
        const QStringRef marker = text.midRef(start, close - start);
        // A marker longer than kMarkerTextLimit or spanning a line break is left as ordinary text.
        // The search resumes just past its opener, so a later real marker can still be removed.
        if (marker.size() > kMarkerTextLimit || marker.contains(QLatin1Char('\r')) ||
            marker.contains(QLatin1Char('\n'))) {
            from = start;
            continue;
        }
        int end = close + kMarkerCloser.size();
        // The CR LF ending a marker goes with it: "ab$$>12<$$" then CR LF then "cd" becomes
        // "abcd".
        if (text.midRef(end, kLineBreak.size()) == kLineBreak) end += kLineBreak.size();
        text.remove(open, end - open);
        from = open;
    }
}

} // namespace

QString decodeLossy(const QByteArray &bytes) {
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString decodeUtf8(const QByteArray &bytes) {
    Utf8::Fault fault;
    if (std::optional<QString> text = Utf8::decode(bytes, &fault)) return *text;
    // A sequence cut off at the end of the bytes reports where it began (fault.start); any other
    // fault names the offending byte and its own position (fault.at).
    if (fault.kind == Utf8::Fault::Kind::CutOff)
        throw DecodeError(QStringLiteral("invalid UTF-8: the character at position %1 is cut off")
                              .arg(fault.start)
                              .toStdString());
    const QString role = fault.kind == Utf8::Fault::Kind::CannotStart ? QStringLiteral("start")
                                                                      : QStringLiteral("continue");
    throw DecodeError(QStringLiteral("invalid UTF-8: byte %1 at position %2 cannot %3 a character")
                          .arg(byteText(fault.byte))
                          .arg(fault.at)
                          .arg(role)
                          .toStdString());
}

PositionReply parsePosition(const QString &text) {
    if (text.contains(QLatin1String("True"))) return PositionReply::Accepted;
    if (text.contains(QLatin1String("False"))) return PositionReply::Refused;
    return PositionReply::Silent;
}

PositionParse parseOrigin(const QString &text) {
    return parseTuple(text, QStringLiteral("ORIGIN"), FieldKind::Decimal);
}

PositionParse parseReadPosition(const QString &text) {
    return parseTuple(text, QStringLiteral("()"), FieldKind::Whole);
}

std::optional<QStringList> parseListing(const QString &text) {
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0) return std::nullopt;
    if (close < open) return QStringList();
    QString inner = text.mid(open + 1, close - open - 1);
    // "['a.py', 'b.py']" becomes "a.py,b.py" and then the names a.py and b.py; blanks inside names
    // are removed too.
    inner.remove(QLatin1Char('\''));
    inner.remove(QLatin1Char(' '));
    // Empty parts ("[]", "a,,b") name no file, so they are left out.
    return inner.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

std::optional<QString> firstMarker(const QString &text) {
    const int open = text.indexOf(kMarkerOpener);
    if (open < 0) return std::nullopt;
    const int close = text.indexOf(kMarkerCloser);
    if (close < 0) return std::nullopt;
    const int start = open + kMarkerOpener.size();
    if (close < start) return QString();
    return text.mid(start, close - start);
}

std::optional<int> markerRow(const QString &marker) {
    // The digit check refuses signs and blanks before WholeNumber::parse sees the text.
    if (!std::all_of(marker.cbegin(), marker.cend(), isAsciiDigit)) return std::nullopt;
    return WholeNumber::parse(marker);
}

bool isEndMarker(const QString &marker) {
    return marker == kEndMarker;
}

bool holdsEndMarker(const QString &text) {
    return text.contains(QString(kMarkerOpener) + kEndMarker + kMarkerCloser);
}

QByteArray endMarkerBytes() {
    return (QString(kMarkerOpener) + kEndMarker + kMarkerCloser).toLatin1();
}

bool reportsFailure(const QString &reply) {
    return reply.contains(QLatin1String("Traceback"));
}

std::optional<QString> answerTo(const QString &received, const QString &statement) {
    const QString text = withoutMarkers(received);
    const QString echo = withoutMarkers(statement) + kLineBreak;
    // A prompt after a later copy of the echo would also follow the first one.
    const int at = text.indexOf(echo);
    if (at < 0) return std::nullopt;
    const int start = at + echo.size();
    int prompt = start;
    // An answer that prints nothing has the prompt directly after the echo. Otherwise the prompt
    // must start a line: "\n>>> " is found and stepped past its line feed, so the answer keeps its
    // CR LF. For the statement x, the text x CR LF 5 CR LF ">>> " gives 5 CR LF.
    if (!text.midRef(start).startsWith(kPrompt)) {
        prompt = text.indexOf(kPromptLine, start);
        if (prompt < 0) return std::nullopt;
        ++prompt;
    }
    return text.mid(start, prompt - start);
}

bool interruptAnswered(const QString &received) {
    const QString text = withoutMarkers(received);
    const int at = text.lastIndexOf(QLatin1String("KeyboardInterrupt"));
    return at >= 0 && text.indexOf(kPromptLine, at) >= 0;
}

std::optional<qint64> printedNumber(const QString &answer) {
    // One trailing CR LF is dropped, and at most 19 characters remain, enough for any signed
    // 64-bit value; toLongLong still rejects larger 19-digit ones such as 9999999999999999999.
    const QString line = answer.endsWith(kLineBreak) ? answer.chopped(kLineBreak.size()) : answer;
    if (line.isEmpty() || line.size() > 19) return std::nullopt;
    const bool negative = line.startsWith(QLatin1Char('-'));
    const QStringRef digits = line.midRef(negative ? 1 : 0);
    // Only an optional leading minus and digits pass: "+5", " 5" and "-" give nullopt.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), isAsciiDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 value = line.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace Replies
