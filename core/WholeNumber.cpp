/*
 * Reads a whole number in one pass, then parse and canBecome judge the reading differently: parse
 * wants digits within range, while canBecome accepts a partial entry.
 */
#include "WholeNumber.h"

#include <limits>

namespace WholeNumber {

namespace {

struct Reading {
    bool wellFormed = false; // blanks, an optional sign, digits, blanks
    bool hasDigits = false;
    bool outOfRange = false;
    int value = 0;
};

Reading read(QStringView text) {
    Reading r;
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == QLatin1Char('+') || text[begin] == QLatin1Char('-'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    // One past the largest magnitude an int holds; counting stops there, so no digit string,
    // however long, can overflow.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 2;
    qint64 magnitude = 0;
    // Any character other than an ASCII digit, including a blank between digits, returns the
    // reading with wellFormed false.
    for (int i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return r;
        // kLimit is 2147483649: "-2147483648" keeps magnitude 2147483648 and fits, while
        // "99999999999" stops at 2147483649 and is out of range.
        magnitude = qMin(kLimit, magnitude * 10 + (c.unicode() - '0'));
    }
    r.wellFormed = true;
    // An empty text or a sign alone is well formed without digits, so canBecome accepts it and
    // parse gives nullopt.
    r.hasDigits = end > begin;
    const qint64 value = negative ? -magnitude : magnitude;
    r.outOfRange =
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max();
    if (!r.outOfRange) r.value = int(value);
    return r;
}

} // namespace

std::optional<int> parse(QStringView text, bool *outOfRange) {
    const Reading r = read(text);
    // This is false for text that is no number, such as "abc".
    if (outOfRange) *outOfRange = r.wellFormed && r.hasDigits && r.outOfRange;
    if (!r.wellFormed || !r.hasDigits || r.outOfRange) return std::nullopt;
    return r.value;
}

bool canBecome(QStringView text) {
    const Reading r = read(text);
    return r.wellFormed && !r.outOfRange;
}

} // namespace WholeNumber
