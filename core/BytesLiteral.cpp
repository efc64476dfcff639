/*
 * Writes raw bytes as a b'...' literal: printable ASCII unchanged, the quote and backslash
 * escaped, tab, newline and return by name, other bytes as two hex digits.
 */
#include "BytesLiteral.h"

namespace BytesLiteral {

QByteArray encode(const QByteArray &bytes) {
    static const char kHex[] = "0123456789abcdef";
    // Double quotes only when there is a single quote and no double quote: it's gives b"it's".
    const char quote = bytes.contains('\'') && !bytes.contains('"') ? '"' : '\'';
    QByteArray out;
    out.reserve(bytes.size() + 3);
    out += 'b';
    out += quote;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == quote || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (b < 32 || b >= 127) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += ch;
        }
    }
    out += quote;
    return out;
}

} // namespace BytesLiteral
