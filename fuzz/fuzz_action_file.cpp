// Feeds arbitrary bytes to the action file reader. Whatever it accepts must survive a write
// and a second read unchanged; whatever it refuses must come back with a reason and no rows.
#include "ActionFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Any broken promise prints what it was and aborts, so libFuzzer reports it as a crash together
// with the input that caused it.
void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// Besides reading the int, this demands that the text is already its own canonical form, so an
// accepted field written as "05", "+5" or " 5" aborts here.
int number(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    check(ok, "row texts are whole numbers in int range");
    check(QString::number(value) == text, "row texts are plain decimals");
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const ActionFile::ReadResult first = ActionFile::read(text);
    if (!first.ok()) {
        check(first.rows.isEmpty(), "a refused file gives no rows");
        return 0;
    }
    QVector<ActionInfo> actions;
    for (const ActionFile::Row &row : first.rows) {
        ActionInfo a;
        a.duration = number(row.duration);
        a.xValue = number(row.x);
        a.yValue = number(row.y);
        a.zValue = number(row.z);
        a.nozzleValue = number(row.nozzle);
        a.suck = number(row.suck);
        actions.append(a);
    }
    // Writing and rereading with both line breaks means the reader must take either ending.
    for (const QByteArray &lineBreak : {QByteArray("\n"), QByteArray("\r\n")}) {
        const QByteArray written = ActionFile::write(actions, lineBreak);
        // Where char is signed, bytes of 0x80 and above are negative, so they fail here, as does a
        // NUL.
        for (const char c : written)
            check(c > 0, "the writer gives ASCII only");
        const ActionFile::ReadResult second = ActionFile::read(written);
        check(second.ok(), "the reader takes the writer's text");
        check(second.rows.size() == first.rows.size(), "no row lost or added");
        for (int i = 0; i < second.rows.size(); ++i) {
            const ActionFile::Row &a = first.rows[i];
            const ActionFile::Row &b = second.rows[i];
            // Comparing texts works only because number() already proved each field canonical: 5
            // is written as "5" and reads back as "5".
            check(a.duration == b.duration && a.x == b.x && a.y == b.y && a.z == b.z &&
                      a.nozzle == b.nozzle && a.suck == b.suck,
                  "a row survives write and read");
        }
    }
    return 0;
}
