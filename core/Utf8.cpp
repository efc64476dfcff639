#include "Utf8.h"

// Written by hand rather than on QTextCodec. Qt's decoder refuses the same bytes (the language
// fuzz target holds the two to that), but its ConverterState only counts invalid sequences and
// holds back a cut-off tail; it never says where the fault lies, and both readers print the
// offending byte and its place. Qt's is faster, which does not matter for replies of a few
// hundred bytes and language files of a few kilobytes.
namespace Utf8 {

namespace {

// Length of a character from its first byte, and the range its second byte must fall in,
// which rules out overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

std::optional<Lead> leadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return Lead{2, 0x80, 0xBF};
    if (b == 0xE0) return Lead{3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return Lead{3, 0x80, 0xBF};
    if (b == 0xED) return Lead{3, 0x80, 0x9F};
    if (b == 0xF0) return Lead{4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return Lead{4, 0x80, 0xBF};
    if (b == 0xF4) return Lead{4, 0x80, 0x8F};
    return std::nullopt;
}

std::nullopt_t fail(Fault *fault, Fault::Kind kind, int start, int at, unsigned char byte) {
    if (fault) *fault = Fault{kind, start, at, byte};
    return std::nullopt;
}

} // namespace

std::optional<QString> decode(const QByteArray &bytes, Fault *fault) {
    QString text;
    text.reserve(bytes.size());
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text += QChar(b);
            ++i;
            continue;
        }
        const std::optional<Lead> lead = leadOf(b);
        if (!lead) return fail(fault, Fault::Kind::CannotStart, i, i, b);
        char32_t code = b & (lead->length == 2 ? 0x1F : lead->length == 3 ? 0x0F : 0x07);
        for (int k = 1; k < lead->length; ++k) {
            if (i + k >= size) return fail(fault, Fault::Kind::CutOff, i, i, b);
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char low = k == 1 ? lead->secondLow : 0x80;
            const unsigned char high = k == 1 ? lead->secondHigh : 0xBF;
            if (c < low || c > high) return fail(fault, Fault::Kind::CannotContinue, i, i + k, c);
            code = (code << 6) | (c & 0x3F);
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += lead->length;
    }
    return text;
}

} // namespace Utf8
