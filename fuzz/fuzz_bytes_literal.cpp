// Encodes arbitrary bytes and reads the literal back the way Python's parser does, so every
// byte survives the trip to the controller and the literal can never end early.
#include "BytesLiteral.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1; // we only ever write lower-case digits
}

// The subset of Python's bytes literal grammar our encoder uses; anything else is a fault.
QByteArray evaluate(const QByteArray &literal) {
    check(literal.size() >= 3 && literal[0] == 'b', "a literal starts with b");
    const char quote = literal[1];
    check(quote == '\'' || quote == '"', "a literal is quoted");
    check(literal.endsWith(quote), "a literal ends with its quote");
    QByteArray out;
    for (int i = 2; i < literal.size() - 1; ++i) {
        const char c = literal[i];
        check(c >= 32 && c < 127, "a literal is printable ASCII");
        check(c != quote, "the quote only appears escaped");
        if (c != '\\') {
            out += c;
            continue;
        }
        check(++i < literal.size() - 1, "an escape is complete");
        switch (literal[i]) {
        case '\\':
            out += '\\';
            break;
        case '\'':
            out += '\'';
            break;
        case '"':
            out += '"';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            check(i + 2 < literal.size() - 1, "a hex escape has two digits");
            const int high = hexDigit(literal[i + 1]);
            const int low = hexDigit(literal[i + 2]);
            check(high >= 0 && low >= 0, "hex escapes use lower-case digits");
            out += char(high * 16 + low);
            i += 2;
            break;
        }
        default:
            check(false, "only known escapes");
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    check(evaluate(BytesLiteral::encode(bytes)) == bytes, "the literal reads back to the bytes");
    return 0;
}
