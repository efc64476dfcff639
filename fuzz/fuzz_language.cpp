// Feeds arbitrary bytes to the language file reader. Besides the sanitizers it checks what the
// start relies on: a file is either refused with one reason and no texts, or taken whole, with
// its texts exactly as written and the printed table saying the same.
#include "LanguageTool.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kPath = QStringLiteral("/fuzz/language/cn.json");

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const LanguageTool::Parsed parsed = LanguageTool::parse(bytes, kPath);
    check(!parsed.report.isEmpty(), "every file is reported");

    // Qt's decoder replaces what it cannot read; the reader's own check must refuse exactly
    // those bytes, or texts would differ from the file without a word. The leading letter
    // keeps the decoder from dropping a byte-order mark (refused for a reason of its own);
    // the explicit size keeps it going past a NUL byte.
    const QByteArray marked = 'x' + bytes;
    const bool lossless = QString::fromUtf8(marked.constData(), marked.size()).toUtf8() == marked;
    const bool refusedAsNotUtf8 = parsed.report.first().contains(QLatin1String("not UTF-8"));
    check(lossless != refusedAsNotUtf8, "exactly the bytes Qt cannot decode are refused as such");

    if (!parsed.accepted) {
        check(parsed.table.isEmpty(), "a refused file gives no texts");
        check(parsed.report.size() == 1, "a refused file is reported once");
        check(parsed.report.first().startsWith(kPath), "the reason names the file");
        return 0;
    }

    check(!bytes.startsWith("\xEF\xBB\xBF"), "a byte-order mark is refused");
    for (int i = 0; i + 1 < parsed.report.size(); ++i)
        check(parsed.report.at(i).startsWith(QLatin1String("key \"")),
              "before the table only skipped members are reported");

    // The printed table is the loaded one, member for member, on one line.
    QJsonObject loaded;
    for (auto it = parsed.table.constBegin(); it != parsed.table.constEnd(); ++it)
        loaded.insert(it.key(), it.value());
    const QString printed = parsed.report.last();
    check(printed == QString::fromUtf8(QJsonDocument(loaded).toJson(QJsonDocument::Compact)),
          "the printed table says what was loaded");
    check(!printed.contains(QLatin1Char('\n')) && !printed.contains(QLatin1Char('\r')),
          "the printed table is one line");

    // Every text of the file that is a string is loaded as it is written.
    const QJsonObject file = QJsonDocument::fromJson(bytes).object();
    int texts = 0;
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        if (!it.value().isString()) continue;
        ++texts;
        check(parsed.table.value(it.key()) == it.value().toString(), "a text is loaded as written");
    }
    check(texts == parsed.table.size(), "nothing is loaded that the file does not hold");
    check(parsed.report.size() == file.size() - texts + 1, "every skipped member is reported");
    return 0;
}
