#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Strict UTF-8, the one decoder for everything the program must not read wrongly: the
// controller's replies and the language files.
namespace Utf8 {

// Where and why decoding stopped.
struct Fault {
    enum class Kind {
        CannotStart,    // the byte at `at` begins no character (a stray or continuation byte)
        CannotContinue, // the byte at `at` breaks the character that begins at `start`
        CutOff,         // the bytes end inside the character that begins at `start`
    };
    Kind kind = Kind::CannotStart;
    int start = 0;          // first byte of the broken character
    int at = 0;             // the offending byte; for CutOff, the first byte of the character
    unsigned char byte = 0; // the offending byte's value (the first byte for CutOff)
};

// The text, or nullopt with the fault. Overlong forms, surrogates, code points past U+10FFFF
// and a character cut off at the end are faults; NUL, a byte-order mark and noncharacters are
// text like any other.
std::optional<QString> decode(const QByteArray &bytes, Fault *fault = nullptr);

} // namespace Utf8
