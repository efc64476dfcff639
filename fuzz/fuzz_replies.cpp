// Feeds arbitrary bytes through everything that reads the controller's replies. Besides the
// sanitizers it checks the promises the callers rely on.
#include "Replies.h"
#include "WholeNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

void checkParse(const Replies::PositionParse &parse) {
    check(parse.position.has_value() == parse.error.isEmpty(),
          "a parse gives either a position or an error");
}

// For short plain decimals a double holds the value closely enough that the C library's
// rounding (to nearest, halves to even) must agree with ours.
void compareWithDouble(const QString &field) {
    const QString trimmed = field.trimmed();
    int digits = 0;
    for (const QChar c : trimmed) {
        if (c.isDigit())
            ++digits;
        else if (c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('.'))
            return; // exponents can reach far past what a double keeps exactly
    }
    if (digits > 15) return;
    const Replies::PositionParse parse =
        Replies::parseOrigin(QStringLiteral("ORIGIN(") + field + QStringLiteral(",0,0)"));
    if (!parse.position) return;
    const QByteArray latin = trimmed.toLatin1();
    char *end = nullptr;
    const double value = std::strtod(latin.constData(), &end);
    check(end == latin.constData() + latin.size(), "strtod reads what we read");
    check(std::nearbyint(value) == double(parse.position->x), "halves go to the even neighbour");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QString text;
    try {
        text = Replies::decodeUtf8(bytes);
        check(text.toUtf8() == bytes, "valid UTF-8 decodes without loss");
    } catch (const Replies::DecodeError &) {
        text = QString::fromLatin1(bytes);
    }

    Replies::parsePosition(text);
    checkParse(Replies::parseOrigin(text));
    checkParse(Replies::parseReadPosition(text));
    compareWithDouble(text);

    if (const std::optional<QStringList> names = Replies::parseListing(text)) {
        for (const QString &name : *names)
            check(!name.isEmpty() && !name.contains(QLatin1Char('\'')) &&
                      !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char(',')),
                  "listed names are clean and not empty");
    }
    if (const std::optional<QString> marker = Replies::firstMarker(text)) {
        check(marker->size() <= text.size(), "a marker lies inside the text");
        if (const std::optional<int> row = Replies::markerRow(*marker))
            check(*row >= 0 && QString::number(*row).size() <= marker->size(),
                  "a row is a plain decimal");
        if (Replies::isEndMarker(*marker))
            check(Replies::holdsEndMarker(text), "a first marker that ends is seen in the read");
    }
    Replies::markerRow(text);

    // The first line stands for a statement, the rest for what came back for it.
    if (const int cut = text.indexOf(QLatin1Char('\n')); cut >= 0) {
        const QString statement = text.left(cut);
        const QString received = text.mid(cut + 1);
        if (const std::optional<QString> answer = Replies::answerTo(received, statement)) {
            check(answer->size() <= received.size(), "an answer lies inside what was received");
            // The reader looks again as more arrives: a complete answer stays complete.
            check(Replies::answerTo(received + text, statement).has_value(),
                  "more text keeps an answer complete");
        }
    }
    if (const std::optional<qint64> number = Replies::printedNumber(text))
        check(Replies::printedNumber(QString::number(*number)) == number,
              "a printed number reads back as itself");

    bool outOfRange = false;
    if (const std::optional<int> number = WholeNumber::parse(text, &outOfRange)) {
        check(!outOfRange, "a number read is in range");
        check(WholeNumber::canBecome(text), "a whole number can be typed");
        check(WholeNumber::parse(QString::number(*number)) == number,
              "a number reads back as itself");
    } else if (outOfRange) {
        check(!WholeNumber::canBecome(text), "typing stops at the range of int");
    }
    return 0;
}
