#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// Reading what the controller's prompt printed back. Pure functions: no port, no threads.
namespace Replies {

// Thrown where a reply's bytes are not UTF-8; the worker prints it and ends the task.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict UTF-8 decoding: invalid bytes throw DecodeError instead of becoming U+FFFD.
QString decodeUtf8(const QByteArray &bytes);

// Lenient decoding for readers that must not fail on noise: invalid bytes become U+FFFD.
// Unlike QString::fromUtf8(QByteArray) in Qt 5, a NUL byte does not end the text, so noise
// on the line cannot hide an answer that follows it.
QString decodeLossy(const QByteArray &bytes);

enum class PositionReply { Accepted, Refused, Silent };
// "True" anywhere wins over "False"; neither is a silent reply.
PositionReply parsePosition(const QString &text);

struct Position {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const Position &o) const { return x == o.x && y == o.y && z == o.z; }
};

// The result of one parse attempt: a position, or why there is none (printed by the caller).
struct PositionParse {
    std::optional<Position> position;
    QString error;
};

// After the last "ORIGIN": "(a, b, c)" with numbers that may have fractions, each rounded
// to the nearest whole number, halves to even.
PositionParse parseOrigin(const QString &text);

// After the last "()": "(a, b, c)" with whole numbers only.
PositionParse parseReadPosition(const QString &text);

// The names between the first "[" and the first "]" with apostrophes and blanks removed,
// split at commas; nullopt when either bracket is missing. "]" before "[" gives no names.
std::optional<QStringList> parseListing(const QString &text);

// The text between the first "$$>" and the first "<$$" of one read, or nullopt when either
// is missing. Empty when the "<$$" lies before the "$$>".
std::optional<QString> firstMarker(const QString &text);

// A marker that names a row: a decimal whole number (no sign, no blanks).
std::optional<int> markerRow(const QString &marker);

// The marker that says the group has ended.
bool isEndMarker(const QString &marker);

// Whether a read holds the end marker anywhere, also behind an earlier row marker.
bool holdsEndMarker(const QString &text);
// The end marker whole, as its bytes arrive on the line.
QByteArray endMarkerBytes();

// Whether the prompt reported that a statement failed: Python prints a Traceback.
bool reportsFailure(const QString &reply);

// What the prompt printed for a statement: the text between the statement's own echo (with
// its CR LF) and the prompt ">>> " that follows it at the start of a line; nullopt until that
// prompt is there. Output before the echo (an earlier answer) never counts, and the progress
// markers of a running group are left out wherever they fall, also inside the echo.
std::optional<QString> answerTo(const QString &received, const QString &statement);

// Whether the controller is back at its prompt after an interrupt: "KeyboardInterrupt", then a
// prompt at the start of a line after it. Output before it (the end of what was interrupted)
// does not count.
bool interruptAnswered(const QString &received);

// The whole number an answer prints on its one line (a size, a checksum); nullopt for
// anything else.
std::optional<qint64> printedNumber(const QString &answer);

} // namespace Replies

Q_DECLARE_METATYPE(Replies::PositionReply)
