#pragma once

#include <QStringView>
#include <optional>

// The one reading of a whole number typed by a user or printed by the controller: blanks
// around it, an optional sign, ASCII digits (leading zeros allowed), within the range of int.
namespace WholeNumber {

// The number, or nullopt; *outOfRange tells a number too large for an int from a text that
// is no number at all.
std::optional<int> parse(QStringView text, bool *outOfRange = nullptr);

// True for a whole number and for what is typed on the way to one: nothing yet, blanks, a sign
// alone. What could never become one (a letter, a blank between digits, a number past the
// range of int) is false.
bool canBecome(QStringView text);

} // namespace WholeNumber
